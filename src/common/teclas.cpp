#include "common/teclas.h"

#include "platform/ui/keypreview.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

namespace comun {

namespace {
bool coincide(const Tecla& fila, const QKeyEvent* evento) {
    if (evento->key() != fila.tecla)
        return false;
    if (fila.modificadores == Qt::NoModifier)
        return platform::KeyPreview::plain(evento);
    return (evento->modifiers() & fila.modificadores) == fila.modificadores;
}
} // namespace

void tablaDeTeclas(QWidget* ventana, std::vector<Tecla> tabla) {
    new platform::KeyPreview(ventana, [tabla = std::move(tabla)](QKeyEvent* evento) {
        for (const Tecla& fila : tabla)
            if (coincide(fila, evento) && (!fila.aplica || fila.aplica())) {
                fila.accion();
                return true;
            }
        return false;
    });
}

Tecla teclaDeBoton(int tecla, QAbstractButton* boton) {
    return {tecla, [boton] { boton->click(); }, Qt::NoModifier,
            [boton] { return boton->isEnabled() && boton->isVisible(); }};
}

} // namespace comun
