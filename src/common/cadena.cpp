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
#include <thread>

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

// Whether each row's hash is that of its content; a large log is hashed in
// two halves at once.
std::vector<char> huellasBuenas(const QList<Fila>& filas) {
    std::vector<char> buenas(size_t(filas.size()));
    const auto tramo = [&](qsizetype desde, qsizetype hasta) {
        for (qsizetype i = desde; i < hasta; ++i)
            buenas[size_t(i)] = huella(filas[i]) == filas[i].hash;
    };
    constexpr qsizetype kParaDosHilos = 2000;
    if (filas.size() < kParaDosHilos) {
        tramo(0, filas.size());
        return buenas;
    }
    const qsizetype mitad = filas.size() / 2;
    std::thread otra(tramo, mitad, filas.size());
    tramo(0, mitad);
    otra.join();
    return buenas;
}

} // namespace

QList<Rotura> revisar(const QList<Fila>& filas, qint64 primero, const Cabeza& cabeza) {
    QList<Rotura> roturas;
    qint64 esperada = primero;
    const Fila* anterior = nullptr;
    const std::vector<char> buenas = huellasBuenas(filas);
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

// The widest value of each text column among the rows numbered `desde` to
// `hasta`, in characters, and the last row's number. The client fetches
// rows in batches sized by the widths the statement declares: with the
// table's widths (4,000 characters before and after) a batch holds a
// handful of rows and reading a large log is a round trip every few rows.
// Declared as wide as what is stored, a batch holds many more.
struct Anchos {
    qint64 ultimo = 0;
    QList<int> anchos; // of kTextos, in order
};
const QStringList kTextos{QStringLiteral("usuario"),  QStringLiteral("estacion"),
                          QStringLiteral("compania"), QStringLiteral("tipo"),
                          QStringLiteral("afectado"), QStringLiteral("objeto"),
                          QStringLiteral("antes"),    QStringLiteral("despues")};
constexpr qint64 kSinFin = std::numeric_limits<qint64>::max();

Anchos anchosEntre(QSqlDatabase& db, qint64 desde, qint64 hasta) {
    QStringList maximos{QStringLiteral("max(bita_id)")};
    for (const QString& c : kTextos)
        maximos << QStringLiteral("max(char_length(%1))").arg(c);
    QSqlQuery consulta(db);
    consulta.setForwardOnly(true);
    consulta.prepare(QStringLiteral("select %1 from mant_bitacora where bita_id between ? and ?")
                         .arg(maximos.join(QStringLiteral(", "))));
    consulta.addBindValue(desde);
    consulta.addBindValue(hasta);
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

// The rows numbered `desde` to `hasta`, as stored.
QList<Fila> filasEntre(platform::Connection& conexion, QSqlDatabase& db, qint64 desde,
                       qint64 hasta) {
    const Anchos a = anchosEntre(db, desde, hasta);
    if (a.ultimo < desde)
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
        {desde, a.ultimo});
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

// The rows from `desde` on, read on an attachment of its own (in the thread
// that calls it) to the same database as `settings`.
QList<Fila> filasAparte(const platform::Connection::Settings& settings, qint64 desde) {
    static std::atomic<int> numero{0};
    platform::Connection otra(QStringLiteral("CBitacoraAparte%1").arg(++numero));
    otra.setTarget(settings.database, settings.user, settings.password);
    QList<Fila> filas;
    platform::inTransaction(
        otra, [&](QSqlDatabase& db) { filas = filasEntre(otra, db, desde, kSinFin); });
    return filas;
}

// The rows from `primero` on. A large log is read in two halves at once,
// the later one on an attachment of its own: the server's work, the
// fetching and the decoding go on both cores. The rows up to the head were
// committed before this transaction began and the console only adds rows,
// so the other attachment reads the same ones.
QList<Fila> filasDesde(platform::Connection& conexion, QSqlDatabase& db, qint64 primero,
                       const Cabeza& cabeza) {
    constexpr qint64 kParaPartir = 20000;
    if (cabeza.id - primero < kParaPartir)
        return filasEntre(conexion, db, primero, kSinFin);
    const qint64 mitad = primero + (cabeza.id - primero) / 2;
    platform::Connection::Settings settings = conexion.settings();
    auto despues = std::async(std::launch::async,
                              [&settings, mitad] { return filasAparte(settings, mitad + 1); });
    // The password goes once the other attachment is done with it.
    const auto borrarClave = qScopeGuard([&] {
        if (despues.valid())
            despues.wait();
        platform::wipe(settings.password);
    });
    QList<Fila> filas = filasEntre(conexion, db, primero, mitad);
    try {
        filas += despues.get();
    } catch (const platform::DbError&) {
        // The other attachment could not be made or was lost (a limit of
        // attachments, a user allowed one): the rest is read here.
        filas += filasEntre(conexion, db, mitad + 1, kSinFin);
    }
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
        lectura.filas = filasDesde(conexion, db, lectura.primero, lectura.cabeza);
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
