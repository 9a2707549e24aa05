#include "users/seguridad/filasello.h"

#include "common/controles.h"
#include "platform/ui/dialogs.h"
#include "users/seguridad/sello.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace seguridad {

QString textoQueMuestraElSello() {
    return QStringLiteral(
        "La cadena de la bitácora muestra una fila cambiada o borrada en medio. Las últimas "
        "filas borradas, o la bitácora rehecha entera, solo las muestra un sello guardado fuera "
        "de la base (el PDF de cada firma): cubre la revisión y las bitácoras hasta las filas "
        "que tenían al firmar. Lo escrito después de la última revisión firmada no lo cubre "
        "ningún sello.");
}

FilaSello::FilaSello(Sesion& sesion, QWidget* padre)
    : QWidget(padre)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("FilaSello"));
    ESello = comun::nombrado(new QLineEdit(this), "ESello");
    ESello->setPlaceholderText(QStringLiteral("Sello de una revisión, copiado del PDF guardado"));
    // 64 digits in four groups, whole.
    ESello->setMinimumWidth(ESello->fontMetrics().horizontalAdvance(QString(72, QLatin1Char('0'))));
    auto* rotulo = new QLabel(QStringLiteral("Sello &guardado:"), this);
    rotulo->setBuddy(ESello);
    auto* comprobar = comun::botonAccion(this, QStringLiteral("SBComprobarSello"),
                                         QStringLiteral("F8: Comprobar sello"));
    comun::alPulsar(comprobar, this, [this] { SBComprobarSelloClick(); });
    auto* explica = comun::nombrado(new QLabel(textoQueMuestraElSello(), this), "LSello");
    explica->setWordWrap(true);
    auto* fila = new QHBoxLayout;
    fila->addWidget(rotulo);
    fila->addWidget(ESello, 1);
    fila->addWidget(comprobar);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addLayout(fila);
    columna->addWidget(explica);
}

void FilaSello::SBComprobarSelloClick() {
    if (ESello->text().trimmed().isEmpty()) {
        platform::Dialogs::instance().notice(
            this, QStringLiteral("Escriba o pegue el sello guardado de una revisión."));
        ESello->setFocus();
        return;
    }
    const QString texto = comprobarSelloGuardado(sesion_, ESello->text());
    const bool coincide = texto.startsWith(QStringLiteral("La base coincide"));
    platform::Dialogs::instance().message(this, texto,
                                          coincide ? platform::Dialogs::Icon::Information
                                                   : platform::Dialogs::Icon::Warning);
}

} // namespace seguridad
