#include "users/nvousuario.h"

#include "common/controles.h"
#include "platform/data/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "session/sesion.h"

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
    // Codes are kept in upper case: they are the server login too.
    const QString codigo = CUsuario->text(QStringLiteral("USUA_COD"));
    if (codigo != codigo.toUpper())
        CUsuario->setValue(QStringLiteral("USUA_COD"), codigo.toUpper());
    // A missing code is refused by the post and the dialog stays open; a
    // refused row (an existing code) has been reported when the apply returns.
    CUsuario->post();
    CUsuario->applyUpdates(0);
    close();
}

void Tfnvousuario::SpeedButton3Click() {
    CUsuario->cancel();
    CUsuario->cancelUpdates();
    close();
}
