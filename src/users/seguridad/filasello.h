#pragma once

#include <QWidget>

class QLineEdit;
class Sesion;

namespace seguridad {

// "Sello guardado": where the seal of a sign-off that the auditor kept
// outside the database (printed at sign-off) is typed or pasted, F8 to
// check the database against it, and a line that says what the log's
// chain shows by itself and what only a kept seal can.
class FilaSello : public QWidget {
    Q_OBJECT
public:
    FilaSello(Sesion& sesion, QWidget* padre);

    void SBComprobarSelloClick(); // F8

    QLineEdit* ESello = nullptr;

private:
    Sesion& sesion_;
};

// What the chain shows and what only a kept seal can, as the window says it.
QString textoQueMuestraElSello();

} // namespace seguridad
