#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class Sesion;
namespace platform {
class Connection;
}

// Users and server accounts kept in step. A user of the suite lives in four
// places (the server's accounts, the general USUARIO and COMPANIA_USUARIO,
// each granted company's USUARIO and ACCESO_USUARIO); these functions read
// all of them once, tell where they disagree, and mend what can be mended
// safely, each action confirmed by the window and reported row by row.
namespace usuarios {

// ---------------------------------------------------------------- what is read

// The server's accounts, as the logged-in user may see them: a user who is
// not the server's administrator sees only his own, and then none are told.
struct CuentasServidor {
    bool leidas = false;
    QString motivo;        // why they could not be read
    QSet<QString> nombres; // as the server keeps them (upper case)
    // What gives each account power: the server's administrator role, being
    // active, and the user manager that keeps it ("S\tS\tSrp"); empty in a
    // review signed before they were kept.
    QHash<QString, QString> poderes;
};
// "S\tN\tSrp": the administrator role, active, and the plugin, as kept.
QString textoPoderes(bool administrador, bool activa, const QString& plugin);
CuentasServidor leerCuentasServidor(platform::Connection& general, const QString& usuarioActual);

struct UsuarioSuite {
    QString codigo;
    QString nombre;
    bool administrador = false; // USUA_ADMIN "S"
};

// One company of COMPANIA and what its own database holds.
struct CompaniaLeida {
    QString codigo;
    QString nombre;
    QString error;             // why its database could not be read; empty when it was
    QSet<QString> usuarios;    // codes with a USUARIO row
    QSet<QString> conDerechos; // codes with ACCESO_USUARIO rows
    bool leida() const { return error.isEmpty(); }
};

struct Inventario {
    QString usuarioActual;
    bool cuentasLeidas = false;
    QString sinCuentas;    // why the server's accounts could not be read
    QSet<QString> cuentas; // account names, as the server keeps them (upper case)
    QList<UsuarioSuite> usuarios;
    QHash<QString, QSet<QString>> concedidas; // code -> companies of COMPANIA_USUARIO
    QList<CompaniaLeida> companias;           // in code order
};

// Reads the server's accounts (as the logged-in user may see them), the
// general database, and every company's database once, each on a
// connection of its own that is closed before the next one opens. A company
// database that cannot be opened or read is noted and the rest goes on.
// `estado` tells each step.
Inventario leerInventario(Sesion& sesion, const std::function<void(const QString&)>& estado);

// The first part of leerInventario(): the server's accounts and the
// general database, on the session's connection. The companies are listed,
// their own databases not read yet.
Inventario leerInventarioGeneral(Sesion& sesion, const std::function<void(const QString&)>& estado);

// Which codes a company's database holds (its users, and those with
// rights), read on `conexion`, already attached there, into `compania`, in
// one round trip; throws DbError.
void leerCodigosCompania(platform::Connection& conexion, CompaniaLeida& compania);
// What a failed read of a database says in the lists: the server's message
// (or the library's), never an empty one.
QString textoDeError(const std::exception& error);

// ---------------------------------------------------------------- findings

enum class Hallazgo {
    Ninguno,
    SinCuenta,
    AdministradorSinCuenta,
    CuentaSinUsuario,
    Minusculas,
    ConcedidaSinUsuario,
    NoConcedida,
    DerechosSinUsuario,
    CompaniaSinAbrir,
    CodigoNoValido,   // the server would keep the code as another account name
    CuentaCompartida, // codes of the suite that name one server account
};

// "Sin cuenta en el servidor", ...; empty for Ninguno.
QString textoHallazgo(Hallazgo hallazgo);

// One row of the reconciliation: a finding about a code (in one company for
// the findings of a company), with where the code exists.
struct Fila {
    Hallazgo hallazgo = Hallazgo::Ninguno;
    QString codigo;
    QString nombre;   // the user's, or the company's for CompaniaSinAbrir
    QString compania; // the company the finding is about
    QString cuenta;   // "Sí", "No", or "?" when the accounts could not be read
    bool general = false;
    QStringList concedidas, conUsuario, conDerechos; // company codes, in order
    bool filaEnCompania = false;                     // NoConcedida: the user's row is there
    bool derechosEnCompania = false; // NoConcedida, DerechosSinUsuario: rights are there
    QString detalle; // CompaniaSinAbrir: the server's text; CuentaCompartida: the account
};

// The findings, sorted by code, kind and company; with `todos`, also a row
// for each user of the suite without findings.
QList<Fila> conciliar(const Inventario& inventario, bool todos);

// What the finding means and what to do about it, for the administrator.
QString queHacer(const Fila& fila);

// The count of each kind of finding: "Sin cuenta en el servidor: 2; ...",
// or "Sin hallazgos".
QString resumen(const QList<Fila>& filas);

// ---------------------------------------------------------------- actions

// The outcome of an action on one row.
struct Resultado {
    QString codigo;
    QString compania;
    bool hecho = false;
    QString texto;
    QString clave; // a created account's initial password; nowhere else
};

// A random initial password: 12 characters without look-alikes (no 0, O,
// o, 1, l, I, i), from the system's secure generator.
QString claveInicial();

// Creates the server account of each code (the code in upper case, as the
// server keeps it) with its own initial password.
QList<Resultado> crearCuentas(Sesion& sesion, const QStringList& codigos);

// Why an account may never be deleted here (the server's administrator,
// the logged-in user); empty when it may.
QString cuentaProtegida(const Sesion& sesion, const QString& cuenta);

// Deletes server accounts that have no user of the suite: protected ones
// and any that has become a user's meanwhile are left.
QList<Resultado> borrarCuentas(Sesion& sesion, const QStringList& cuentas);

struct UsuarioEnCompania {
    QString codigo;
    QString compania;
};

// The user and company of each row.
QList<UsuarioEnCompania> enCompanias(const QList<Fila>& filas);

// Creates each user's row in a company it is granted, as the company
// assignment does (year and period from `hoy`, branch 0); an existing row
// is left as it is. One transaction per company database: a failure there
// leaves that company unchanged.
QList<Resultado> crearEnCompanias(Sesion& sesion, const QList<UsuarioEnCompania>& lista,
                                  const QDate& hoy);

// Deletes each user's row and rights in a company it is not granted. One
// transaction per company database; a company granted meanwhile is left.
QList<Resultado> quitarDeCompanias(Sesion& sesion, const QList<UsuarioEnCompania>& lista);

// ---------------------------------------------------------------- questions

// The confirmation of each action, saying what will be done to what.
QString preguntaCrearCuentas(const QStringList& codigos);
QString preguntaBorrarCuentas(const QStringList& cuentas);
QString preguntaCrearEnCompanias(const QList<UsuarioEnCompania>& lista);
QString preguntaQuitarDeCompanias(const QList<Fila>& filas);

} // namespace usuarios
