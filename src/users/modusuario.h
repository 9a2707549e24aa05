#pragma once

#include "users/formulariousuario.h"

// Changes a user's name and administrator flag and, when a new password is
// typed twice, the password of its server account. The row is written only
// after the server has taken the new password.
class Tfmodusuario : public FormularioUsuario {
    Q_OBJECT
public:
    // `usuario`: the code of the user to change, exactly as stored.
    Tfmodusuario(Sesion& sesion, QWidget* owner, const QString& usuario);

    void SpeedButton1Click() override; // F2: save
    void SpeedButton3Click() override; // Esc: cancel

    QString usuario() const { return codigo_; }

    QLineEdit* Clave = nullptr;
    QLineEdit* Confirma = nullptr;

signals:
    // Each step of a save that changes the password, as it starts.
    void paso(const QString& texto);

private:
    // Writes the row; false when the database refused it (already reported).
    bool aplicar();

    QString codigo_; // the user's code when the dialog opened
};
