#pragma once

#include "users/conciliacion.h"

#include <QDialog>
#include <functional>
#include <initializer_list>

class QCheckBox;
class QLabel;
class QToolButton;
class SalidaGrilla;
class Sesion;
namespace platform {
class DataGrid;
class DataSet;
} // namespace platform

// Users and server accounts side by side: one row per finding (a user
// without a server account, an account without a user, a lower-case code,
// a company granted without the user's row there, or the reverse), read
// once at opening, and the actions that mend the selected rows.
class Tfconciliacion : public QDialog {
    Q_OBJECT
public:
    Tfconciliacion(Sesion& sesion, QWidget* owner);

    // Reads the server, the general database and every company again, with
    // the waiting panel, and shows the findings.
    void leer();

    void SpeedButton1Click(); // F2: server accounts for users without one
    void SpeedButton2Click(); // F3: delete accounts without a user
    void SpeedButton4Click(); // F5: the user's row in granted companies
    void SpeedButton5Click(); // F8: out of companies not granted

    // The rows of the grid, as listed.
    const QList<usuarios::Fila>& filas() const { return filas_; }

    QLabel* LResumen = nullptr;
    QLabel* LCuentas = nullptr; // why the server's accounts were not read
    QLabel* LDetalle = nullptr; // what the current row means and what to do
    QLabel* Panel3 = nullptr;
    QCheckBox* MostrarTodos = nullptr;
    platform::DataGrid* DBGridEh1 = nullptr;
    platform::DataSet* Hallazgos = nullptr;
    SalidaGrilla* salida = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void mostrar();
    void detalle();
    void estado(const QString& texto);
    // The selected rows whose finding is one of `clases`; with none, says
    // what to select (`pista`) and returns nothing.
    QList<usuarios::Fila> elegidas(std::initializer_list<usuarios::Hallazgo> clases,
                                   const QString& pista);
    // Runs an action with the waiting panel, reads everything again and
    // shows the outcome of each row.
    void ejecutar(const QString& espera, const QString& titulo, bool conClaves,
                  const std::function<QList<usuarios::Resultado>()>& accion);

    Sesion& sesion_;
    usuarios::Inventario inventario_;
    QList<usuarios::Fila> filas_;
    bool leido_ = false;
};

// The outcome of an action, row by row. Created accounts come with their
// initial passwords: this list is the only place they are shown, so it can
// be copied or printed but not saved to a file.
class Tfresultadosconciliacion : public QDialog {
    Q_OBJECT
public:
    Tfresultadosconciliacion(QWidget* owner, const QString& titulo,
                             const QList<usuarios::Resultado>& resultados, bool conClaves);

    QLabel* LAviso = nullptr;
    QLabel* LDetalle = nullptr; // the current row's outcome, whole
    platform::DataGrid* DBGridEh1 = nullptr;
    platform::DataSet* Resultados = nullptr;
    SalidaGrilla* salida = nullptr;

protected:
    // A list with passwords closes only once the administrator says so.
    void closeEvent(QCloseEvent* event) override;

private:
    bool conClaves_ = false;
};
