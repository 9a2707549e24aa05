#include "users/usuarios.h"

#include "common/controles.h"
#include "common/teclas.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/dialogs.h"
#include "session/sesion.h"
#include "users/borrado.h"
#include "users/compusuario.h"
#include "users/conciliar.h"
#include "users/controles.h"
#include "users/modusuario.h"
#include "users/nvousuario.h"
#include "users/operaciones.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

using platform::Dialogs;
using platform::FieldKind;
using platform::GridColumn;

// What the window needs (the selected user) goes to its constructor.
template <typename Ventana, typename... Datos> void Tfusuarios::abrirModal(const Datos&... datos) {
    auto* ventana = new Ventana(sesion_, this, datos...);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->exec();
}

Tfusuarios::Tfusuarios(Sesion& sesion, QWidget* owner)
    : QDialog(owner)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("fusuarios"));
    setWindowTitle(QStringLiteral("Mantenimiento de usuarios"));
    resize(560, 420);
    CUsuarios = sesion_.cliente(
        usuarios::QUsuarios(sesion_), QStringLiteral("CUsuarios"),
        {{QStringLiteral("USUA_COD"), FieldKind::String, 12, true, QStringLiteral("Código")},
         {QStringLiteral("USUA_NOMBRE"), FieldKind::String, 60, false, QStringLiteral("Nombre")},
         {QStringLiteral("USUA_ADMIN"), FieldKind::FixedString, 1, false, QStringLiteral("Adm.")}},
        this);

    DBGridEh1 = new platform::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(CUsuarios);
    GridColumn codigo{QStringLiteral("USUA_COD")};
    codigo.minWidth = 80;
    GridColumn nombre{QStringLiteral("USUA_NOMBRE")};
    GridColumn admin{QStringLiteral("USUA_ADMIN")};
    admin.checkedValue = QStringLiteral("S");
    admin.uncheckedValue = QStringLiteral("N");
    admin.minWidth = 35;
    DBGridEh1->setColumns({codigo, nombre, admin});
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setFitColumnsToWidth(true);
    DBGridEh1->setAllowedActions(platform::DataGrid::Copy | platform::DataGrid::SelectAll);

    Panel3 =
        comun::panelEspera(this, QStringLiteral("Panel3"),
                           QStringLiteral("Actualizando información en la BD de seguridad..."));

    auto* barra = new QHBoxLayout;
    barra->addWidget(boton(QStringLiteral("SpeedButton1"), QStringLiteral("F5: &Nuevo"),
                           &Tfusuarios::SpeedButton1Click));
    barra->addWidget(boton(QStringLiteral("SpeedButton2"), QStringLiteral("F4:Consultar"),
                           &Tfusuarios::SpeedButton2Click));
    barra->addWidget(boton(QStringLiteral("SpeedButton5"), QStringLiteral("F3: &Borrar"),
                           &Tfusuarios::SpeedButton5Click));
    barra->addWidget(boton(QStringLiteral("SpeedButton4"), QStringLiteral("F8: C&ompañía"),
                           &Tfusuarios::SpeedButton4Click));
    barra->addWidget(boton(QStringLiteral("SpeedButton6"), QStringLiteral("F6: Conciliar"),
                           &Tfusuarios::SpeedButton6Click));
    barra->addStretch(1);
    QToolButton* salir =
        comun::botonAccion(this, QStringLiteral("SpeedButton3"), QStringLiteral("ESC: &Salir"));
    comun::alPulsar(salir, this, [this] { close(); });
    barra->addWidget(salir);

    auto* columna = new QVBoxLayout(this);
    columna->addWidget(DBGridEh1, 1);
    columna->addLayout(barra);

    comun::tablaDeTeclas(this, {{Qt::Key_F2, [this] { crearCuentasServidor(); }, Qt::AltModifier},
                                {Qt::Key_F5, [this] { SpeedButton1Click(); }},
                                {Qt::Key_F4, [this] { SpeedButton2Click(); }},
                                {Qt::Key_F3, [this] { SpeedButton5Click(); }},
                                {Qt::Key_F8, [this] { SpeedButton4Click(); }},
                                {Qt::Key_F6, [this] { SpeedButton6Click(); }},
                                {Qt::Key_Escape, [this] { close(); }}});

    sesion_.ConfigurarProviders(this);
    CUsuarios->open();
}

QToolButton* Tfusuarios::boton(const QString& nombre, const QString& texto,
                               void (Tfusuarios::*accion)()) {
    QToolButton* b = comun::botonAccion(this, nombre, texto);
    comun::alPulsar(b, this, [this, accion] { (this->*accion)(); });
    return b;
}

// Back from a dialog opened here: the list is read again. The first
// activation finds it just read when the window was made.
void Tfusuarios::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        perdioElFoco_ = true;
        return;
    }
    if (perdioElFoco_ && CUsuarios->isOpen())
        sesion_.proteger(this, [this] { CUsuarios->refresh(); });
}

void Tfusuarios::closeEvent(QCloseEvent* event) {
    CUsuarios->close();
    QDialog::closeEvent(event);
}

QString Tfusuarios::codigoActual() const {
    // Exactly as stored: "ab" is not "AB", whose rows and account are another user's.
    return CUsuarios->text(QStringLiteral("USUA_COD"));
}

void Tfusuarios::mostrarEstado(bool visible) {
    comun::mostrarPanel(Panel3, visible);
}

void Tfusuarios::SpeedButton1Click() {
    abrirModal<Tfnvousuario>();
    CUsuarios->refresh();
}

void Tfusuarios::SpeedButton2Click() {
    if (CUsuarios->isEmpty())
        return;
    abrirModal<Tfmodusuario>(codigoActual());
}

void Tfusuarios::SpeedButton4Click() {
    if (CUsuarios->isEmpty())
        return;
    abrirModal<Tfcompusuario>(codigoActual());
}

void Tfusuarios::SpeedButton6Click() {
    abrirModal<Tfconciliacion>();
}

void Tfusuarios::SpeedButton5Click() {
    if (CUsuarios->isEmpty())
        return;
    const QString codigo = codigoActual();
    Dialogs& dialogos = Dialogs::instance();
    if (usuarios::esAdministradorServidor(codigo)) {
        dialogos.notice(
            this,
            QStringLiteral("No se puede eliminar el usuario administrador de la base de datos."));
        return;
    }
    const QString nombre = CUsuarios->text(QStringLiteral("USUA_NOMBRE"));
    // A code that is not its account's name is never sent to the server:
    // the account the server would find is somebody else's, or nobody's.
    const QString ajena = usuarios::cuentaNoPropia(sesion_, codigo);
    const QString pregunta =
        ajena.isEmpty()
            ? QStringLiteral("Esta seguro de borrar el usuario ") + nombre + QStringLiteral("?.")
            : ajena + QStringLiteral(" No se tocará ninguna cuenta del servidor.\n¿Borrar solo "
                                     "las filas del usuario «%1» (%2) en la BD general y en la "
                                     "compañía de trabajo %3?")
                          .arg(codigo, nombre, sesion_.compania_actual);
    if (!dialogos.confirm(this, pregunta))
        return;
    mostrarEstado(true);
    usuarios::ResultadoBorrado resultado;
    {
        // The panel is hidden however the deletion ends.
        auto ocultar = qScopeGuard([this] { mostrarEstado(false); });
        resultado = usuarios::borrarUsuario(sesion_, codigo, [](const QString&) {});
    }
    sesion_.proteger(this, [this] { CUsuarios->refresh(); });
    if (resultado.mensaje.isEmpty())
        return;
    if (resultado.error)
        dialogos.error(this, resultado.mensaje);
    else
        dialogos.notice(this, resultado.mensaje);
}

void Tfusuarios::crearCuentasServidor() {
    Dialogs& dialogos = Dialogs::instance();
    for (CUsuarios->first(); !CUsuarios->eof(); CUsuarios->next()) {
        const QString codigo = CUsuarios->text(QStringLiteral("USUA_COD"));
        const usuarios::RespuestaCuenta cuenta =
            usuarios::cuentaServidor(sesion_, usuarios::OperacionCuenta::Crear, codigo, codigo);
        if (cuenta.sinCliente) {
            // Without the client library no account can be made: said once.
            dialogos.error(this, cuenta.mensaje);
            return;
        }
        if (!cuenta.hecha)
            dialogos.notice(this, cuenta.mensaje);
        else if (!cuenta.sinBitacora.isEmpty())
            dialogos.error(this, cuenta.sinBitacora);
    }
}
