#include "users/nvousuario.h"

#include "common/controles.h"
#include "platform/data/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "session/sesion.h"
#include "users/cuentas.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

Tfnvousuario::Tfnvousuario(Sesion& sesion, QWidget* owner)
    : FormularioUsuario(sesion, owner, QStringLiteral("fnvousuario"),
                        QStringLiteral("Nuevo usuario"), QStringLiteral("&Administrador:")) {
    CUsuario->afterInsert = [this] { CUsuario->setValue(QStringLiteral("USUA_ADMIN"), "N"); };
    // The server account is made from the user list with the code as
    // password; a password typed here would not be used, so none is asked.
    Clave = campoClave(QStringLiteral("Clave"));
    Clave->setEnabled(false);
    Clave->setToolTip(QStringLiteral("La cuenta del servidor se crea desde la lista de usuarios "
                                     "(Alt+F2) con el código como clave."));
    campos->addRow(QStringLiteral("Clave:"), Clave);
    campos->addRow(QString(), DBCheckBox1);
    terminar(QStringLiteral("Esc: &Salir"));
    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, Clave);
    setTabOrder(Clave, DBCheckBox1);

    sesion_.ConfigurarProviders(this);
    CUsuario->open();
    CUsuario->append();
    platform::bindEdit(DBEdit1, CUsuario, QStringLiteral("USUA_COD"), 8);
    platform::bindEdit(DBEdit2, CUsuario, QStringLiteral("USUA_NOMBRE"));
    platform::bindCheck(DBCheckBox1, CUsuario, QStringLiteral("USUA_ADMIN"), QStringLiteral("S"),
                        QStringLiteral("N"));
}

void Tfnvousuario::SpeedButton1Click() {
    comun::mostrarPanel(Panel3, true);
    auto ocultar = qScopeGuard([this] { comun::mostrarPanel(Panel3, false); });
    if (CUsuario->state() != platform::DataSet::State::Browse) {
        if (!codigoAceptado())
            return;
        // A missing code is refused by the post and the dialog stays open.
        CUsuario->post();
    }
    // A row the database refused (an existing code, a lost connection) has
    // been reported: the dialog stays open with what was typed, for F2 again.
    if (CUsuario->applyUpdates(0) != 0)
        return;
    close();
}

void Tfnvousuario::SpeedButton3Click() {
    CUsuario->cancel();
    CUsuario->cancelUpdates();
    close();
}
