#pragma once

#include "users/seguridad/accesos.h"
#include "users/seguridad/listas.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;

namespace seguridad {

// "Matriz": one company's users against the modules, the options granted
// of each; a user's row opens the options behind it (Enter, double click).
// F3 exports the company, F4 every company (a file each), one row per
// user, module and option with its state.
class PaginaMatriz : public QWidget {
    Q_OBJECT
public:
    explicit PaginaMatriz(QWidget* padre);

    void mostrar(const Accesos* accesos);
    void SBExportarClick();      // F3: this company
    void SBExportarTodasClick(); // F4: every company
    void abrirUsuario();         // the options of the current row

    QComboBox* Compania = nullptr;
    QLabel* Panel3 = nullptr; // waiting panel of the exports
    Lista matriz;

private:
    void llenar();

    const Accesos* accesos_ = nullptr;
};

// The options of one user in one company, each with its state.
class Tfopcionesusuario : public QDialog {
    Q_OBJECT
public:
    Tfopcionesusuario(QWidget* owner, const Accesos& accesos, int compania, int enCompania);

    Lista opciones;
};

} // namespace seguridad
