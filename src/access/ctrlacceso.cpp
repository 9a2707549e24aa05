#include "access/ctrlacceso.h"

#include "access/servidores.h"
#include "common/ajustes.h"
#include "common/controles.h"
#include "common/imagenes.h"
#include "common/teclas.h"
#include "platform/ui/guard.h"
#include "platform/ui/keypreview.h"
#include "session/sesion.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using platform::FieldDef;
using platform::FieldKind;

namespace {
const QString kClaveServidor = QStringLiteral("acceso/servidor");
const QString kClaveUsuario = QStringLiteral("acceso/usuario");
} // namespace

Tfacceso::Tfacceso(Sesion& sesion, QWidget* owner)
    : QDialog(owner)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("facceso"));
    setWindowTitle(QStringLiteral("Control de acceso"));
    // The login's look-up of the user's name in the general database.
    const Fuente QUsergen{QStringLiteral("QUsergen"), &sesion_.ConGeneral, {}, {}};
    Cusuario = sesion_.cliente(QUsergen, QStringLiteral("Cusuario"),
                               {{QStringLiteral("USUA_NOMBRE"), FieldKind::String, 60}}, this);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(imagenes::logo(QSize(200, 56)));
    logo->setAutoFillBackground(true);
    QPalette fondo = logo->palette();
    fondo.setColor(QPalette::Window, QColor(0x24, 0x3b, 0x55));
    logo->setPalette(fondo);
    logo->setAlignment(Qt::AlignCenter);
    logo->setMinimumHeight(72);

    Servidor = new QComboBox(this);
    Servidor->setObjectName(QStringLiteral("Servidor"));
    Servidor->setEditable(true);
    Servidor->setMinimumWidth(320);
    Servidor->setInsertPolicy(QComboBox::NoInsert);
    Tusua = new QLineEdit(this);
    Tusua->setObjectName(QStringLiteral("Tusua"));
    TClave = new QLineEdit(this);
    TClave->setObjectName(QStringLiteral("TClave"));
    TClave->setEchoMode(QLineEdit::Password);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Servidor : "), Servidor);
    campos->addRow(QStringLiteral("Usuario : "), Tusua);
    campos->addRow(QStringLiteral("Clave : "), TClave);
    setTabOrder(Tusua, TClave);
    setTabOrder(TClave, Servidor);
    setTabOrder(Servidor, Tusua);

    auto* entrar = new QToolButton(this);
    entrar->setObjectName(QStringLiteral("SpeedButton1"));
    entrar->setText(QStringLiteral("F2: &Entrar"));
    entrar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    entrar->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    auto* salir = new QToolButton(this);
    salir->setObjectName(QStringLiteral("SpeedButton2"));
    salir->setText(QStringLiteral("ESC: &Salir"));
    salir->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    salir->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QToolButton* b : {entrar, salir})
        b->setFocusPolicy(Qt::NoFocus);
    comun::alPulsar(entrar, this, [this] { EntrarClick(); });
    comun::alPulsar(salir, this, [this] { SalirClick(); });
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(entrar);
    botones->addWidget(salir);

    Panel1 = comun::panelEspera(this, QStringLiteral("Panel1"),
                                QStringLiteral("Conectando con el servidor..."));

    auto* columna = new QVBoxLayout(this);
    // A fixed-size dialog box: a failed login or the waiting panel never
    // moves the fields or leaves it taller.
    columna->setSizeConstraint(QLayout::SetFixedSize);
    columna->addWidget(logo);
    columna->addLayout(campos);
    columna->addLayout(botones);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    lista_servidores = leerArchivoServidores(sesion_.Diraplicacion());
    Servidor->addItems(lista_servidores);
    // The locations of the list show whole, up to a sensible width.
    int ancho = 0;
    for (const QString& ubicacion : lista_servidores)
        ancho = std::max(ancho, Servidor->fontMetrics().horizontalAdvance(ubicacion) + 48);
    Servidor->setMinimumWidth(std::clamp(ancho, 320, 720));
    if (!lista_servidores.isEmpty())
        Servidor->setCurrentIndex(0);
    recordarIngreso();

    comun::tablaDeTeclas(this, {{Qt::Key_F2, [this] { EntrarClick(); }},
                                {Qt::Key_Escape, [this] { SalirClick(); }}});
    platform::enterMovesFocus({Tusua, TClave, Servidor});
}

// The server and user of the last login at this workstation (never the password).
void Tfacceso::recordarIngreso() {
    const QString carpeta = sesion_.Diraplicacion();
    if (const QString servidor = ajustes::texto(carpeta, kClaveServidor); !servidor.isEmpty()) {
        const int enLista = Servidor->findText(servidor);
        if (enLista >= 0)
            Servidor->setCurrentIndex(enLista);
        else
            Servidor->setEditText(servidor);
    }
    Tusua->setText(ajustes::texto(carpeta, kClaveUsuario, 63));
}

void Tfacceso::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With the user remembered, the password is what is left to type.
    (Tusua->text().isEmpty() ? Tusua : TClave)->setFocus();
}

void Tfacceso::EntrarClick() {
    Panel1->show();
    repaint();
    Timer1->start();

    // The password is kept scrambled from here on; the connection asks for
    // it when it attaches.
    sesion_.setClave(TClave->text());
    platform::Connection& general = sesion_.ConGeneral;
    general.disconnect();
    general.setParam(QStringLiteral("Database"),
                     Servidor->currentText() + QStringLiteral("/datos/general.fdb"));
    general.setParam(QStringLiteral("User_Name"), Tusua->text());
    sesion_.usarClave(general);
    general.connect();

    Panel1->hide();
    repaint();
    TClave->clear();
    ajustes::guardar(sesion_.Diraplicacion(),
                     {{kClaveServidor, Servidor->currentText()}, {kClaveUsuario, Tusua->text()}});
    const QString usuario = Tusua->text().toUpper();
    sesion_.usuario_actual = usuario;
    sesion_.servidor = Servidor->currentText();

    Cusuario->close();
    Cusuario->setCommandText(QStringLiteral("select usua_nombre from usuario where usua_cod = ?"),
                             {usuario});
    Cusuario->open();
    emit usuarioIdentificado(Cusuario->text(QStringLiteral("USUA_NOMBRE")));
    Cusuario->close();
    accept();
}

void Tfacceso::SalirClick() {
    reject();
}

void Tfacceso::Timer1Timer() {
    Panel1->hide();
    repaint();
}

void Tfacceso::closeEvent(QCloseEvent* event) {
    Cusuario->close();
    QDialog::closeEvent(event);
}
