#pragma once

#include "platform/server/serverusers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QSqlDatabase;
class QSqlQuery;
namespace platform {
class Connection;
class DataSet;
} // namespace platform
class Sesion;

// The operations of user administration, apart from the windows that
// start them: the server accounts, the deletion of a user, the access
// rights and the company grants.
namespace usuarios {

// ---------------------------------------------------------------- server accounts

enum class OperacionCuenta { Crear, Borrar, CambiarClave };

// What the administrator is told when the server refuses an operation on
// an account: each operation has its own wording for the server's codes.
QString mensajeCuenta(OperacionCuenta operacion, const platform::ServerUsers::Result& resultado);

// What the administrator is told when the server's client library is missing.
QString mensajeSinCliente();

struct RespuestaCuenta {
    bool hecha = false;      // the server did it
    bool sinCliente = false; // the client library could not be loaded
    QString mensaje;         // the refusal to show; empty when done
};

// Creates, deletes or changes the password of the server account
// `usuario` on the server of the login, as the logged-in administrator.
// `clave` is the account's password (not used for a deletion).
RespuestaCuenta cuentaServidor(const Sesion& sesion, OperacionCuenta operacion,
                               const QString& usuario, const QString& clave = {});

// Whether a code names the server's administrator, however it is written.
bool esAdministradorServidor(const QString& codigo);

// The bound user code in a statement on a company's tables, whose code
// columns are narrower than the general database's (10 characters in
// USUARIO, 8 in ACCESO_USUARIO): a longer code then matches no row instead
// of failing the statement.
inline const QString kCodigoEnCompania = QStringLiteral("cast(? as varchar(31))");

// ---------------------------------------------------------------- deletion

// Deletes the rows of a user whose server account is gone: its grants and
// its row in the general database, then its rights and its row in the
// company database, each statement committed at once. A failing statement
// raises and the later ones do not run.
void borrarFilasUsuario(platform::Connection& general, platform::Connection& compania,
                        const QString& codigo);

// ---------------------------------------------------------------- transactions

// Runs one statement with bound values on the query's database; throws DbError.
void correr(QSqlQuery& consulta, const QString& sql, const QVariantList& valores);

// Runs `pasos` in one transaction of the connection: all of it is kept, or
// nothing (the error raised then starts with `siFalla`).
void enUnaTransaccion(platform::Connection& conexion, const QString& siFalla,
                      const std::function<void(QSqlDatabase&)>& pasos);

// ---------------------------------------------------------------- access rights

struct Derecho {
    QString modulo;
    int opcion = 0;
    bool concedido = false;
};

// The stored rights of a user in the company database: for each module
// and option number, the first stored row's grant.
QList<Derecho> leerDerechos(platform::Connection& compania, const QString& usuario);

// Rewrites the user's rights (one row per entry) and, when given, its
// branch, in ONE transaction: on failure nothing changes and the error
// raised says that the stored rights were kept.
void grabarDerechos(platform::Connection& compania, const QString& usuario,
                    const QList<Derecho>& derechos, std::optional<int> sucursal = std::nullopt);

// Replaces the destination's rights with the stored rights of `origen`, in
// ONE transaction.
void copiarDerechos(platform::Connection& compania, const QString& origen, const QString& destino);

// ---------------------------------------------------------------- companies

// Whether the general database holds the user as an administrator: its
// flag is anything but "N" (also no row or no flag).
bool esAdministrador(platform::Connection& general, const QString& usuario);

// The year and period a user's new row in a company starts with: this year
// (four digits) and this month's number minus one (January gives 0); its
// branch is 0 (all branches).
struct PeriodoInicial {
    QString anio;
    int periodo = 0;
};
PeriodoInicial periodoInicial(const QDate& hoy);

// The datasets the grants work on: the user's grants in the general
// database (COMPANIA_USUARIO, filtered to the user), and the company users
// (USUARIO, read on each company's own connection in turn).
struct Concesiones {
    platform::DataSet* concesiones = nullptr;
    platform::DataSet* usuariosCompania = nullptr;
};

// Grants (`acceso`) or withdraws access to each company of `lista`, in list
// order (pairs of company code and access): a new grant writes the grant
// and creates the user's row in the company's database (year and period
// from `hoy`); a withdrawn one deletes both. Each company's database is
// reached on a connection of its own: the working company's connection is
// never moved. `estado` tells each step. True when at least one company was
// granted.
struct CambioCompania {
    QString compania;
    bool acceso = false;
};
bool guardarCompanias(Sesion& sesion, const Concesiones& datos, const QString& usuario,
                      const QList<CambioCompania>& lista, const QDate& hoy,
                      const std::function<void(const QString&)>& estado);

// ---------------------------------------------------------------- access report

// "select * from rep_acceso_usuarios('from','to')": the two user codes
// quoted with their inner quotes doubled.
QString sentenciaReporteAccesos(const QString& desde, const QString& hasta);

// The "Titulo" parameter of the access report: "Usuarios:from - to".
QString tituloReporteAccesos(const QString& desde, const QString& hasta);

} // namespace usuarios
