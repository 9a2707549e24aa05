#include "common/bitacora.h"

#include "common/tablaspropias.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/statement.h"
#include "platform/data/transaction.h"
#include "session/sesion.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <array>
#include <charconv>
#include <optional>
#ifdef MANT_CON_OPENSSL
#include <openssl/sha.h>
#endif

using platform::DbError;

namespace bitacora {

Autor autorDe(const Sesion& sesion, const QString& compania) {
    return {sesion.usuario_actual, QSysInfo::machineHostName(), compania};
}

namespace {

// A field as the hash takes it: its length in UTF-16 units, a colon and its
// UTF-8 bytes; a plain ASCII text (most of them) copied as it is, without
// a conversion of its own.
void anadirLargo(QByteArray& texto, qint64 largo) {
    char numero[24];
    const auto fin = std::to_chars(numero, numero + sizeof numero - 1, largo).ptr;
    *fin = ':';
    texto.append(numero, fin + 1 - numero);
}

void anadirCampo(QByteArray& texto, const QString& valor) {
    anadirLargo(texto, valor.size());
    const char16_t* c = reinterpret_cast<const char16_t*>(valor.utf16());
    const qsizetype n = valor.size();
    qsizetype i = 0;
    while (i < n && c[i] < 0x80)
        ++i;
    if (i < n) {
        texto.append(valor.toUtf8());
        return;
    }
    const qsizetype desde = texto.size();
    texto.resize(desde + n);
    char* destino = texto.data() + desde;
    for (qsizetype k = 0; k < n; ++k)
        destino[k] = char(c[k]);
}

using Resumen = std::array<unsigned char, 32>;

// The SHA-256 of a row's content, in one buffer hashed at once: the viewer
// checks every row it reads.
Resumen resumenDe(const Fila& fila) {
    QByteArray texto;
    texto.reserve(256 + 3 * (fila.antes.size() + fila.despues.size() + fila.objeto.size()));
    const auto campo = [&texto](const QString& valor) { anadirCampo(texto, valor); };
    // The row's number as its decimal text.
    char id[24];
    const qsizetype digitos = std::to_chars(id, id + sizeof id, fila.id).ptr - id;
    anadirLargo(texto, digitos);
    texto.append(id, digitos);
    for (const QString* valor :
         {&fila.fecha, &fila.usuario, &fila.estacion, &fila.compania, &fila.tipo, &fila.afectado,
          &fila.objeto, &fila.antes, &fila.despues, &fila.hashAnterior})
        campo(*valor);
    Resumen resumen;
#ifdef MANT_CON_OPENSSL
    // The system's library hashes five times as fast as Qt's own code.
    SHA256(reinterpret_cast<const unsigned char*>(texto.constData()), size_t(texto.size()),
           resumen.data());
#else
    const QByteArray calculado = QCryptographicHash::hash(texto, QCryptographicHash::Sha256);
    std::copy(calculado.cbegin(), calculado.cend(), resumen.begin());
#endif
    return resumen;
}

constexpr char kHex[] = "0123456789abcdef";

} // namespace

QString huella(const Fila& fila) {
    const Resumen resumen = resumenDe(fila);
    QString texto(2 * qsizetype(resumen.size()), Qt::Uninitialized);
    QChar* c = texto.data();
    for (unsigned char b : resumen) {
        *c++ = QLatin1Char(kHex[b >> 4]);
        *c++ = QLatin1Char(kHex[b & 15]);
    }
    return texto;
}

bool huellaBuena(const Fila& fila) {
    const Resumen resumen = resumenDe(fila);
    if (fila.hash.size() != 2 * qsizetype(resumen.size()))
        return false;
    const QChar* c = fila.hash.constData();
    for (unsigned char b : resumen) {
        if (c[0] != QLatin1Char(kHex[b >> 4]) || c[1] != QLatin1Char(kHex[b & 15]))
            return false;
        c += 2;
    }
    return true;
}

namespace {

// The columns' sizes in characters: a longer value is cut (with an
// ellipsis) before it is hashed, so that the hash is of what is stored.
QString cabe(const QString& texto, int maximo) {
    if (texto.size() <= maximo)
        return texto;
    qsizetype corte = maximo - 1;
    if (corte > 0 && texto[corte - 1].isHighSurrogate())
        --corte;
    return texto.left(corte) + QChar(0x2026);
}

void correr(QSqlQuery& consulta, const QString& sql, const QVariantList& valores) {
    if (!platform::execWith(consulta, sql, valores))
        throw DbError(DbError::Kind::Statement, platform::errorText(consulta.lastError()));
}

// Firebird's words for a row another transaction changed and committed
// since this one began (the chain's head), or for a head row two first
// writers both inserted.
bool perdida(const QString& texto) {
    return texto.contains(QLatin1String("update conflicts with concurrent update")) ||
           texto.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY constraint"));
}

bool hayTablas(QSqlQuery& consulta) {
    correr(consulta,
           QStringLiteral("select count(*) from rdb$relations where rdb$relation_name in (?, ?)"),
           {kTabla, kCabeza});
    return consulta.next() && consulta.value(0).toInt() == 2;
}

// The databases seen with the log's tables, by server and path: a save
// does not ask the server again each time. A database without them is
// asked each time, so that a log made meanwhile (by another console too)
// is written at once; tables dropped since are noticed when the head is
// taken (bajaTablas).
QMutex candado;
QSet<QString> conTablas;

QString claveDe(const QSqlDatabase& db) {
    return db.hostName() + QLatin1Char('/') + QString::number(db.port()) + QLatin1Char(':') +
           db.databaseName();
}

// Firebird's words for a table that is not there (dropped by hand).
bool sinTabla(const QString& texto) {
    return texto.contains(QLatin1String("Table unknown"), Qt::CaseInsensitive);
}

// The log's tables are granted to nobody: only their owner and the server's
// administrators write them. Anyone else's change is refused whole, with
// what to do, rather than kept without its row.

QString textoSinPermiso(const QSqlDatabase& db) {
    const QString usuario = db.userName().toUpper();
    return QStringLiteral(
               "El cambio no se guardó: la bitácora de cambios de esta base (MANT_BITACORA) solo "
               "la escriben su dueño y los administradores del servidor, y %1 no es ninguno de "
               "ellos. Entre como uno de ellos, o pídale a uno que ejecute en esta base: GRANT "
               "INSERT ON MANT_BITACORA TO %1; GRANT SELECT, INSERT, UPDATE ON "
               "MANT_BITACORA_CABEZA TO %1; y entre de nuevo.")
        .arg(usuario);
}

// The head of the chain, taken with a lock until the transaction ends, and
// the server's time as text. A log without a head row yet gets one.
struct Comienzo {
    Cabeza cabeza;
    QString ahora;
};
const QString kInsertar =
    QStringLiteral("insert into mant_bitacora (bita_id, fecha, usuario, estacion, compania, tipo, "
                   "afectado, objeto, antes, despues, hash_anterior, hash) values (?, cast(? as "
                   "timestamp), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertarYMover = QStringLiteral(
    "execute block (i bigint = ?, f varchar(24) = ?, u varchar(31) character set utf8 = ?, "
    "e varchar(100) character set utf8 = ?, c varchar(3) character set utf8 = ?, "
    "t varchar(30) character set utf8 = ?, a varchar(31) character set utf8 = ?, "
    "o varchar(200) character set utf8 = ?, x varchar(4000) character set utf8 = ?, "
    "y varchar(4000) character set utf8 = ?, p varchar(64) character set ascii = ?, "
    "h varchar(64) character set ascii = ?) as begin "
    "insert into mant_bitacora (bita_id, fecha, usuario, estacion, compania, tipo, afectado, "
    "objeto, antes, despues, hash_anterior, hash) values (:i, cast(:f as timestamp), :u, :e, "
    ":c, :t, :a, :o, :x, :y, :p, :h); "
    "update mant_bitacora_cabeza set ultimo_id = :i, hash = :h where unica = 1; end");

// None when the tables are no longer there.
std::optional<Comienzo> tomarCabeza(QSqlQuery& consulta) {
    static const QString sql =
        QStringLiteral("select ultimo_id, hash, cast(current_timestamp as varchar(24)) from "
                       "mant_bitacora_cabeza where unica = 1 with lock");
    for (int vez = 0; vez < 2; ++vez) {
        if (!platform::execWith(consulta, sql, {})) {
            const QString texto = platform::errorText(consulta.lastError());
            if (sinTabla(texto))
                return std::nullopt;
            throw DbError(perdida(texto) ? DbError::Kind::Conflict : DbError::Kind::Statement,
                          texto);
        }
        if (consulta.next())
            return Comienzo{{true, consulta.value(0).toLongLong(), consulta.value(1).toString()},
                            consulta.value(2).toString()};
        // The lock is taken as the row is fetched: a fetch that failed (the
        // row changed by another writer since this transaction began) is no
        // missing head row.
        if (consulta.lastError().isValid()) {
            const QString texto = platform::errorText(consulta.lastError());
            throw DbError(perdida(texto) ? DbError::Kind::Conflict : DbError::Kind::Statement,
                          texto);
        }
        if (!platform::execWith(consulta,
                                QStringLiteral("insert into mant_bitacora_cabeza (unica, "
                                               "ultimo_id, hash) values (1, 0, '')"),
                                {})) {
            const QString texto = platform::errorText(consulta.lastError());
            throw DbError(perdida(texto) ? DbError::Kind::Conflict : DbError::Kind::Statement,
                          texto);
        }
    }
    throw DbError(DbError::Kind::Statement, QStringLiteral("the change log has no head row"));
}

} // namespace

void anotar(QSqlDatabase& db, const Autor& autor, const QList<Entrada>& entradas) {
    if (entradas.isEmpty())
        return;
    if (!activa(db))
        return;
    QSqlQuery consulta(db);
    std::optional<Comienzo> tomado;
    try {
        tomado = tomarCabeza(consulta);
    } catch (const DbError& error) {
        throw comun::sinPermiso(error.text())
            ? DbError(DbError::Kind::Statement, textoSinPermiso(db))
            : error;
    }
    if (!tomado) {
        // Dropped since they were seen: the database keeps no log now.
        const QMutexLocker cerrado(&candado);
        conTablas.remove(claveDe(db));
        return;
    }
    const Comienzo& comienzo = *tomado;
    Fila fila;
    fila.id = comienzo.cabeza.id;
    fila.hash = comienzo.cabeza.hash;
    for (const Entrada& e : entradas) {
        fila.hashAnterior = fila.hash;
        ++fila.id;
        fila.fecha = comienzo.ahora;
        fila.usuario = cabe(autor.usuario, 31);
        fila.estacion = cabe(autor.estacion, 100);
        fila.compania = cabe(e.compania.isEmpty() ? autor.compania : e.compania, 3);
        fila.tipo = cabe(e.tipo, 30);
        fila.afectado = cabe(e.afectado, 31);
        fila.objeto = cabe(e.objeto, 200);
        fila.antes = cabe(e.antes, 4000);
        fila.despues = cabe(e.despues, 4000);
        fila.hash = huella(fila);
        const QVariantList valores{fila.id,       fila.fecha,   fila.usuario,      fila.estacion,
                                   fila.compania, fila.tipo,    fila.afectado,     fila.objeto,
                                   fila.antes,    fila.despues, fila.hashAnterior, fila.hash};
        // The last row moves the head in the same statement: a save with
        // one row of the log costs one round trip more, not two.
        correr(consulta, &e == &entradas.last() ? kInsertarYMover : kInsertar, valores);
    }
}

void anotarAparte(platform::Connection& conexion, const Autor& autor,
                  const QList<Entrada>& entradas) {
    platform::inTransaction(conexion, [&](QSqlDatabase& db) { anotar(db, autor, entradas); });
}

void probarAparte(platform::Connection& conexion, const Autor& autor) {
    // Thrown past the row written to roll the transaction back.
    struct Ensayado {};
    try {
        platform::inTransaction(conexion, [&](QSqlDatabase& db) {
            anotar(db, autor, {{QStringLiteral("Prueba"), {}, {}, {}, {}, {}}});
            throw Ensayado{};
        });
    } catch (const Ensayado&) {
    }
}

void anotarAlAplicar(platform::DataSet& datos, const Autor& autor, Describir describir) {
    datos.beforeCommit =
        [autor, describir = std::move(describir)](QSqlDatabase& db, const platform::DataSet& d,
                                                  const QList<platform::RowChange>& cambios) {
            anotar(db, autor, describir(d, cambios));
        };
}

QList<int> camposCambiados(const platform::RowChange& cambio) {
    QList<int> campos;
    for (qsizetype f = 0; f < cambio.after.size(); ++f) {
        const QVariant antes = cambio.before.value(f);
        const QVariant despues = cambio.after[f];
        if (antes != despues || antes.isNull() != despues.isNull())
            campos.append(int(f));
    }
    return campos;
}

bool esClave(const QString& nombre) {
    const QString n = nombre.toUpper();
    for (const char* palabra : {"CLAVE", "PASS", "CONTRASE", "PWD", "SECRET"})
        if (n.contains(QLatin1String(palabra)))
            return true;
    return false;
}

QString valorOculto(const QVariant& valor, bool nuevo) {
    if (valor.isNull() || valor.toString().isEmpty())
        return {};
    return nuevo ? QStringLiteral("(cambiada)") : QStringLiteral("(oculta)");
}

bool activa(QSqlDatabase& db) {
    const QString clave = claveDe(db);
    {
        const QMutexLocker cerrado(&candado);
        if (conTablas.contains(clave))
            return true;
    }
    QSqlQuery consulta(db);
    if (!hayTablas(consulta))
        return false;
    const QMutexLocker cerrado(&candado);
    conTablas.insert(clave);
    return true;
}

Cabeza leerCabeza(QSqlDatabase& db) {
    QSqlQuery consulta(db);
    if (!hayTablas(consulta))
        return {};
    correr(consulta,
           QStringLiteral("select ultimo_id, hash from mant_bitacora_cabeza where unica = 1"), {});
    if (!consulta.next())
        return {true, 0, {}};
    return {true, consulta.value(0).toLongLong(), consulta.value(1).toString()};
}

Cabeza leerCabeza(platform::Connection& conexion) {
    // In a transaction of its own: an attachment lost since the last use
    // (the server restarted) is made again before the read.
    Cabeza cabeza;
    platform::inTransaction(conexion, [&](QSqlDatabase& db) { cabeza = leerCabeza(db); });
    return cabeza;
}

} // namespace bitacora
