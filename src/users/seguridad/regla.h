#pragma once

#include "users/seguridad/reglas.h"

#include <QDialog>

class QLineEdit;
class QTabWidget;
class Sesion;

namespace seguridad {

class ArbolOpciones;

// Defines an incompatibility rule: its name, a description and two sides or
// more, each the options ticked in a tree of its own. F2 stores it in the
// general database (the console's own tables), Esc leaves it as it was.
class Tfregla : public QDialog {
    Q_OBJECT
public:
    Tfregla(Sesion& sesion, QWidget* owner, const Regla& regla);

    void SpeedButton1Click(); // F2: save
    void SpeedButton2Click(); // F7: add a side
    void SpeedButton4Click(); // F8: remove the current side

    const Regla& regla() const { return regla_; }

    QLineEdit* ENombre = nullptr;
    QLineEdit* EDescripcion = nullptr;
    QTabWidget* Lados = nullptr;

private:
    void agregarLado(const QList<int>& opciones);
    ArbolOpciones* lado(int i) const;
    // Why the rule as typed cannot be saved; empty when it can.
    QString rechazo() const;

    Sesion& sesion_;
    Regla regla_;
};

} // namespace seguridad
