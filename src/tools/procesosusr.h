#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class LecturaFondo;
class SalidaGrilla;
class Sesion;

namespace platform {
class DataGrid;
class DataNavigator;
class DataSet;
} // namespace platform

// User procedures: runs a registered stored procedure with a date range and
// its extra parameters and shows the rows with sums of the numeric columns.
class Tfprocusr : public QWidget {
    Q_OBJECT
public:
    Tfprocusr(Sesion& sesion, QWidget* owner);

    void LProcesoChange();
    void SpeedButton5Click();
    void ckfiltroClick();
    void SBGrabarClick();
    void SBCancelarClick();

    platform::DataSet* CProcesos = nullptr;
    platform::DataSet* CProcusr = nullptr;

    QComboBox* LProceso = nullptr;
    QDateEdit* EFecIni = nullptr;
    QDateEdit* EFecFin = nullptr;
    QLabel* Labpar[5] = {};
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QCheckBox* ckfiltro = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    platform::DataGrid* DBGridEh1 = nullptr;
    platform::DataNavigator* DBNavigator1 = nullptr;
    QLabel* Panel3 = nullptr;
    QToolButton* SBGrabar = nullptr;
    QToolButton* SBCancelar = nullptr;
    // While a procedure runs: "Cancelar", the status line and the row limit.
    QToolButton* BCancelar = nullptr;
    QLabel* LEstado = nullptr;
    QSpinBox* LimiteFilas = nullptr;
    // Save, select-all, copy and preview of the grid, with its pop-up menu.
    SalidaGrilla* salida = nullptr;
    // The procedure's rows arriving in the background.
    LecturaFondo* lectura = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void construir(Sesion& sesion);
    void ejecutar();
    QList<QLineEdit*> parametros() const { return {Edit1, Edit2, Edit3, Edit5, Edit6}; }
};
