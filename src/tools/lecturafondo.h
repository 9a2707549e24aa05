#pragma once

#include "platform/data/queryreader.h"

#include <QObject>
#include <functional>

class QLabel;
class QSpinBox;
class QToolButton;
class QWidget;
class Sesion;

namespace platform {
class DataSet;
}

// The reading of a tool window's result in the background (SQL console and
// user procedures). The statement runs in a worker thread on an attachment
// of its own to the database the company connection points at; the waiting
// panel stays up until the first rows, which show at once, and the window
// answers while the rest arrives. The status line says "Leyendo… N filas"
// and then what was read; "Cancelar" stops the statement on the server;
// a result beyond the window's row limit stops there with a notice.
class LecturaFondo : public QObject {
    Q_OBJECT
public:
    // The window's controls the reading uses: the waiting panel, the
    // "Cancelar" button, the status line and the row limit.
    struct Controles {
        QLabel* panel = nullptr;
        QToolButton* cancelar = nullptr;
        QLabel* estado = nullptr;
        QSpinBox* limite = nullptr;
    };

    LecturaFondo(Sesion& sesion, QWidget* ventana, platform::DataSet* datos, Controles controles);

    // The new controls, named and set up as the windows and tests know them.
    static QToolButton* botonCancelar(QWidget* ventana);
    static QLabel* lineaEstado(QWidget* ventana);
    static QSpinBox* limiteFilas(QWidget* ventana);
    // Rows kept at most unless the administrator changes the window's limit.
    static constexpr int kLimitePredeterminado = 2000000;

    // Starts reading the data set's command text (closing the data set).
    // An empty statement throws at once.
    void ejecutar();
    bool leyendo() const { return lector_->running(); }
    void cancelar();
    // Whether the window may close: during a reading it asks "¿Cancelar la
    // consulta?", and stops the reading when told yes.
    bool permiteCerrar();

    // Runs when the result's columns are known, before any row.
    std::function<void()> alLlegarColumnas;
    // Runs when the reading has ended, however it ended.
    std::function<void()> alTerminar;

private:
    void llegaronFilas(int filas);
    void termino(platform::QueryReader::Outcome fin, const QString& error);
    void mostrarEspera(bool visible);

    Sesion& sesion_;
    QWidget* ventana_;
    platform::DataSet* datos_;
    Controles controles_;
    platform::QueryReader* lector_;
};
