#include "users/formulariousuario.h"

#include "common/bitacora.h"
#include "common/controles.h"
#include "common/teclas.h"
#include "platform/data/dataset.h"
#include "platform/ui/dialogs.h"
#include "users/controles.h"
#include "users/cuentas.h"
#include "users/registro.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

FormularioUsuario::FormularioUsuario(Sesion& sesion, QWidget* owner, const QString& nombre,
                                     const QString& titulo, const QString& textoAdministrador)
    : QDialog(owner)
    , sesion_(sesion) {
    setObjectName(nombre);
    setWindowTitle(titulo);
    CUsuario = usuarios::usuariosGenerales(sesion_, this, QStringLiteral("CUsuario"));
    // The user's row and its row of the change log go in one transaction.
    bitacora::anotarAlAplicar(*CUsuario, bitacora::autorDe(sesion_), registro::entradasUsuarios);
    DBEdit1 = comun::nombrado(new QLineEdit(this), "DBEdit1");
    DBEdit2 = comun::nombrado(new QLineEdit(this), "DBEdit2");
    DBCheckBox1 = comun::nombrado(new QCheckBox(textoAdministrador, this), "DBCheckBox1");
    DBCheckBox1->setLayoutDirection(Qt::RightToLeft);
    // Caption and box together, not spread over the width of the name.
    DBCheckBox1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Panel3 =
        comun::panelEspera(this, QStringLiteral("Panel3"),
                           QStringLiteral("Actualizando información en la BD de seguridad..."));
    // Room for the whole name (60 characters) in this font.
    DBEdit2->setMinimumWidth(
        DBEdit2->fontMetrics().horizontalAdvance(QString(60, QLatin1Char('n'))));
    campos = new QFormLayout;
    campos->addRow(QStringLiteral("Código:"), DBEdit1);
    campos->addRow(QStringLiteral("Nombre:"), DBEdit2);
}

QLineEdit* FormularioUsuario::campoClave(const QString& nombre) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(nombre);
    // The whole password goes to the server: Srp keeps any length (the
    // legacy user manager's 8 are checked where it keeps the account).
    edit->setMaxLength(kLargoClave);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void FormularioUsuario::terminar(const QString& textoSalir) {
    auto* columna = new QVBoxLayout(this);
    // A fixed-size dialog box, as big as its fields need.
    columna->setSizeConstraint(QLayout::SetFixedSize);
    columna->addLayout(campos);
    columna->addLayout(comun::barraGrabarSalir(
        this, textoSalir, [this] { SpeedButton1Click(); }, [this] { SpeedButton3Click(); }));
    comun::tablaDeTeclas(this, {{Qt::Key_F2, [this] { SpeedButton1Click(); }},
                                {Qt::Key_Escape, [this] { SpeedButton3Click(); }}});
}

void FormularioUsuario::closeEvent(QCloseEvent* event) {
    CUsuario->close();
    QDialog::closeEvent(event);
}

bool FormularioUsuario::codigoAceptado(const QString& anterior) {
    const QString tecleado = CUsuario->text(QStringLiteral("USUA_COD"));
    if (!anterior.isEmpty() && tecleado == anterior)
        return true;
    // Codes name the server account too: one the server would keep under
    // another name would reach another user's account.
    const QString codigo = tecleado.trimmed().toUpper();
    const usuarios::NombreCuenta cuenta = usuarios::nombreCuenta(codigo);
    if (!codigo.isEmpty() && !cuenta.valido()) {
        platform::Dialogs::instance().notice(
            this, usuarios::mensajeCodigoNoValido(codigo, cuenta.motivo) +
                      QStringLiteral(" Escriba otro código."));
        DBEdit1->setFocus();
        return false;
    }
    if (codigo != tecleado)
        CUsuario->setValue(QStringLiteral("USUA_COD"), codigo);
    return true;
}
