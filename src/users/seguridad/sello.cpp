/*
 * Seals each signed review with a SHA-256 of its stored rows and of the previous review's seal,
 * and keeps the seals in MANT_REVISION_SELLOS as a chain ordered by review number. sellar runs
 * inside firmar's transaction, after the review's rows are written. comprobarSello recomputes a
 * review's seal and then walks every earlier seal to check the chain. comprobarSelloGuardado
 * starts from a seal typed by a user: it finds the review, checks it, and then checks that the
 * change-log rows named as chain heads in that review still hash the same.
 */
#include "users/seguridad/sello.h"

#include "common/cadena.h"
#include "platform/data/connection.h"
#include "platform/data/dberror.h"
#include "platform/data/transaction.h"
#include "session/sesion.h"
#include "users/operaciones.h"
#include "users/seguridad/bitacoras.h"
#include "users/seguridad/revision.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <memory>

namespace seguridad {

namespace {

// Upper case, because it is compared with rdb$relation_name in the system table.
const QString kTablaSellos = QStringLiteral("MANT_REVISION_SELLOS");

// A field as the seal takes it: N for null, else its length in bytes, a
// colon and its bytes (text in UTF-8, numbers in decimal).
void agregar(QCryptographicHash& sha, const QVariant& valor) {
    // Null is hashed as "N;", while an empty text is hashed as "0:;", so the two stay distinct.
    if (valor.isNull()) {
        sha.addData(QByteArrayLiteral("N;"));
        return;
    }
    const QByteArray bytes =
        valor.typeId() == QMetaType::QByteArray ? valor.toByteArray() : valor.toString().toUtf8();
    // The length prefix fixes the field boundaries: "ab","c" gives "2:ab;1:c;" while "a","bc"
    // gives "1:a;2:bc;", so moving characters between columns changes the seal.
    sha.addData(QByteArray::number(bytes.size()) + ':');
    sha.addData(bytes);
    sha.addData(QByteArrayLiteral(";"));
}

// Every column of the rows, in the order of the query.
void agregarFilas(QCryptographicHash& sha, QSqlQuery& consulta, char clase) {
    while (consulta.next()) {
        // Each row starts with its class letter, so rows of different tables cannot be taken for
        // one another.
        sha.addData(QByteArray(1, clase));
        const int columnas = consulta.record().count();
        for (int c = 0; c < columnas; ++c)
            agregar(sha, consulta.value(c));
    }
}

bool haySellos(QSqlDatabase& db) {
    QSqlQuery consulta(db);
    usuarios::correr(consulta,
                     QStringLiteral("select count(*) from rdb$relations where rdb$relation_name "
                                    "= ?"),
                     {kTablaSellos});
    return consulta.next() && consulta.value(0).toInt() == 1;
}

// The companies whose rows review `id` has now.
QStringList companiasDe(QSqlDatabase& db, int id) {
    QSqlQuery consulta(db);
    usuarios::correr(consulta,
                     QStringLiteral("select trim(compania) from mant_revision_companias where "
                                    "revi_id = ? order by compania"),
                     {id});
    QStringList lista;
    while (consulta.next())
        lista << consulta.value(0).toString();
    return lista;
}

// The seal kept of the last review before `id` (none: empty).
QString selloAnterior(QSqlDatabase& db, int id) {
    QSqlQuery consulta(db);
    usuarios::correr(consulta,
                     QStringLiteral("select first 1 sello from mant_revision_sellos where revi_id "
                                    "< ? order by revi_id desc"),
                     {id});
    return consulta.next() ? consulta.value(0).toString() : QString();
}

} // namespace

QString calcularSello(QSqlDatabase& db, int id, const QString& anterior) {
    QCryptographicHash sha(QCryptographicHash::Sha256);
    QSqlQuery consulta(db);
    consulta.setForwardOnly(true);
    // The times as the server writes them: the same text on every version.
    usuarios::correr(consulta,
                     QStringLiteral("select revi_id, cast(fecha as varchar(24)), cast(leido as "
                                    "varchar(24)), revisor, estacion, alcance, nota, catalogo, "
                                    "cabeza_id, cabeza_hash, cuentas, huella, general from "
                                    "mant_revisiones where revi_id = ?"),
                     {id});
    // hay records whether the review row exists; without it the result is empty, so the company
    // rows and the previous seal are not read.
    bool hay = false;
    while (consulta.next()) {
        hay = true;
        sha.addData(QByteArrayLiteral("R"));
        for (int c = 0; c < consulta.record().count(); ++c)
            agregar(sha, consulta.value(c));
    }
    if (!hay)
        return {};
    // The order by company keeps the hash stable whatever order the server returns rows in.
    usuarios::correr(consulta,
                     QStringLiteral("select compania, error, cabeza_id, cabeza_hash, accesos from "
                                    "mant_revision_companias where revi_id = ? order by compania"),
                     {id});
    agregarFilas(sha, consulta, 'C');
    // The previous seal is hashed last, behind a P marker. It links the chain: rewriting an
    // earlier seal cannot match a later review without recomputing that review's seal too.
    sha.addData(QByteArrayLiteral("P"));
    agregar(sha, anterior);
    return QString::fromLatin1(sha.result().toHex());
}

QString sellar(QSqlDatabase& db, int id) {
    // The previous seal must be read before the new row is inserted, or the query could find
    // nothing newer than an earlier one.
    const QString anterior = selloAnterior(db, id);
    const QString sello = calcularSello(db, id, anterior);
    QSqlQuery consulta(db);
    usuarios::correr(consulta,
                     QStringLiteral("insert into mant_revision_sellos (revi_id, companias, "
                                    "sello_anterior, sello) values (?, ?, ?, ?)"),
                     {id, companiasDe(db, id).join(QLatin1Char(',')), anterior, sello});
    return sello;
}

namespace {

EstadoSello estado(EstadoSello::Cual cual, const QString& texto, const QString& sello = {}) {
    return {cual, sello, texto};
}

// Whether review `id` was sealed, though its seal is gone: other reviews
// have seals around it, or its row of the change log names its seal.
bool sellada(QSqlDatabase& db, int id) {
    // A seal of any other review counts, whether its number is lower or higher than `id`.
    QSqlQuery consulta(db);
    usuarios::correr(consulta,
                     QStringLiteral("select count(*) from mant_revision_sellos where revi_id <> "
                                    "?"),
                     {id});
    if (consulta.next() && consulta.value(0).toInt() > 0)
        return true;
    // The log search matches what firmar writes: "revisión N" as the object, and "; sello " inside
    // the after text.
    usuarios::correr(consulta,
                     QStringLiteral("select count(*) from mant_bitacora where tipo = ? and objeto "
                                    "= ? and despues containing '; sello '"),
                     {kRevisionFirmada, QStringLiteral("revisión %1").arg(id)});
    return consulta.next() && consulta.value(0).toInt() > 0;
}

// The first sealed review before `id` that no longer matches its seal, or
// whose seal is not the one the next one chained to (`anterior` for `id`);
// 0 when the chain up to `id` holds.
int roturaAntesDe(QSqlDatabase& db, int id, const QString& anterior) {
    // All earlier seals are read first and checked afterwards, because calcularSello runs its own
    // queries on the same connection.
    QSqlQuery consulta(db);
    usuarios::correr(consulta,
                     QStringLiteral("select revi_id, sello_anterior, sello from "
                                    "mant_revision_sellos where revi_id < ? order by revi_id"),
                     {id});
    struct Sellada {
        int id;
        QString anterior, sello;
    };
    QList<Sellada> cadena;
    while (consulta.next())
        cadena.append({consulta.value(0).toInt(), consulta.value(1).toString(),
                       consulta.value(2).toString()});
    // previo starts empty, so the first seal of the chain must have an empty previous seal, and
    // each later one must name the seal before it.
    QString previo;
    for (const Sellada& s : cadena) {
        if (s.anterior != previo || calcularSello(db, s.id, s.anterior) != s.sello)
            return s.id;
        previo = s.sello;
    }
    // The last seal checked must be the one that `id` chained to. For example, with seals 3 and 5,
    // and 7 chained to 5's seal, the result is 0. If row 5 is deleted, 7's previous seal no longer
    // equals 3's, so 3 is returned; with no earlier seals but a non-empty `anterior`, `id` itself
    // is returned.
    if (previo != anterior)
        return cadena.isEmpty() ? id : cadena.last().id;
    return 0;
}

// Checks run in a fixed order: the seals table exists, this review has a seal row, its seal still
// matches, then the earlier chain. The first failure decides the state, so damage to the review
// itself is reported before damage to the chain.
EstadoSello comprobarEn(QSqlDatabase& db, int id) {
    using Cual = EstadoSello::Cual;
    if (!haySellos(db))
        return estado(Cual::SinSello,
                      QStringLiteral("La revisión %1 se firmó antes de que la consola sellara sus "
                                     "revisiones: no se puede comprobar que siga como se firmó.")
                          .arg(id));
    QSqlQuery consulta(db);
    usuarios::correr(consulta,
                     QStringLiteral("select companias, sello_anterior, sello from "
                                    "mant_revision_sellos where revi_id = ?"),
                     {id});
    if (!consulta.next()) {
        // Without a seal row, a review counts as never sealed only if nothing shows that sealing
        // was in use.
        if (!sellada(db, id))
            return estado(Cual::SinSello,
                          QStringLiteral("La revisión %1 se firmó antes de que la consola sellara "
                                         "sus revisiones: no se puede comprobar que siga como se "
                                         "firmó.")
                              .arg(id));
        return estado(Cual::Alterada,
                      QStringLiteral("La revisión %1 no tiene el sello que la consola le puso al "
                                     "firmarla: se borró fuera de la consola.")
                          .arg(id));
    }
    const QStringList companias =
        consulta.value(0).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString anterior = consulta.value(1).toString();
    const QString sello = consulta.value(2).toString();
    // On a mismatch, missing company rows get the more specific Incompleta; any other difference
    // is reported as Alterada.
    if (calcularSello(db, id, anterior) != sello) {
        QStringList faltan;
        const QStringList hay = companiasDe(db, id);
        for (const QString& c : companias)
            if (!hay.contains(c))
                faltan << c;
        if (!faltan.isEmpty())
            return estado(Cual::Incompleta,
                          QStringLiteral("La revisión %1 está incompleta: faltan las filas de su "
                                         "estado de la compañía %2, que se borraron fuera de la "
                                         "consola.")
                              .arg(id)
                              .arg(faltan.join(QStringLiteral(", "))),
                          sello);
        return estado(Cual::Alterada,
                      QStringLiteral("La revisión %1 se cambió fuera de la consola después de "
                                     "firmarla (quién, cuándo, la nota o el estado que guarda): "
                                     "ya no coincide con su sello.")
                          .arg(id),
                      sello);
    }
    // The chain is checked only when the review itself matches. The walk recomputes every earlier
    // seal, so its cost grows with the number of reviews.
    if (const int rota = roturaAntesDe(db, id, anterior); rota > 0)
        return estado(Cual::Cadena,
                      QStringLiteral("La cadena de sellos está rota antes de la revisión %1: la "
                                     "revisión %2, o la que le seguía, se cambió o se borró fuera "
                                     "de la consola.")
                          .arg(id)
                          .arg(rota),
                      sello);
    return estado(Cual::Intacta, {}, sello);
}

} // namespace

EstadoSello comprobarSello(platform::Connection& general, int id) {
    EstadoSello e;
    // The seal row, the recomputation and the chain walk all read inside one transaction.
    platform::inTransaction(general, [&](QSqlDatabase& db) { e = comprobarEn(db, id); });
    return e;
}

QList<CabezaSellada> cabezasSelladas(platform::Connection& general, int id) {
    QList<CabezaSellada> lista;
    platform::inTransaction(general, [&](QSqlDatabase& db) {
        QSqlQuery consulta(db);
        // The general log's head is listed with an empty company code. Rows whose head id is null
        // had no head when signed and are skipped.
        usuarios::correr(consulta,
                         QStringLiteral("select '', cabeza_id, cabeza_hash from mant_revisiones "
                                        "where revi_id = ? union all select trim(compania), "
                                        "cabeza_id, cabeza_hash from mant_revision_companias "
                                        "where revi_id = ?"),
                         {id, id});
        while (consulta.next())
            if (!consulta.value(1).isNull())
                lista.append({consulta.value(0).toString().trimmed(),
                              consulta.value(1).toLongLong(), consulta.value(2).toString()});
    });
    return lista;
}

QString selloLegible(const QString& sello) {
    QStringList grupos;
    // Groups of 16 separated by spaces; a 64-digit seal gives four groups, which
    // comprobarSelloGuardado accepts back because it removes whitespace.
    for (qsizetype i = 0; i < sello.size(); i += 16)
        grupos << sello.mid(i, 16);
    return grupos.join(QLatin1Char(' '));
}

namespace {

// Whether the log of each head still holds its row unchanged.
QStringList cabezasCambiadas(Sesion& sesion, const QList<CabezaSellada>& cabezas) {
    QStringList cambios;
    for (const CabezaSellada& c : cabezas) {
        if (c.id == 0)
            continue;
        QString ahora;
        try {
            if (c.compania.isEmpty()) {
                ahora = bitacora::hashDeFila(sesion.orvilex, c.id);
            } else {
                // Each company log is read through a connection opened for that company and owned
                // here, so it is released at the end of each pass.
                const std::unique_ptr<platform::Connection> conexion =
                    sesion.conexionCompania(c.compania);
                ahora = bitacora::hashDeFila(*conexion, c.id);
            }
        } catch (const platform::DbError& error) {
            // A read error is reported as one of the changes and does not stop the check of the
            // other heads.
            cambios << QStringLiteral("no se pudo leer la bitácora de %1 (%2)")
                           .arg(nombreBase(c.compania), usuarios::motivo(error));
            continue;
        }
        // An empty hash means the row is gone; a different hash means it was rewritten.
        if (ahora.isEmpty())
            cambios << QStringLiteral("la bitácora de %1 ya no tiene su fila %2, la última al "
                                      "firmar: se borraron filas")
                           .arg(nombreBase(c.compania))
                           .arg(c.id);
        else if (ahora != c.hash)
            cambios << QStringLiteral("la fila %2 de la bitácora de %1 ya no es la que se firmó: "
                                      "la bitácora se reescribió")
                           .arg(nombreBase(c.compania))
                           .arg(c.id);
    }
    return cambios;
}

} // namespace

QString comprobarSelloGuardado(Sesion& sesion, const QString& tecleado) {
    // Accepts the seal in any case and with any whitespace, such as selloLegible's groups, but
    // only as exactly 64 hex digits.
    QString sello = tecleado.toLower();
    sello.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex.match(sello).hasMatch())
        return QStringLiteral("El sello escrito no es válido: son 64 cifras hexadecimales (0-9, "
                              "a-f), con o sin espacios.");
    int id = 0;
    bool tabla = false;
    platform::inTransaction(sesion.orvilex, [&](QSqlDatabase& db) {
        tabla = haySellos(db);
        // This return only leaves the lambda; tabla stays false, and the message below is chosen
        // after the transaction.
        if (!tabla)
            return;
        QSqlQuery consulta(db);
        usuarios::correr(consulta,
                         QStringLiteral("select revi_id from mant_revision_sellos where sello = ?"),
                         {sello});
        if (consulta.next())
            id = consulta.value(0).toInt();
    });
    if (!tabla)
        return QStringLiteral("Esta base no guarda sellos de revisiones: ninguna revisión se "
                              "firmó aquí con sello.");
    if (id == 0)
        return QStringLiteral("Ninguna revisión de esta base tiene el sello %1: la revisión que lo "
                              "tenía se borró, o se reescribió con un sello nuevo, después de "
                              "firmarla.")
            .arg(selloLegible(sello));
    // comprobarSello runs in a transaction of its own, separate from the search above.
    const EstadoSello estadoRevision = comprobarSello(sesion.orvilex, id);
    if (!estadoRevision.intacta())
        return QStringLiteral("El sello es el de la revisión %1, pero la base ya no coincide con "
                              "él. %2")
            .arg(id)
            .arg(estadoRevision.texto);
    const QList<CabezaSellada> cabezas = cabezasSelladas(sesion.orvilex, id);
    const QStringList cambios = cabezasCambiadas(sesion, cabezas);
    if (!cambios.isEmpty())
        return QStringLiteral("El sello es el de la revisión %1, que sigue como se firmó, pero %2.")
            .arg(id)
            .arg(cambios.join(QStringLiteral("; ")));
    // Only heads with a row id are listed, as "<base> hasta la fila N", in the order
    // cabezasSelladas returned them.
    QStringList hasta;
    for (const CabezaSellada& c : cabezas)
        if (c.id > 0)
            hasta << QStringLiteral("%1 hasta la fila %2").arg(nombreBase(c.compania)).arg(c.id);
    return QStringLiteral("La base coincide con el sello: la revisión %1 sigue como se firmó%2. "
                          "Lo que se escribió en las bitácoras después de esas filas no lo cubre "
                          "este sello, sino el de una revisión posterior.")
        .arg(id)
        .arg(hasta.isEmpty() ? QString()
                             : QStringLiteral(" y las bitácoras conservan sus filas (%1)")
                                   .arg(hasta.join(QStringLiteral(", "))));
}

} // namespace seguridad
