#pragma once

#include <Qt>
#include <functional>
#include <vector>

class QAbstractButton;
class QWidget;

// The keys of a window as a table: each key with its handler and, where
// it depends on the window's state, when it applies. Function keys act only
// without Shift, Ctrl and Alt, unless the row names modifiers, which must
// then be held; a key
// whose row does not apply goes on to the focused control. Handlers run
// inside the error guard.
namespace comun {

struct Tecla {
    int tecla;
    std::function<void()> accion;
    Qt::KeyboardModifiers modificadores = Qt::NoModifier;
    std::function<bool()> aplica = {};
};

// Installs the table on the window (before its controls see the keys).
void tablaDeTeclas(QWidget* ventana, std::vector<Tecla> tabla);

// The key a button's caption names ("F5:Generar"): it acts as a click on
// the button while the button is shown and enabled.
Tecla teclaDeBoton(int tecla, QAbstractButton* boton);

} // namespace comun
