#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;
class Sesion;
namespace platform {
class Connection;
}

// The seal of a sign-off: the SHA-256 of every field of its rows of
// MANT_REVISIONES and MANT_REVISION_COMPANIAS, as the server keeps them,
// and of the seal of the sign-off before it, kept in MANT_REVISION_SELLOS.
// A review edited, a snapshot row deleted or changed, or a review taken out
// of the middle no longer matches. The auditor also keeps the seal outside
// the database (printed at sign-off): with it a review rewritten whole, and
// log rows deleted or rebuilt up to the heads it covers, are seen too.
namespace seguridad {

// The seal of review `id` from its rows as stored now, chained to
// `anterior` (the seal before it; empty for the first). Empty when the
// review has no row. Throws DbError.
QString calcularSello(QSqlDatabase& db, int id, const QString& anterior);

// Seals review `id` in its own transaction `db` (the tables must exist):
// computes its seal from its rows, chained to the last seal kept, and
// keeps it. Returns the seal. Throws DbError.
QString sellar(QSqlDatabase& db, int id);

// What the seal of a review says of it.
struct EstadoSello {
    enum class Cual { Intacta, SinSello, Alterada, Incompleta, Cadena } cual = Cual::SinSello;
    QString sello; // the seal kept
    QString texto; // what the administrator is told; empty when intact
    bool intacta() const { return cual == Cual::Intacta; }
};
// Checks review `id` against its kept seal and the chain of seals.
EstadoSello comprobarSello(platform::Connection& general, int id);

// The log heads a review covers, as its rows keep them.
struct CabezaSellada {
    QString compania; // empty: the general database
    qint64 id = 0;
    QString hash;
};

// What a seal kept outside the database says of the database now: which
// review has it, whether that review is intact, and whether each log still
// holds the row of each head it covers, unchanged (the companies' logs on
// attachments of their own).
QString comprobarSelloGuardado(Sesion& sesion, const QString& sello);

// The heads review `id` covers. Throws DbError.
QList<CabezaSellada> cabezasSelladas(platform::Connection& general, int id);

// "0123456789abcdef 0123...": the seal in four groups, to read and type.
QString selloLegible(const QString& sello);

} // namespace seguridad
