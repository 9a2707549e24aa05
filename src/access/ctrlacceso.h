#pragma once

#include <QDialog>
#include <QStringList>

class Sesion;

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
namespace platform {
class DataSet;
}

// Login dialog: server, user and password; opens the general database with
// exactly those credentials and fills the session's login state.
class Tfacceso : public QDialog {
    Q_OBJECT
public:
    Tfacceso(Sesion& sesion, QWidget* owner);

    QStringList lista_servidores;

    void EntrarClick();
    void SalirClick();
    void Timer1Timer();

    QLineEdit* Tusua = nullptr;
    QLineEdit* TClave = nullptr;
    QComboBox* Servidor = nullptr;
    QLabel* Panel1 = nullptr;
    QTimer* Timer1 = nullptr;

signals:
    // The name of the user who logged in, for the frame's header.
    void usuarioIdentificado(const QString& nombre);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void recordarIngreso();

    Sesion& sesion_;
    platform::DataSet* Cusuario = nullptr;
};
