#pragma once

#include "common/bitacora.h"
#include "users/conciliacion.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <bitset>

class Sesion;
namespace platform {
class Connection;
}

// Who may do what in every company, read once and kept in memory: the
// users of the suite, the companies, the grants, and in each company the
// users' rows and the options their stored rights grant, a bit each.
namespace seguridad {

// Room for every option of the catalogue (727 today), a bit each, in
// catalogue order (catalogo::opciones()).
constexpr int kMaxOpciones = 768;
using Opciones = std::bitset<kMaxOpciones>;

// The options of the catalogue (indices) that a stored module and number
// stand for: two options may share a number, and then one row grants both.
QList<int> opcionesDe(const QString& modulo, int numero);

struct Usuario {
    QString codigo;
    QString nombre;
    bool administrador = false; // USUA_ADMIN "S": every option
};

// A user as one company sees it.
struct EnCompania {
    int usuario = -1;       // index in Accesos::usuarios; -1 for a code the general lacks
    QString codigo;         // as stored in the company
    bool concedida = false; // COMPANIA_USUARIO row
    bool fila = false;      // USUARIO row of the company
    int sucursal = 0;       // the row's SUCU_ID (0: every branch)
    Opciones derechos;      // granted by the first stored row of each option
    // May enter the company and use what its rights (or being an
    // administrator) give.
    bool conAcceso() const { return concedida && fila && usuario >= 0; }
};

struct CompaniaAccesos {
    QString codigo;
    QString nombre;
    QString error;                 // why its database could not be read; empty when it was
    QList<EnCompania> usuarios;    // every code with a grant, a row or granted rights
    bitacora::Cabeza cabeza;       // its change log's head, read before the rest
    bool cabezaSinPermiso = false; // the login may not read the log's head there
    bool indiceConcedidos = false; // the console's index on the granted rights is there
    bool leida() const { return error.isEmpty(); }
};

struct Accesos {
    QList<Usuario> usuarios;          // in code order
    QHash<QString, int> porCodigo;    // code -> index in usuarios
    QList<CompaniaAccesos> companias; // in code order
    // Companies granted to each code in COMPANIA_USUARIO.
    QHash<QString, QSet<QString>> concedidas;
    usuarios::CuentasServidor cuentas; // the server's accounts
    bitacora::Cabeza cabeza;           // the general database's change log head
    bool cabezaSinPermiso = false;     // the login may not read it
    QDateTime leido;                   // when the read began
    QString usuario;                   // the login that read

    // Whether the user of `en` may use option `opcion` there.
    bool puede(const EnCompania& en, int opcion) const;
    // Every option the user of `en` may use there.
    Opciones puede(const EnCompania& en) const;
    // Bytes kept for the rights (a bit each), for the benchmarks.
    qint64 memoria() const;
    // What the login could not read of the console's tables, and the grant
    // that would let it; empty when it read everything.
    QString sinPermisos() const;
};

// Reads the users, the companies, the grants and the server's accounts
// (as `usuario` may see them) from the general database, its change log's
// head first: a change logged after the head is one the state may hold.
Accesos leerGeneral(platform::Connection& general, const QString& usuario);
// The head of a database's change log; one the login may not read sets
// `sinPermiso` and counts as a log whose head is not known.
bitacora::Cabeza leerCabezaSiPuede(platform::Connection& conexion, bool& sinPermiso);

// What one company's database holds, a row of the statement of
// sentenciaCompania() each.
struct FilaCompania {
    char clase = 0; // 'U' a user's row, 'D' granted options, 'R' any stored row
    QString codigo;
    QString modulo;   // 'D', 'R'
    int numero = 0;   // 'U': the branch; 'D': the options' number / 64; 'R': the number
    quint64 bits = 0; // 'D': bit b, option numero * 64 + b granted; 'R': non-zero for "S"
};
// Fills `compania` (rows, granted rights) for the users and grants already
// in `accesos`.
void completarCompania(const Accesos& accesos, CompaniaAccesos& compania,
                       const QList<FilaCompania>& filas);

// The statement that reads a company: its users' rows, then the options
// whose first stored row (the one a look-up meets first) says "S", the
// rule the rights editor reads them by. `conIndice` when the company has an index on
// ACCESO_USUARIO's code and module (sentenciaIndice()): without it every row is read and the first
// one of each option is told apart on this side. `juego` is ACUS_SI's character set.
QString sentenciaCompania(bool conIndice, const QString& juego);
// One row: how many indexes of ACCESO_USUARIO begin with the code and the
// module (the statement's look-ups need one), ACUS_SI's character set, and
// whether the console's index on the granted mark is there.
QString sentenciaIndice();

} // namespace seguridad
