#pragma once

#include "users/seguridad/accesos.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// The questions asked of what was read: who may use an option, what a user
// may use, and a company's users by module.
namespace seguridad {

enum class Como { Administrador, Derecho };
// "Administrador" or "Derecho concedido".
QString textoComo(Como como);

// A user who may use the option in a company, and why.
struct Permiso {
    QString codigo;
    QString nombre;
    QString compania;
    Como como = Como::Derecho;
    int sucursal = 0;
};

// Rights stored where they give no access: the company is not granted, or
// the user has no row there (or no user of the suite has the code).
struct SinAcceso {
    QString codigo;
    QString nombre;
    QString compania;
    QString motivo; // "guardado, sin acceso a la compañía: ..."
};

// Only the companies of `companias` (codes) are asked; all when empty.
using Filtro = QSet<QString>;

struct QuienPuede {
    QList<Permiso> permisos;        // by company, then code
    QList<SinAcceso> sinAcceso;     // stored but giving no access
    QMap<QString, int> porCompania; // users with access, per company
};
QuienPuede quienPuede(const Accesos& accesos, int opcion, const Filtro& companias = {});

// An option a user may use in a company.
struct OpcionPermitida {
    QString compania;
    int opcion = 0; // index in the catalogue
    Como como = Como::Derecho;
};
struct QuePuede {
    QList<OpcionPermitida> opciones;             // by company, then catalogue order
    QList<SinAcceso> sinAcceso;                  // a company where rights stored give no access
    QMap<QString, QMap<QString, int>> porModulo; // company -> module -> options
};
QuePuede quePuede(const Accesos& accesos, const QString& codigo, const Filtro& companias = {});

// A company's user against the modules: options granted and options the
// module has, in the order of the tree.
struct FilaMatriz {
    QString codigo;
    QString nombre;
    bool administrador = false;
    bool conAcceso = false;
    QList<int> concedidas; // per module
    int total = 0;
};
QList<FilaMatriz> matriz(const Accesos& accesos, int compania);
// The options of each module in the catalogue, in the order of the tree.
const QList<int>& opcionesPorModulo();
// The module (index in catalogo::modulos()) of each option.
int moduloDe(int opcion);

} // namespace seguridad
