#pragma once

#include <QString>
#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

// Pieces the windows are made of, the same in every subsystem.
namespace comun {

// A control named as the windows' code and tests know it.
template <typename W> W* nombrado(W* control, const char* nombre) {
    control->setObjectName(QString::fromLatin1(nombre));
    return control;
}

// A flat button with its key in the caption; it never takes the focus.
QToolButton* botonAccion(QWidget* ventana, const QString& nombre, const QString& texto);

// A text-only button of a window's button bar.
QToolButton* botonTexto(QWidget* padre, const QString& nombre, const QString& texto);

// Connects a button to a handler that runs inside the error guard.
void alPulsar(QToolButton* boton, QWidget* ventana, std::function<void()> accion);

// The "F2: &Grabar" button (SpeedButton1) and the exit button (SpeedButton3)
// at the foot of a dialog, wired to its handlers.
QHBoxLayout* barraGrabarSalir(QWidget* ventana, const QString& textoSalir,
                              const std::function<void()>& grabar,
                              const std::function<void()>& salir);

// The hidden waiting panel shown while a slow step runs: it floats over the
// centre of its window, so showing it moves nothing and resizes nothing.
QLabel* panelEspera(QWidget* ventana, const QString& nombre, const QString& texto);

// The taller waiting panel of the tool windows: floating over the window's centre
// (kept there when the window is resized), hidden until shown.
QLabel* panelCentrado(QWidget* ventana, const char* nombre, const QString& texto);

// Shows or hides a waiting panel and paints the window at once, before the
// slow step starts.
void mostrarPanel(QWidget* panel, bool visible);

// A slow read's step in its waiting panel: `texto` shown (the panel and the
// window painted when it was hidden, the panel alone after that), or the
// panel hidden when `texto` is empty.
void pasoEnPanel(QLabel* panel, const QString& texto);

} // namespace comun
