#include "users/compusuario.h"

#include "common/controles.h"
#include "common/teclas.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/dialogs.h"
#include "session/sesion.h"
#include "users/accesousuario.h"
#include "users/concesiones.h"
#include "users/controles.h"
#include "users/operaciones.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

using platform::DataSet;
using platform::Dialogs;
using platform::FieldKind;
using platform::GridColumn;

Tfcompusuario::Tfcompusuario(Sesion& sesion, QWidget* owner, const QString& usuario)
    : QDialog(owner)
    , sesion_(sesion)
    , usuario_(usuario) {
    setObjectName(QStringLiteral("fcompusuario"));
    setWindowTitle(QStringLiteral("Compañías por usuario"));
    resize(520, 380);
    CCompusuario = sesion_.cliente(usuarios::TCompusuario(sesion_), QStringLiteral("CCompusuario"),
                                   {{QStringLiteral("COMP_COD"), FieldKind::FixedString, 3, true},
                                    {QStringLiteral("USUA_COD"), FieldKind::String, 12, true}},
                                   this);
    CCompania = usuarios::companias(sesion_, this, QStringLiteral("CCompania"));
    Provisional = new DataSet(QStringLiteral("Provisional"), nullptr, this);
    Provisional->setFields(
        {{QStringLiteral("CODCIA"), FieldKind::String, 3, false, QStringLiteral("Código")},
         {QStringLiteral("NOMCIA"), FieldKind::String, 100, false, QStringLiteral("Nombre")},
         {QStringLiteral("ACCESO"), FieldKind::String, 1, false, QStringLiteral("Acceso")}});

    DBGridEh1 = new platform::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(Provisional);
    GridColumn codigo{QStringLiteral("CODCIA")};
    codigo.minWidth = 40;
    GridColumn nombre{QStringLiteral("NOMCIA")};
    GridColumn acceso{QStringLiteral("ACCESO")};
    acceso.checkedValue = QStringLiteral("S");
    acceso.uncheckedValue = QStringLiteral("N");
    acceso.minWidth = 35;
    acceso.readOnly = false;
    DBGridEh1->setColumns({codigo, nombre, acceso});
    DBGridEh1->setReadOnly(false);
    DBGridEh1->setFitColumnsToWidth(true);

    Panel3 = comun::panelEspera(
        this, QStringLiteral("Panel3"),
        QStringLiteral("Actualizando información en las BD de cada compañía..."));
    auto* grabar =
        comun::botonAccion(this, QStringLiteral("SpeedButton1"), QStringLiteral("F2: &Grabar"));
    SpeedButton2 =
        comun::botonAccion(this, QStringLiteral("SpeedButton2"), QStringLiteral("F8: &Accesos"));
    auto* salir =
        comun::botonAccion(this, QStringLiteral("SpeedButton3"), QStringLiteral("ESC: &Salir"));
    comun::alPulsar(grabar, this, [this] { SpeedButton1Click(); });
    comun::alPulsar(SpeedButton2, this, [this] { SpeedButton2Click(); });
    comun::alPulsar(salir, this, [this] { close(); });
    auto* barra = new QHBoxLayout;
    barra->addWidget(grabar);
    barra->addWidget(SpeedButton2);
    barra->addStretch(1);
    barra->addWidget(salir);
    auto* columna = new QVBoxLayout(this);
    columna->addWidget(DBGridEh1, 1);
    columna->addLayout(barra);
    if (QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());

    comun::tablaDeTeclas(this, {{Qt::Key_F2, [this] { SpeedButton1Click(); }},
                                {Qt::Key_F8, [this] { SpeedButton2Click(); }},
                                {Qt::Key_Escape, [this] { close(); }}});

    sesion_.ConfigurarProviders(this);
    Provisional->createDataSet();
    CCompusuario->setFilter({{QStringLiteral("USUA_COD"), usuario_}});
    CCompusuario->setFiltered(true);
    CCompusuario->open();
    CCompania->open();
    for (int r = 0; r < CCompania->rowCount(); ++r) {
        const QString cia = CCompania->textAt(r, 0);
        Provisional->append();
        Provisional->setValue(QStringLiteral("CODCIA"), cia);
        Provisional->setValue(QStringLiteral("NOMCIA"), CCompania->textAt(r, 1));
        Provisional->setValue(QStringLiteral("ACCESO"),
                              CCompusuario->locate({QStringLiteral("COMP_COD")}, {cia})
                                  ? QStringLiteral("S")
                                  : QStringLiteral("N"));
        Provisional->post();
    }
    Provisional->first();
    Provisional->afterScroll = [this] { ProvisionalAfterScroll(); };
    Provisional->onFieldChange = [this](DataSet&, int campo) {
        if (campo == Provisional->fieldIndex(QStringLiteral("CODCIA")))
            ProvisionalAfterScroll();
    };
    ProvisionalAfterScroll();
}

// F8 is offered on the companies whose grant is saved.
void Tfcompusuario::ProvisionalAfterScroll() {
    const QString cia = Provisional->text(QStringLiteral("CODCIA"));
    SpeedButton2->setEnabled(!cia.isEmpty() && CCompusuario->isOpen() &&
                             CCompusuario->locate({QStringLiteral("COMP_COD")}, {cia}));
}

void Tfcompusuario::estado(const QString& texto) {
    if (!texto.isEmpty())
        Panel3->setText(texto);
    comun::mostrarPanel(Panel3, !texto.isEmpty());
}

void Tfcompusuario::SpeedButton1Click() {
    if (Provisional->state() != DataSet::State::Browse)
        Provisional->post();
    QList<usuarios::CambioCompania> lista;
    for (int r = 0; r < Provisional->rowCount(); ++r)
        lista.append({Provisional->textAt(r, 0), Provisional->textAt(r, 2) == QLatin1String("S")});
    const QDate hoy = Dialogs::instance().now().date();
    usuarios::ResultadoConcesiones resultado;
    {
        auto ocultar = qScopeGuard([this] { estado(QString()); });
        resultado = usuarios::guardarCompanias(sesion_, usuario_, lista, hoy,
                                               [this](const QString& texto) { estado(texto); });
    }
    if (resultado.otorgada() && !resultado.fallos()) {
        close();
        return;
    }
    // The ticks stay as the administrator left them: F2 again completes.
    if (resultado.fallos())
        Dialogs::instance().error(this, resultado.mensaje());
    // The grants as they are stored now, whatever was done.
    sesion_.proteger(this, [this] { CCompusuario->refresh(); });
    ProvisionalAfterScroll();
}

void Tfcompusuario::SpeedButton2Click() {
    Dialogs& dialogos = Dialogs::instance();
    if (Provisional->text(QStringLiteral("ACCESO")) != QLatin1String("S")) {
        dialogos.notice(this, QStringLiteral("Debe dar acceso antes a esta compañía."));
        return;
    }
    if (usuarios::esAdministrador(sesion_.orvilex, usuario_)) {
        dialogos.notice(
            this, QStringLiteral("El usuario administrador tiene acceso a todas las opciones."));
        return;
    }
    const QString cia = Provisional->text(QStringLiteral("CODCIA"));
    estado(QStringLiteral("Conectando a la compañía ") + cia + QStringLiteral("..."));
    auto ocultar = qScopeGuard([this] { estado(QString()); });
    auto* editor = new Tfaccesousuario(sesion_, this, usuario_, cia);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->exec();
}

void Tfcompusuario::closeEvent(QCloseEvent* event) {
    CCompania->close();
    CCompusuario->close();
    QDialog::closeEvent(event);
}
