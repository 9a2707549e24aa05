#pragma once

#include "platform/data/changelog.h"

#include <QList>
#include <QString>
#include <functional>

class QSqlDatabase;
class Sesion;
namespace platform {
class Connection;
class DataSet;
} // namespace platform

// The change log ("Bitácora de cambios"): each write the console makes to
// who may enter and what they may do, kept in the database where the
// change happens (tables MANT_BITACORA and MANT_BITACORA_CABEZA of
// db/mant_general.sql and db/mant_compania.sql) and written in the same
// transaction as the change, so that both are kept or neither. Each row
// carries the SHA-256 of its own content and of the row before it: a row
// edited or deleted by hand breaks the chain there. A database without the
// tables works as before and logs nothing.
namespace bitacora {

// The console's own tables of the log.
inline const QString kTabla = QStringLiteral("MANT_BITACORA");
inline const QString kCabeza = QStringLiteral("MANT_BITACORA_CABEZA");

// Who acts and from which workstation, and the company whose database the
// change is written in (empty: the general database).
struct Autor {
    QString usuario;
    QString estacion;
    QString compania;
};
// The session's login user and this workstation's host name.
Autor autorDe(const Sesion& sesion, const QString& compania = {});

// What changed: its kind and object, the user (or server account) it is
// about, and its value before and after. Never a password.
struct Entrada {
    QString tipo;
    QString afectado;
    QString objeto;
    QString antes;
    QString despues;
    QString compania; // the company it is about; empty: the author's
};

// A row of the log as stored. `fecha` is the server's text of the time
// ("2026-12-14 10:22:33.1230"), the form it is hashed in.
struct Fila {
    qint64 id = 0;
    QString fecha;
    QString usuario;
    QString estacion;
    QString compania;
    QString tipo;
    QString afectado;
    QString objeto;
    QString antes;
    QString despues;
    QString hashAnterior;
    QString hash;
};

// The SHA-256 (64 lower-case hex digits) of a row's content, its
// hashAnterior included: every field in order, each as its length in
// characters, a colon and its UTF-8 text.
QString huella(const Fila& fila);
// Whether the row's hash is that of its content (huella(fila) == fila.hash).
bool huellaBuena(const Fila& fila);

// The last row of a database's chain: its number (0: none yet) and hash.
struct Cabeza {
    bool hay = false; // the database has the log's tables
    qint64 id = 0;
    QString hash;
    bool operator==(const Cabeza&) const = default;
};

// Writes `entradas` into the log of the transaction's database, after the
// last row of its chain, with the server's time. The chain's head is taken
// with a lock: a concurrent writer waits for this transaction to end.
// Nothing is written when the database lacks the tables. Throws DbError:
// of kind Conflict when another writer extended the chain since this
// transaction began (running the transaction again then succeeds).
void anotar(QSqlDatabase& db, const Autor& autor, const QList<Entrada>& entradas);

// The same in a transaction of its own, for what no transaction covers (a
// server-account call, written right after the server answers).
void anotarAparte(platform::Connection& conexion, const Autor& autor,
                  const QList<Entrada>& entradas);

// Tries what anotarAparte() would write and rolls it back: throws the
// DbError a real write would meet (no permission, the server gone), so
// that a change no transaction covers is not made when its row cannot be.
void probarAparte(platform::Connection& conexion, const Autor& autor);

// The rows a data set's changes make, for anotarAlAplicar().
using Describir = std::function<QList<Entrada>(const platform::DataSet& datos,
                                               const QList<platform::RowChange>& cambios)>;
// Makes the data set write the rows `describir` makes of its changes into
// the log of the database it writes, in the transaction of each apply.
void anotarAlAplicar(platform::DataSet& datos, const Autor& autor, Describir describir);

// The fields whose value a modified row changes.
QList<int> camposCambiados(const platform::RowChange& cambio);
// Whether a field or parameter's name says it holds a password ("CLAVE",
// "PASS", "CONTRASEÑA", ...): its values are never written to the log.
bool esClave(const QString& nombre);
// What the log says of a password's value: "" when there is none, else
// "(oculta)" for the value before and "(cambiada)" for the new one.
QString valorOculto(const QVariant& valor, bool nuevo);

// Whether the transaction's database keeps a log (it has the tables).
bool activa(QSqlDatabase& db);
// Whether the database has the log's tables, and the head of its chain.
Cabeza leerCabeza(platform::Connection& conexion);
Cabeza leerCabeza(QSqlDatabase& db);

} // namespace bitacora
