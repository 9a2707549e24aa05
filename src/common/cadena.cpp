#include "common/cadena.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/transaction.h"
#include "platform/secret.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <future>
#include <limits>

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

QList<Rotura> revisar(const QList<Fila>& filas, const std::vector<char>& buenas, qint64 primero,
                      const Cabeza& cabeza) {
    QList<Rotura> roturas;
    qint64 esperada = primero;
    const Fila* anterior = nullptr;
    for (const Fila& f : filas) {
        if (f.id > esperada)
            roturas.append({esperada, faltan(esperada, f.id - 1)});
        if (!buenas[size_t(&f - filas.constData())])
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

// The client fetches rows in batches sized by the widths the statement
// declares, and with the table's own (4,000 characters before and after)
// each row takes a large room and the fetch is slow. So before and after
// come declared at most kCorto characters long, and the rows where either
// is longer are read again with both whole: most rows are short, and the
// server passes over the rows once instead of once to measure them and
// once more to read them.
constexpr int kCorto = 250;
constexpr qint64 kSinFin = std::numeric_limits<qint64>::max();

// Rows read in order of number and, for each, whether its hash is that of
// its content: checked as each row is read, while its texts are at hand.
struct Tramo {
    QList<Fila> filas;
    std::vector<char> buenas;

    void anadir(Tramo&& otro) {
        filas.append(std::move(otro.filas));
        buenas.insert(buenas.end(), otro.buenas.cbegin(), otro.buenas.cend());
    }
};

// The before and after of the rows `largas` of the rows read (their places,
// in order of number), whole, and their hashes checked again.
void completarLargas(platform::Connection& conexion, Tramo& tramo, const QList<qsizetype>& largas) {
    QList<Fila>& filas = tramo.filas;
    DataSet datos(QStringLiteral("CBitacoraLargas"), &conexion);
    datos.setCommandText(QStringLiteral("select bita_id, antes, despues from mant_bitacora "
                                        "where bita_id between ? and ? and "
                                        "(char_length(antes) > %1 or char_length(despues) > %1) "
                                        "order by bita_id")
                             .arg(kCorto),
                         {filas[largas.first()].id, filas[largas.last()].id});
    datos.open();
    qsizetype i = 0;
    for (int r = 0; r < datos.rowCount(); ++r) {
        const qint64 id = datos.valueAt(r, 0).toLongLong();
        while (i < largas.size() && filas[largas[i]].id < id)
            ++i;
        if (i == largas.size())
            break;
        Fila& f = filas[largas[i]];
        if (f.id != id)
            continue;
        f.antes = datos.textAt(r, 1);
        f.despues = datos.textAt(r, 2);
        tramo.buenas[size_t(largas[i])] = huellaBuena(f);
    }
}

// The rows numbered `desde` to `hasta`, as stored, in one pass of the
// server over them (and one more over the long ones, when there are any).
Tramo filasEntre(platform::Connection& conexion, qint64 desde, qint64 hasta) {
    DataSet datos(QStringLiteral("CBitacora"), &conexion);
    // The time and the hashes are ASCII: sent as they are stored, without
    // the conversion to the attachment's character set.
    datos.setCommandText(
        QStringLiteral("select bita_id, cast(fecha as varchar(24) character set none), usuario, "
                       "estacion, compania, tipo, afectado, objeto, "
                       "iif(char_length(antes) <= %1, cast(antes as varchar(%1)), null), "
                       "iif(char_length(despues) <= %1, cast(despues as varchar(%1)), null), "
                       "iif(char_length(antes) > %1 or char_length(despues) > %1, 1, 0), "
                       "cast(hash_anterior as varchar(64) character set none), "
                       "cast(hash as varchar(64) character set none) "
                       "from mant_bitacora where bita_id between ? and ? order by bita_id")
            .arg(kCorto),
        {desde, hasta});
    datos.open();
    Tramo tramo;
    QList<qsizetype> largas;
    tramo.filas.reserve(datos.rowCount());
    tramo.buenas.reserve(size_t(datos.rowCount()));
    for (int r = 0; r < datos.rowCount(); ++r) {
        if (datos.valueAt(r, 10).toInt() == 1)
            largas.append(tramo.filas.size());
        tramo.filas.append({datos.valueAt(r, 0).toLongLong(), datos.textAt(r, 1),
                            datos.textAt(r, 2), datos.textAt(r, 3), datos.textAt(r, 4),
                            datos.textAt(r, 5), datos.textAt(r, 6), datos.textAt(r, 7),
                            datos.textAt(r, 8), datos.textAt(r, 9), datos.textAt(r, 11),
                            datos.textAt(r, 12)});
        tramo.buenas.push_back(huellaBuena(tramo.filas.last()));
    }
    if (!largas.isEmpty())
        completarLargas(conexion, tramo, largas);
    return tramo;
}

// The rows numbered `desde` to `hasta`, read on an attachment of its own
// (in the thread that calls it) to the same database as `settings`.
Tramo filasAparte(const platform::Connection::Settings& settings, qint64 desde, qint64 hasta) {
    static std::atomic<int> numero{0};
    platform::Connection otra(QStringLiteral("CBitacoraAparte%1").arg(++numero));
    otra.setTarget(settings.database, settings.user, settings.password);
    Tramo tramo;
    platform::inTransaction(otra, [&](QSqlDatabase&) { tramo = filasEntre(otra, desde, hasta); });
    return tramo;
}

// The rows from `primero` on. A large log is read in two halves at once,
// the later one, up to the head, on an attachment of its own: the server's
// work, the fetching and the decoding go on both cores. The rows up to the
// head were committed before this transaction began and the console only
// adds rows, so the other attachment reads the same ones; rows past the
// head (added by hand) are read here, where the head was.
Tramo filasDesde(platform::Connection& conexion, qint64 primero, const Cabeza& cabeza) {
    constexpr qint64 kParaPartir = 20000;
    if (cabeza.id - primero < kParaPartir)
        return filasEntre(conexion, primero, kSinFin);
    const qint64 mitad = primero + (cabeza.id - primero) / 2;
    platform::Connection::Settings settings = conexion.settings();
    auto despues = std::async(std::launch::async, [&settings, mitad, &cabeza] {
        return filasAparte(settings, mitad + 1, cabeza.id);
    });
    // The password goes once the other attachment is done with it.
    const auto borrarClave = qScopeGuard([&] {
        if (despues.valid())
            despues.wait();
        platform::wipe(settings.password);
    });
    Tramo tramo = filasEntre(conexion, primero, mitad);
    Tramo trasLaCabeza = filasEntre(conexion, cabeza.id + 1, kSinFin);
    try {
        tramo.anadir(despues.get());
    } catch (const platform::DbError&) {
        // The other attachment could not be made or was lost (a limit of
        // attachments, a user allowed one): the rest is read here.
        tramo.anadir(filasEntre(conexion, mitad + 1, cabeza.id));
    }
    tramo.anadir(std::move(trasLaCabeza));
    return tramo;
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
    Tramo tramo;
    platform::inTransaction(conexion, [&](QSqlDatabase& db) {
        lectura.cabeza = leerCabeza(db);
        if (!lectura.cabeza.hay)
            return;
        lectura.primero = desde(db, lectura.cabeza);
        tramo = filasDesde(conexion, lectura.primero, lectura.cabeza);
    });
    lectura.roturas = revisar(tramo.filas, tramo.buenas, lectura.primero, lectura.cabeza);
    lectura.filas = std::move(tramo.filas);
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
