#pragma once

#include "users/formulariousuario.h"

// Adds a user to the general database. Its server account is made from
// the user list (Alt+F2), with the code as password.
class Tfnvousuario : public FormularioUsuario {
    Q_OBJECT
public:
    Tfnvousuario(Sesion& sesion, QWidget* owner);

    void SpeedButton1Click() override; // F2: save
    void SpeedButton3Click() override; // Esc: cancel

    QLineEdit* Clave = nullptr;
};
