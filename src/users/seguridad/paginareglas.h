#pragma once

#include "users/seguridad/listas.h"
#include "users/seguridad/reglas.h"

#include <QWidget>

class Sesion;

namespace seguridad {

// "Reglas de incompatibilidad": the rules the administrator defines, kept
// in the console's own tables of the general database (offered to be made
// on the first new rule). F4 a new rule, F6 changes the current one, F8
// deletes it.
class PaginaReglas : public QWidget {
    Q_OBJECT
public:
    PaginaReglas(Sesion& sesion, QWidget* padre);

    // Reads the stored rules (none while the tables do not exist).
    void leer();
    const QList<Regla>& reglas() const { return reglas_; }

    void SBNuevaClick();     // F4
    void SBModificarClick(); // F6
    void SBBorrarClick();    // F8

    Lista lista;

signals:
    // The rules changed: the incompatibilities are looked for again.
    void cambiadas();

private:
    void mostrar();
    int actual() const; // index in reglas_, -1 with none

    Sesion& sesion_;
    QList<Regla> reglas_;
    bool hayTablas_ = false;
    QString sinPermiso_; // the login may not read the rules: what to do
};

// "Incompatibilidades": every user and company where a rule is broken, with
// the options held on each side; the administrators apart (they hold every
// option by definition).
class PaginaIncompatibilidades : public QWidget {
    Q_OBJECT
public:
    explicit PaginaIncompatibilidades(QWidget* padre);

    void mostrar(const Accesos& accesos, const QList<Regla>& reglas);

    Lista usuarios;
    Lista administradores;
};

} // namespace seguridad
