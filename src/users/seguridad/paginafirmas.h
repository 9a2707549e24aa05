#pragma once

#include "users/seguridad/listas.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class Sesion;

namespace seguridad {

struct Accesos;

// "Revisión de accesos": F2 signs the state of access the window read (for
// one company or all) with the reviewer, the date, a note and the heads of
// the change log; F6 lists the "Cambios desde la última revisión", each
// joined to the log rows that explain it or marked as made outside the
// console. The sign-offs made stay listed below.
class PaginaFirmas : public QWidget {
    Q_OBJECT
public:
    PaginaFirmas(Sesion& sesion, QWidget* padre);

    // The state the window read; its companies fill the scope's list.
    void mostrar(const Accesos* accesos);

    void SBFirmarClick();   // F2
    void SBCompararClick(); // F6

    QComboBox* Alcance = nullptr;
    QLineEdit* Nota = nullptr;
    QLabel* Panel3 = nullptr;
    class FilaSello* sello = nullptr; // a seal kept outside the database, checked with F8
    Lista cambios;
    Lista historial;

private:
    QString alcance() const; // a company's code; empty: all of them
    void leerHistorial();
    // Whether a sign-off over a broken log goes on: asked when it is broken.
    bool firmarSobreRoturas(const QString& alcance);
    // Shows the new seal and offers it as a one-page PDF to keep.
    void entregarSello(int numero, const QString& sello);

    Sesion& sesion_;
    const Accesos* accesos_ = nullptr;
};

} // namespace seguridad
