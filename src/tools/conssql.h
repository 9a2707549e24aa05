#pragma once

#include <QWidget>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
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

// SQL query console: runs the statement typed by the administrator on the
// database of the company connection and shows the rows it returns, the
// first ones at once while the rest arrive.
class Tfconssql : public QWidget {
    Q_OBJECT
public:
    Tfconssql(Sesion& sesion, QWidget* owner);

    void SpeedButton5Click();
    void ckFiltrosClick();
    void SpeedButton3Click();

    platform::DataSet* CRepAuditor = nullptr;

    QPlainTextEdit* Memo1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QCheckBox* ckFiltros = nullptr;
    platform::DataGrid* DBGridEh1 = nullptr;
    platform::DataNavigator* DBNavigator1 = nullptr;
    QLabel* Panel5 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    // While a statement runs: "Cancelar", the status line and the row limit.
    QToolButton* BCancelar = nullptr;
    QLabel* LEstado = nullptr;
    QSpinBox* LimiteFilas = nullptr;
    // Save, select-all, copy and preview of the focused grid, with the pop-up menu.
    SalidaGrilla* salida = nullptr;
    // The statement's rows arriving in the background.
    LecturaFondo* lectura = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};
