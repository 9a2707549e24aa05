#pragma once

#include "common/bitacora.h"
#include "users/cuentas.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QSqlDatabase;
class QSqlQuery;
namespace platform {
class Connection;
class DbError;
} // namespace platform
class Sesion;

// The operations of user administration, apart from the windows that
// start them: the server accounts, the deletion of a user, the access
// rights and the company grants.
namespace usuarios {

// The bound user code in a statement on a company's tables, whose code
// columns are narrower than the general database's (10 characters in
// USUARIO, 8 in ACCESO_USUARIO): a longer code then matches no row instead
// of failing the statement.
inline const QString kCodigoEnCompania = QStringLiteral("cast(? as varchar(31))");

// ---------------------------------------------------------------- transactions

// Runs one statement with bound values on the query's database; throws DbError.
void correr(QSqlQuery& consulta, const QString& sql, const QVariantList& valores);

// Runs `pasos` in one transaction of the connection: all of it is kept, or
// nothing (the error raised then starts with `siFalla`).
void enUnaTransaccion(platform::Connection& conexion, const QString& siFalla,
                      const std::function<void(QSqlDatabase&)>& pasos);

// Makes sure the connection reaches its database before a change that
// spans several places starts (a lost attachment is made again); raises
// the error when it cannot.
void comprobarConexion(platform::Connection& conexion);

// Why a step failed, to follow a colon in a message: the lost connection
// in Spanish, or the server's text.
QString motivo(const platform::DbError& error);

// ---------------------------------------------------------------- access rights

struct Derecho {
    QString modulo;
    int opcion = 0;
    bool concedido = false;
};

// The stored rights of a user in the company database: for each module
// and option number, the first stored row's grant.
QList<Derecho> leerDerechos(platform::Connection& compania, const QString& usuario);

// The outcome of a write the database may refuse: done, or what the
// administrator is told (nothing of it was written).
struct Escritura {
    bool hecha = true;
    QString mensaje;
};

// Rewrites the user's rights (one row per entry) and, when given, its
// branch, in ONE transaction with their row of the change log (the options
// granted and revoked, the branch before and after), written as `autor`:
// when it fails nothing changes, and the message says that the stored
// rights were kept. The options of `sinCambio` (module and number) that
// have as many stored rows as entries keep those rows as they are: a save
// writes only what the administrator changed.
Escritura grabarDerechos(platform::Connection& compania, const bitacora::Autor& autor,
                         const QString& usuario, const QList<Derecho>& derechos,
                         std::optional<int> sucursal = std::nullopt,
                         const QSet<QPair<QString, int>>& sinCambio = {});

// Replaces the destination's rights with the stored rights of `origen`, in
// ONE transaction with its row of the change log.
Escritura copiarDerechos(platform::Connection& compania, const bitacora::Autor& autor,
                         const QString& origen, const QString& destino);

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

// ---------------------------------------------------------------- access report

// "select * from rep_acceso_usuarios('from','to')": the two user codes
// quoted with their inner quotes doubled.
QString sentenciaReporteAccesos(const QString& desde, const QString& hasta);

// The "Titulo" parameter of the access report: "Usuarios:from - to".
QString tituloReporteAccesos(const QString& desde, const QString& hasta);

} // namespace usuarios
