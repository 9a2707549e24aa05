#include "common/cadena.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/transaction.h"

#include <QDateTime>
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

// The rows from `primero` on, as stored.
QList<Fila> filasDesde(platform::Connection& conexion, qint64 primero) {
    DataSet datos(QStringLiteral("CBitacora"), &conexion);
    datos.setCommandText(
        QStringLiteral("select bita_id, cast(fecha as varchar(24)), usuario, estacion, compania, "
                       "tipo, afectado, objeto, antes, despues, hash_anterior, hash from "
                       "mant_bitacora where bita_id >= ? order by bita_id"),
        {primero});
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
        lectura.filas = filasDesde(conexion, lectura.primero);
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
