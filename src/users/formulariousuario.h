#pragma once

#include <QDialog>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class Sesion;
namespace platform {
class DataSet;
}

// What the new-user and the change-user dialogs share: the user's row of
// the general database, its code, name and administrator flag, the status
// panel, the save and exit buttons and their keys (F2, Esc).
class FormularioUsuario : public QDialog {
    Q_OBJECT
public:
    platform::DataSet* CUsuario = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QLineEdit* DBEdit2 = nullptr;
    QCheckBox* DBCheckBox1 = nullptr;
    QLabel* Panel3 = nullptr;

    virtual void SpeedButton1Click() = 0; // F2: save
    virtual void SpeedButton3Click() = 0; // Esc: cancel

protected:
    FormularioUsuario(Sesion& sesion, QWidget* owner, const QString& nombre, const QString& titulo,
                      const QString& textoAdministrador);

    // A password box (masked) of at most kLargoClave characters.
    static constexpr int kLargoClave = 255;
    QLineEdit* campoClave(const QString& nombre);
    // Lays out the panel, the rows added to `campos` and the button bar,
    // and installs the keys.
    void terminar(const QString& textoSalir);
    void closeEvent(QCloseEvent* event) override;
    // Puts the typed code under the rule of every new code: without outer
    // blanks, in upper case, and one the server keeps as its account's
    // name. A code equal to `anterior` (the stored one) is left as it is.
    // False, said and with the focus on the code, when it is refused.
    bool codigoAceptado(const QString& anterior = {});

    Sesion& sesion_;
    QFormLayout* campos = nullptr; // code and name; the dialogs add theirs
};
