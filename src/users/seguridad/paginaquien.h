#pragma once

#include "users/seguridad/accesos.h"
#include "users/seguridad/consultas.h"
#include "users/seguridad/listas.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;
class QStackedWidget;

namespace seguridad {

class ArbolOpciones;

// "¿Quién puede?": who may use an option, in every company or in those
// ticked, and why (an administrator, or a right granted), with the rights
// stored where they give no access listed apart and a count per company;
// or the other way round, every option one user may use, company by
// company, with a count per module.
class PaginaQuien : public QWidget {
    Q_OBJECT
public:
    explicit PaginaQuien(QWidget* padre);

    // What was read; the lists are cleared until the next question.
    void mostrar(const Accesos* accesos);
    // F2: answers the question as the page stands.
    void SBConsultarClick();

    QRadioButton* ROpcion = nullptr;
    QRadioButton* RUsuario = nullptr;
    ArbolOpciones* Arbol = nullptr;
    QComboBox* Usua = nullptr;
    QCheckBox* TodasCompanias = nullptr;
    QListWidget* Companias = nullptr;
    Lista quien;       // users who may, by option
    Lista que;         // options a user may, by user
    Lista sinAcceso;   // stored but giving no access
    Lista porCompania; // by option: users per company
    Lista porModulo;   // by user: options per company and module

private:
    Filtro elegidas() const;
    void porOpcion(int opcion);
    void porUsuario(const QString& codigo);
    void cambiarModo();

    const Accesos* accesos_ = nullptr;
    QStackedWidget* resultados_ = nullptr;
    QStackedWidget* cuentas_ = nullptr;
};

} // namespace seguridad
