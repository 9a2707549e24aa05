#include "common/cadena.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/transaction.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

using platform::DataSet;

namespace bitacora {

namespace {

QString faltan(qint64 desde, qint64 hasta) {
    return desde == hasta
               ? QStringLiteral("falta la fila %1: se borró fuera de la consola").arg(desde)
               : QStringLiteral("faltan las filas %1 a %2: se borraron fuera de la consola")
                     .arg(desde)
                     .arg(hasta);
}

} // namespace

QList<Rotura> revisar(const QList<Fila>& filas, qint64 primero, const Cabeza& cabeza) {
    QList<Rotura> roturas;
    qint64 esperada = primero;
    const Fila* anterior = nullptr;
    for (const Fila& f : filas) {
        if (f.id > esperada)
            roturas.append({esperada, faltan(esperada, f.id - 1)});
        if (huella(f) != f.hash)
            roturas.append({f.id, QStringLiteral("la fila %1 se modificó fuera de la consola: su "
                                                 "huella no corresponde a su contenido")
                                      .arg(f.id)});
        // A row's link is checked against the row before it when that row
        // was read; the first row of all links to nothing.
        const bool seguida = anterior && anterior->id == f.id - 1;
        if ((seguida && f.hashAnterior != anterior->hash) ||
            (!anterior && f.id == 1 && !f.hashAnterior.isEmpty()))
            roturas.append(
                {f.id, QStringLiteral("la fila %1 no sigue a la anterior: la huella que guarda de "
                                      "ella no es la suya")
                           .arg(f.id)});
        esperada = f.id + 1;
        anterior = &f;
    }
    if (!cabeza.hay)
        return roturas;
    if (cabeza.id >= esperada)
        roturas.append({esperada, faltan(esperada, cabeza.id)});
    else if (anterior && (anterior->id != cabeza.id || anterior->hash != cabeza.hash))
        roturas.append(
            {anterior->id, QStringLiteral("la última fila (%1) no es la que guarda la cabeza de la "
                                          "cadena (fila %2): se cambió fuera de la consola")
                               .arg(anterior->id)
                               .arg(cabeza.id)});
    return roturas;
}

namespace {

// The widest value of each text column among the rows from `primero` on,
// in characters, and the last row's number. The client fetches rows in
// batches sized by the widths the statement declares: with the table's
// widths (4,000 characters before and after) a batch holds a handful of
// rows and reading a large log is a round trip every few rows. Declared as
// wide as what is stored, a batch holds many more.
struct Anchos {
    qint64 ultimo = 0;
    QList<int> anchos; // of kTextos, in order
};
const QStringList kTextos{QStringLiteral("usuario"),  QStringLiteral("estacion"),
                          QStringLiteral("compania"), QStringLiteral("tipo"),
                          QStringLiteral("afectado"), QStringLiteral("objeto"),
                          QStringLiteral("antes"),    QStringLiteral("despues")};

Anchos anchosDesde(QSqlDatabase& db, qint64 primero) {
    QStringList maximos{QStringLiteral("max(bita_id)")};
    for (const QString& c : kTextos)
        maximos << QStringLiteral("max(char_length(%1))").arg(c);
    QSqlQuery consulta(db);
    consulta.setForwardOnly(true);
    consulta.prepare(QStringLiteral("select %1 from mant_bitacora where bita_id >= ?")
                         .arg(maximos.join(QStringLiteral(", "))));
    consulta.addBindValue(primero);
    if (!consulta.exec())
        throw platform::DbError(platform::DbError::Kind::Statement,
                                platform::errorText(consulta.lastError()));
    Anchos a;
    if (!consulta.next() || consulta.value(0).isNull())
        return a;
    a.ultimo = consulta.value(0).toLongLong();
    for (qsizetype i = 0; i < kTextos.size(); ++i)
        a.anchos << std::max(1, consulta.value(int(i) + 1).toInt());
    return a;
}

// The rows from `primero` on, as stored.
QList<Fila> filasDesde(platform::Connection& conexion, QSqlDatabase& db, qint64 primero) {
    const Anchos a = anchosDesde(db, primero);
    if (a.ultimo < primero)
        return {};
    QStringList textos;
    for (qsizetype i = 0; i < kTextos.size(); ++i)
        textos << QStringLiteral("cast(%1 as varchar(%2))").arg(kTextos[i]).arg(a.anchos[i]);
    DataSet datos(QStringLiteral("CBitacora"), &conexion);
    datos.setCommandText(
        QStringLiteral("select bita_id, cast(fecha as varchar(24) character set ascii), %1, "
                       "hash_anterior, hash from mant_bitacora where bita_id between ? and ? "
                       "order by bita_id")
            .arg(textos.join(QStringLiteral(", "))),
        {primero, a.ultimo});
    datos.open();
    QList<Fila> filas;
    filas.reserve(datos.rowCount());
    for (int r = 0; r < datos.rowCount(); ++r)
        filas.append({datos.valueAt(r, 0).toLongLong(), datos.textAt(r, 1), datos.textAt(r, 2),
                      datos.textAt(r, 3), datos.textAt(r, 4), datos.textAt(r, 5),
                      datos.textAt(r, 6), datos.textAt(r, 7), datos.textAt(r, 8),
                      datos.textAt(r, 9), datos.textAt(r, 10), datos.textAt(r, 11)});
    return filas;
}

qint64 primeraDelDia(QSqlDatabase& db, const QDate& desde) {
    QSqlQuery consulta(db);
    consulta.prepare(
        QStringLiteral("select min(bita_id) from mant_bitacora where fecha >= cast(? as date)"));
    consulta.addBindValue(desde.toString(Qt::ISODate));
    if (!consulta.exec() || !consulta.next() || consulta.value(0).isNull())
        return 0;
    return consulta.value(0).toLongLong();
}

// The head and the rows read in one transaction, so that a writer that
// commits meanwhile is seen in both or in neither.
Lectura leerEn(platform::Connection& conexion,
               const std::function<qint64(QSqlDatabase&, const Cabeza&)>& desde) {
    Lectura lectura;
    platform::inTransaction(conexion, [&](QSqlDatabase& db) {
        lectura.cabeza = leerCabeza(db);
        if (!lectura.cabeza.hay)
            return;
        lectura.primero = desde(db, lectura.cabeza);
        lectura.filas = filasDesde(conexion, db, lectura.primero);
    });
    lectura.roturas = revisar(lectura.filas, lectura.primero, lectura.cabeza);
    return lectura;
}

} // namespace

Lectura leer(platform::Connection& conexion, const QDate& desde) {
    return leerEn(conexion, [&desde](QSqlDatabase& db, const Cabeza& cabeza) -> qint64 {
        if (desde.isNull())
            return 1;
        // One row before the day's first, for its link; with no row that
        // day, the last one, to check it against the head.
        const qint64 primera = primeraDelDia(db, desde);
        return std::max<qint64>(1, primera > 0 ? primera - 1 : cabeza.id);
    });
}

Lectura leerDespuesDe(platform::Connection& conexion, qint64 despuesDe) {
    return leerEn(conexion, [despuesDe](QSqlDatabase&, const Cabeza&) {
        return std::max<qint64>(1, despuesDe);
    });
}

QString hashDeFila(platform::Connection& conexion, qint64 id) {
    DataSet datos(QStringLiteral("CBitacora"), &conexion);
    datos.setCommandText(QStringLiteral("select hash from mant_bitacora where bita_id = ?"), {id});
    datos.open();
    return datos.isEmpty() ? QString() : datos.textAt(0, 0);
}

} // namespace bitacora
