#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QToolButton;
class Sesion;
namespace platform {
class DataGrid;
class DataSet;
} // namespace platform

// The list of the suite's users: new user, change, deletion (on the server
// and in the databases), the companies of a user, and the server accounts
// of all listed users in one pass.
class Tfusuarios : public QDialog {
    Q_OBJECT
public:
    Tfusuarios(Sesion& sesion, QWidget* owner);

    void SpeedButton1Click(); // F5: new user
    void SpeedButton2Click(); // F4: change the selected user
    void SpeedButton4Click(); // F8: companies of the selected user
    void SpeedButton5Click(); // F3: delete the selected user
    void SpeedButton6Click(); // F6: users and server accounts side by side
    // Alt+F2: a server account for every listed user, its code as password.
    void crearCuentasServidor();

    platform::DataSet* CUsuarios = nullptr;
    platform::DataGrid* DBGridEh1 = nullptr;
    QLabel* Panel3 = nullptr;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* boton(const QString& nombre, const QString& texto, void (Tfusuarios::*accion)());
    QString codigoActual() const;
    void mostrarEstado(bool visible);
    template <typename Ventana, typename... Datos> void abrirModal(const Datos&... datos);

    Sesion& sesion_;
    bool perdioElFoco_ = false; // the list was read before; a dialog may have changed it since
};
