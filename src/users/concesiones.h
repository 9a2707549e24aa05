#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class Sesion;

// The companies a user may enter: its grants in the general database
// (COMPANIA_USUARIO) and its row in each company's own database (USUARIO).
namespace usuarios {

struct CambioCompania {
    QString compania;
    bool acceso = false;
};

// The outcome of one company whose grant was to change.
struct ResultadoCompania {
    QString compania;
    bool acceso = false; // granted (true) or withdrawn
    bool hecho = false;
    QString texto; // what happened, when it is not plainly done
};

struct ResultadoConcesiones {
    QList<ResultadoCompania> companias;
    QString error;         // nothing could be done: the grants could not be read
    bool otorgada() const; // at least one company was granted whole
    bool fallos() const;   // something asked was not done
    // The failures, a line per company, for the administrator.
    QString mensaje() const;
};

// Grants (`acceso`) or withdraws each company of `lista`, in list order,
// against the user's grants as the general database holds them now (a
// company already as asked is passed over). Each company's database is
// reached on a connection of its own: the working company's is never
// moved. The steps go in an order a retry can finish, each in a
// transaction of its own database:
// - a grant creates the user's row in the company (year and period from
//   `hoy`, branch 0; an existing row is left), then writes the grant;
// - a withdrawal deletes that row, then the grant. A company whose database
//   cannot be opened (other than by a lost connection) still loses the grant.
// A company that fails is said in the result and the pass goes on; asking
// again with the same list completes what is left. `estado` tells each step.
ResultadoConcesiones guardarCompanias(Sesion& sesion, const QString& usuario,
                                      const QList<CambioCompania>& lista, const QDate& hoy,
                                      const std::function<void(const QString&)>& estado);

} // namespace usuarios
