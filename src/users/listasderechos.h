#pragma once

#include "users/diferencias.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;
class SalidaGrilla;
namespace usuarios {
class CompaniaEditada;
}
namespace platform {
class DataGrid;
class DataSet;
} // namespace platform

// What the two lists of the access-rights editor share: a modal window
// with a line of summary over a read-only grid of options (module, group,
// option and two states), the shared grid pop-up (copy, select all,
// preview, save) and "ESC: Salir".
class ListaDerechos : public QDialog {
    Q_OBJECT
public:
    QLabel* LResumen = nullptr;
    platform::DataGrid* DBGridEh1 = nullptr;
    platform::DataSet* Lista = nullptr; // the rows, in memory
    SalidaGrilla* salida = nullptr;
    QToolButton* SpeedButton3 = nullptr;

protected:
    ListaDerechos(QWidget* owner, const QString& nombre, const QString& titulo,
                  const QString& archivo, const QString& encabezado);
    // The titles of the two state columns.
    void titulosEstados(const QString& primero, const QString& segundo);
    // Replaces the rows with the options of the list, in catalogue order.
    void llenar(const QList<usuarios::Diferencia>& lista);

    QVBoxLayout* columna = nullptr; // summary, grid, buttons
};

// The options that F2 would change: stored state and the one to be saved.
class Tfcambiospendientes : public ListaDerechos {
    Q_OBJECT
public:
    Tfcambiospendientes(QWidget* owner, const QString& usuario,
                        const QList<usuarios::Diferencia>& cambios);
};

// The stored rights of the editor's user beside those of another user of
// the company: every option where one of them is granted and the other is
// not, with a count per module.
class Tfcomparacion : public ListaDerechos {
    Q_OBJECT
public:
    // The other user is picked in the window, from the editor's lookup.
    Tfcomparacion(usuarios::CompaniaEditada& editor, QWidget* owner,
                  const usuarios::Estados& propios);

    // Reads the other user's stored rows (one statement) and lists the differences.
    void comparar(const QString& otro);

    QComboBox* Usua = nullptr;

private:
    usuarios::CompaniaEditada& editor_;
    usuarios::Estados propios_;
};
