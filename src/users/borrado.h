#pragma once

#include <QString>
#include <functional>

class Sesion;

// The deletion of a user of the suite: its server account, its rows in the
// working company's database and its rows in the general database.
namespace usuarios {

struct ResultadoBorrado {
    bool completo = false; // nothing of the user is left in the three places
    bool error = false;    // the message is an error, not a notice
    QString mensaje;       // what the administrator is told; may be empty
};

// Deletes the user `codigo` (exactly as stored) in three steps, in an order a
// retry can finish: the server account (one that is already gone counts as
// deleted), then its rights and row in the working company in one
// transaction, then its grants and row in the general database in another.
// While the general row is there the user stays in the list, so F3 again
// completes a deletion cut short. Both connections are checked before the
// account is touched. A code that is not its account's name
// (cuentaNoPropia) loses only its rows: no account is touched. `estado` tells each step.
ResultadoBorrado borrarUsuario(Sesion& sesion, const QString& codigo,
                               const std::function<void(const QString&)>& estado);

} // namespace usuarios
