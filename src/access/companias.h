#pragma once

#include <QDialog>

class Sesion;

class QKeyEvent;
class QTableView;
namespace platform {
class DataSet;
}

// Chooser of the working company among those assigned to the logged-in user.
// The dialog is accepted when a company was chosen.
class Tfcompanias : public QDialog {
    Q_OBJECT
public:
    Tfcompanias(Sesion& sesion, QWidget* owner);

    void SeleccionaClick();
    void SalirClick();

    QTableView* DBGrid1 = nullptr;
    platform::DataSet* CCompania = nullptr;

signals:
    // The name of the chosen company, for the frame's header.
    void companiaElegida(const QString& nombre);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Sesion& sesion_;
};
