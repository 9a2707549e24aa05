#include "users/modusuario.h"

#include "common/controles.h"
#include "platform/data/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keypreview.h"
#include "session/sesion.h"
#include "users/operaciones.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using platform::Dialogs;

Tfmodusuario::Tfmodusuario(Sesion& sesion, QWidget* owner)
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
    const QString codigo = sesion_.usuario_sel;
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

void Tfmodusuario::aplicar() {
    CUsuario->post();
    CUsuario->applyUpdates(0);
}

void Tfmodusuario::SpeedButton1Click() {
    if (!CUsuario->isOpen()) {
        close();
        return;
    }
    if (Clave->text().isEmpty() || Confirma->text().isEmpty()) {
        aplicar();
        close();
        return;
    }
    Dialogs& dialogos = Dialogs::instance();
    if (Clave->text() != Confirma->text()) {
        dialogos.notice(this, QStringLiteral("La nueva clave y la confirmación son diferentes. "
                                             "Intente nuevamente."));
        return;
    }
    comun::mostrarPanel(Panel3, true);
    const usuarios::RespuestaCuenta cuenta = usuarios::cuentaServidor(
        sesion_, usuarios::OperacionCuenta::CambiarClave,
        CUsuario->text(QStringLiteral("USUA_COD")).toUpper(), Clave->text());
    if (cuenta.hecha) {
        aplicar();
    } else {
        // The row is written only together with the new password.
        if (cuenta.sinCliente)
            dialogos.error(this, cuenta.mensaje);
        else
            dialogos.notice(this, cuenta.mensaje);
        CUsuario->cancel();
        CUsuario->cancelUpdates();
    }
    close();
}

void Tfmodusuario::SpeedButton3Click() {
    if (CUsuario->isOpen()) {
        CUsuario->cancel();
        CUsuario->cancelUpdates();
    }
    close();
}
