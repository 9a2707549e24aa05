#pragma once

#include "common/bitacora.h"

#include <QDate>
#include <QList>
#include <QString>
#include <vector>

namespace platform {
class Connection;
}

// Reading a database's change log and checking its chain: each row's hash
// must be that of its content, each row must follow the one before (its
// number and the hash it names), and the last one must be the head the
// writers keep. A row edited by hand fails the first test at that row; rows
// deleted leave a gap in the numbers or a head that no row matches.
namespace bitacora {

// Where the chain breaks: at row `id`, and why, for the administrator.
struct Rotura {
    qint64 id = 0;
    QString motivo;
};

// The rows from `primero` (its number, from 1) to the end of the chain, as
// read; `buenas`, for each row, whether its hash is that of its content
// (huellaBuena); `cabeza` the head the writers keep.
QList<Rotura> revisar(const QList<Fila>& filas, const std::vector<char>& buenas, qint64 primero,
                      const Cabeza& cabeza);

// What was read of a database's log.
struct Lectura {
    Cabeza cabeza;      // hay = false: the database has no log
    qint64 primero = 1; // the number the rows read start from
    QList<Fila> filas;
    QList<Rotura> roturas;
};

// Reads the log of the connection's database from the day `desde` on
// (every row when it is null) to the end of its chain, one row before the
// first of that day included so that its link is checked too, and checks
// the chain over what was read. Throws DbError.
Lectura leer(platform::Connection& conexion, const QDate& desde = {});
// The rows after row `despuesDe` (0: all), checked likewise.
Lectura leerDespuesDe(platform::Connection& conexion, qint64 despuesDe);

// The hash a row has now (empty when there is no such row): a head kept
// elsewhere (a review's) names a row that must still be there, unchanged.
QString hashDeFila(platform::Connection& conexion, qint64 id);

} // namespace bitacora
