#pragma once

#include "common/informes.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;
class SalidaGrilla;
class Sesion;

namespace platform {
class DataConnection;
class DataGrid;
class DataSet;
} // namespace platform

// Audit reports: the audit trail of the working company by user, by date or
// by document type, printed through the report engine or exported from a
// hidden grid. One run per window: the window closes after it.
class Tfauditoria : public QWidget {
    Q_OBJECT
public:
    Tfauditoria(Sesion& sesion, QWidget* owner);

    QGroupBox* RgTipo;
    QComboBox* LUsuario;
    QDateEdit* Fecini;
    QDateEdit* Fecfin;
    QComboBox* LTipo;
    QLineEdit* Cod;
    QToolButton* imprimir;
    QToolButton* botonExportar;
    QToolButton* SpeedButton2;
    QLabel* Panel5;
    platform::DataGrid* DBGridEh1;

    platform::DataSet* CUsuarios;
    platform::DataSet* CTipodoc;
    platform::DataSet* CRepauditor;
    platform::DataConnection* RAuditor;
    PiezasInforme informe;

    // The chosen kind of report (the radio group's item index).
    int tipo() const;
    void setTipo(int indice);

    void imprimirClick();
    void botonExportarClick();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    // The code of the chosen document type; false when the typed name is none.
    bool tipoDocumento(int& codigo);
    void generar(bool exportar);

    Sesion& sesion_;
    QButtonGroup* opcionesTipo_;
    SalidaGrilla* salida_;
    bool exportar_ = false;
    bool dimensionada_ = false;
};
