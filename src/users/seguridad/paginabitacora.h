#pragma once

#include "users/seguridad/bitacoras.h"
#include "users/seguridad/listas.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class Sesion;

namespace seguridad {

// "Bitácora de cambios": who changed what of the access, when, from which
// workstation and from what to what, read from the log of the general
// database and of each company's, filtered by dates, who acted, the user
// affected, the company and the kind. Each chain is checked over what is
// read and the page says where one breaks. F2 reads with the filters; F7
// makes the log's tables where they are missing.
class PaginaBitacora : public QWidget {
    Q_OBJECT
public:
    PaginaBitacora(Sesion& sesion, QWidget* padre);

    // The companies whose logs are read, from the window's last read.
    void ponerCompanias(const QStringList& companias);

    void SBConsultarClick(); // F2
    void SBActivarClick();   // F7

    QDateEdit* Desde = nullptr;
    QDateEdit* Hasta = nullptr;
    QLineEdit* Quien = nullptr;
    QLineEdit* Afectado = nullptr;
    QComboBox* Compania = nullptr;
    QComboBox* Tipo = nullptr;
    QLabel* LCadena = nullptr;
    class FilaSello* sello = nullptr; // a seal kept outside the database, checked with F8
    // The current change whole: kind, user, object, before and after.
    QLabel* LDetalle = nullptr;
    QLabel* Panel3 = nullptr;
    Lista lista;

private:
    FiltroBitacora filtro() const;
    void mostrarDetalle();
    void mostrar(const QList<BitacoraDe>& bitacoras, const FiltroBitacora& f);

    Sesion& sesion_;
    QStringList companias_;
};

} // namespace seguridad
