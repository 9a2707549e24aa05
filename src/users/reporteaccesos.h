#pragma once

#include "common/informes.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QToolButton;
class SalidaGrilla;
class Sesion;
namespace usuarios {
class CompaniaEditada;
}
namespace platform {
class DataConnection;
class DataGrid;
class DataSet;
} // namespace platform

// The report panel of the access-rights editor: the rights of a range of
// users of the edited company, printed through the report engine (with the
// system's print-options dialog) or exported from a hidden grid.
class PanelReporteAccesos : public QFrame {
    Q_OBJECT
public:
    // `ventana`: the editor's window, which holds the panel.
    PanelReporteAccesos(Sesion& sesion, usuarios::CompaniaEditada& editor, QWidget* ventana);

    // Shown from the editor's "F9: Reporte", with the user look-ups filled.
    void mostrar();

    void SpeedButton7Click();  // "F2: Imprimir"
    void botonExportarClick(); // "F4:Exportar"
    void SpeedButton8Click();  // "ESC: Cancelar"

    QComboBox* LUserd = nullptr;
    QComboBox* LUserh = nullptr;
    QToolButton *SpeedButton7 = nullptr, *botonExportar = nullptr, *SpeedButton8 = nullptr;
    QLabel* Panel7 = nullptr; // generating
    platform::DataGrid* DBGridEh1 = nullptr;
    platform::DataSet* CReporte = nullptr;
    platform::DataConnection* RAccesos = nullptr;
    PiezasInforme informe;

private:
    void CReporteCalcFields(platform::DataSet& datos);
    void generarReporte(const QString& desde, const QString& hasta, bool exportar);
    void cerrar();

    Sesion& sesion_;
    usuarios::CompaniaEditada& editor_;
    SalidaGrilla* SaveDialog1 = nullptr;
    bool exportar_ = false; // the report run exports instead of printing
};
