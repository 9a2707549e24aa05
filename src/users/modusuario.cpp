#include "users/modusuario.h"

#include "common/controles.h"
#include "platform/data/dataset.h"
#include "platform/data/dberror.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keypreview.h"
#include "session/sesion.h"
#include "users/operaciones.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>

using platform::Dialogs;

Tfmodusuario::Tfmodusuario(Sesion& sesion, QWidget* owner, const QString& usuario)
    : FormularioUsuario(sesion, owner, QStringLiteral("fmodusuario"),
                        QStringLiteral("Consultar usuario"), QStringLiteral("Administrador:")) {
    Clave = campoClave(QStringLiteral("Clave"));
    Confirma = campoClave(QStringLiteral("Confirma"));
    campos->addRow(QString(), DBCheckBox1);
    campos->addRow(QStringLiteral("Nueva clave:"), Clave);
    campos->addRow(QStringLiteral("Confirme clave:"), Confirma);
    terminar(QStringLiteral("ESC: &Salir"));
    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, DBCheckBox1);
    setTabOrder(DBCheckBox1, Clave);
    setTabOrder(Clave, Confirma);
    platform::enterMovesFocus({DBEdit1, DBEdit2, DBCheckBox1, Confirma});

    // Errors while writing the row are reported like everywhere else.
    sesion_.ConfigurarProviders(this);
    CUsuario->open();
    const QString codigo = usuario;
    codigo_ = codigo;
    if (!CUsuario->locate({QStringLiteral("USUA_COD")}, {codigo})) {
        // Never another user's row: the dialog shows nothing and closes.
        CUsuario->close();
        Dialogs::instance().notice(
            this, QStringLiteral("No se encontró el usuario %1 en la base de datos general.")
                      .arg(codigo));
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    platform::bindEdit(DBEdit1, CUsuario, QStringLiteral("USUA_COD"), 8);
    platform::bindEdit(DBEdit2, CUsuario, QStringLiteral("USUA_NOMBRE"));
    platform::bindCheck(DBCheckBox1, CUsuario, QStringLiteral("USUA_ADMIN"), QStringLiteral("S"),
                        QStringLiteral("N"));
    // The server's administrator always stays an administrator.
    if (usuarios::esAdministradorServidor(CUsuario->text(QStringLiteral("USUA_COD"))))
        DBCheckBox1->setEnabled(false);
    CUsuario->edit();
}

bool Tfmodusuario::aplicar() {
    CUsuario->post();
    return CUsuario->applyUpdates(0) == 0;
}

void Tfmodusuario::SpeedButton1Click() {
    if (!CUsuario->isOpen()) {
        close();
        return;
    }
    // A changed code follows the new-user dialog's rule.
    if (!codigoAceptado(codigo_))
        return;
    // A row the database refused has been reported: the dialog stays open
    // with what was typed, for F2 again.
    if (Clave->text().isEmpty() || Confirma->text().isEmpty()) {
        if (aplicar())
            close();
        return;
    }
    Dialogs& dialogos = Dialogs::instance();
    if (Clave->text() != Confirma->text()) {
        dialogos.notice(this, QStringLiteral("La nueva clave y la confirmación son diferentes. "
                                             "Intente nuevamente."));
        return;
    }
    // The password is that of the account the row had when the dialog
    // opened, whatever the code box says now.
    if (const QString ajena = usuarios::cuentaNoPropia(sesion_, codigo_); !ajena.isEmpty()) {
        dialogos.notice(this, ajena + QStringLiteral(" No se cambió la clave: borre la nueva clave "
                                                     "para grabar solo el nombre y la marca de "
                                                     "administrador."));
        return;
    }
    comun::mostrarPanel(Panel3, true);
    auto ocultar = qScopeGuard([this] { comun::mostrarPanel(Panel3, false); });
    // Before the password changes, what could stop the row from being
    // written afterwards: the values and the general database's connection.
    CUsuario->post();
    CUsuario->checkColumnLimits();
    try {
        usuarios::comprobarConexion(sesion_.orvilex);
    } catch (const platform::DbError& error) {
        sesion_.anotarError(error.text());
        dialogos.error(this, QStringLiteral("No se cambió nada: %1. Vuelva a intentarlo.")
                                 .arg(usuarios::motivo(error)));
        return;
    }
    emit paso(QStringLiteral("Cambiando la clave en el servidor..."));
    const usuarios::RespuestaCuenta cuenta = usuarios::cuentaServidor(
        sesion_, usuarios::OperacionCuenta::CambiarClave, codigo_, Clave->text());
    if (cuenta.sinConexion || cuenta.detenida) {
        // Nothing changed: what was typed stays for F2 again.
        dialogos.error(this, cuenta.mensaje);
        return;
    }
    if (!cuenta.hecha) {
        // The row is written only together with the new password.
        if (cuenta.sinCliente)
            dialogos.error(this, cuenta.mensaje);
        else
            dialogos.notice(this, cuenta.mensaje);
        CUsuario->cancel();
        CUsuario->cancelUpdates();
        close();
        return;
    }
    Clave->clear();
    Confirma->clear();
    if (!cuenta.sinBitacora.isEmpty())
        dialogos.error(this, cuenta.sinBitacora);
    emit paso(QStringLiteral("Grabando el usuario en la BD general..."));
    if (aplicar()) {
        close();
        return;
    }
    dialogos.notice(this, QStringLiteral("La clave de %1 ya se cambió en el servidor. El nombre y "
                                         "la marca de administrador no se grabaron: pulse F2 "
                                         "para grabarlos.")
                              .arg(codigo_));
}

void Tfmodusuario::SpeedButton3Click() {
    if (CUsuario->isOpen()) {
        CUsuario->cancel();
        CUsuario->cancelUpdates();
    }
    close();
}
