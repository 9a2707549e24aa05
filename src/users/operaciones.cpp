#include "users/operaciones.h"

#include "platform/ansi.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/fieldcodec.h"
#include "platform/data/transaction.h"
#include "session/sesion.h"
#include "users/registro.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

using platform::Connection;
using platform::DataSet;
using platform::DbError;

namespace usuarios {

// ---------------------------------------------------------------- access rights

void correr(QSqlQuery& consulta, const QString& sql, const QVariantList& valores) {
    bool ok = consulta.prepare(sql);
    for (int i = 0; ok && i < valores.size(); ++i)
        consulta.bindValue(i, valores[i]);
    if (!ok || !consulta.exec())
        throw DbError(DbError::Kind::Statement, platform::errorText(consulta.lastError()));
}

namespace {

// All the rights go in one statement: the rows travel packed in one bound
// parameter, 24 bytes each (module name padded to 20, option number in 3
// digits, S or N), and the block inserts them one by one on the server.
// One prepare and one round trip, whatever the size of the tree: a whole
// tree of 727 options is written in about 10 ms this way, against about
// 110 ms for one prepared INSERT executed per row (a round trip each),
// measured on the loopback server (bench_derechos).
constexpr int kAnchoModulo = 20;
constexpr int kAnchoOpcion = 3;

QByteArray empaquetar(const QList<Derecho>& derechos) {
    QByteArray datos;
    datos.reserve(derechos.size() * (kAnchoModulo + kAnchoOpcion + 1));
    for (const Derecho& d : derechos) {
        const QByteArray modulo = platform::toAnsi(d.modulo);
        if (modulo.size() > kAnchoModulo || d.opcion < 0 || d.opcion > 999)
            throw DbError(
                DbError::Kind::Client,
                QStringLiteral("Opción fuera del catálogo: %1 %2").arg(d.modulo).arg(d.opcion));
        datos += modulo.leftJustified(kAnchoModulo, ' ') +
                 QByteArray::number(d.opcion).rightJustified(kAnchoOpcion, '0') +
                 (d.concedido ? 'S' : 'N');
    }
    return datos;
}

// Runs `porFila` on the server once for each packed right, with :U the
// user's code, :M the module, :O the option's number and :S its grant.
void porCadaDerecho(QSqlDatabase& db, const QString& usuario, const QByteArray& paquete,
                    const QString& porFila) {
    QSqlQuery consulta(db);
    const QString sql =
        QStringLiteral(
            "EXECUTE BLOCK (U VARCHAR(8) = ?, D VARCHAR(32000) CHARACTER SET OCTETS = ?) AS\n"
            "DECLARE I INTEGER = 1;\n"
            "DECLARE N INTEGER;\n"
            "DECLARE M VARCHAR(20) CHARACTER SET WIN1252;\n"
            "DECLARE O INTEGER;\n"
            "DECLARE S CHAR(1) CHARACTER SET WIN1252;\n"
            "BEGIN\n"
            "  N = OCTET_LENGTH(D);\n"
            "  WHILE (I < N) DO BEGIN\n"
            "    M = TRIM(CAST(SUBSTRING(:D FROM :I FOR 20) AS VARCHAR(20) CHARACTER SET "
            "WIN1252));\n"
            "    O = CAST(CAST(SUBSTRING(:D FROM :I + 20 FOR 3) AS VARCHAR(3)) AS INTEGER);\n"
            "    S = CAST(SUBSTRING(:D FROM :I + 23 FOR 1) AS CHAR(1) CHARACTER SET WIN1252);\n"
            "    %1;\n"
            "    I = I + 24;\n"
            "  END\n"
            "END")
            .arg(porFila);
    if (!consulta.prepare(sql))
        throw DbError(DbError::Kind::Statement, platform::errorText(consulta.lastError()));
    consulta.bindValue(0, usuario);
    consulta.bindValue(1, paquete);
    if (!consulta.exec())
        throw DbError(DbError::Kind::Statement, platform::errorText(consulta.lastError()));
}

void insertarDerechos(QSqlDatabase& db, const QString& usuario, const QByteArray& paquete) {
    porCadaDerecho(db, usuario, paquete,
                   QStringLiteral("INSERT INTO ACCESO_USUARIO (USER_COD, ACUS_MODULO, ACUS_OPCION, "
                                  "ACUS_SI) VALUES (:U, :M, :O, :S)"));
}

// Every right of the user deleted and `derechos` inserted: the save where
// nothing says which rows change.
void reemplazarDerechos(QSqlDatabase& db, const QString& usuario, const QList<Derecho>& derechos) {
    QSqlQuery consulta(db);
    correr(consulta, QStringLiteral("delete from acceso_usuario where user_cod = ?"), {usuario});
    insertarDerechos(db, usuario, empaquetar(derechos));
}

// What a save changes of the stored rows when they hold the new ones'
// options as written, each as many times: the options whose rows all get
// one grant (an UPDATE by code, module and number each) and those stored
// more than once whose rows are to hold different grants (their rows
// deleted and inserted again). The rows left are those a delete and insert
// of every right would leave, in whatever order the server keeps them.
struct EnSuSitio {
    QList<Derecho> cambiadas;
    QList<Derecho> mezcladas; // every new row of each such option
};

std::optional<EnSuSitio> cambiosEnSuSitio(const QList<registro::DerechoGuardado>& filas,
                                          const QString& usuario, const QList<Derecho>& derechos) {
    using Clave = QPair<QString, int>;
    QHash<Clave, QStringList> nuevas, viejas;
    for (const Derecho& d : derechos)
        nuevas[{d.modulo, d.opcion}] << (d.concedido ? QStringLiteral("S") : QStringLiteral("N"));
    for (const registro::DerechoGuardado& f : filas) {
        if (f.codigo != usuario)
            return std::nullopt;
        // A null grant is told from any text; the blanks that pad the CHAR
        // are not part of it.
        viejas[{f.modulo, f.opcion}]
            << (f.si.isNull()
                    ? QStringLiteral("<null>")
                    : QLatin1Char('=') + platform::withoutTrailingBlanks(f.si.toString()));
    }
    if (viejas.size() != nuevas.size())
        return std::nullopt;
    EnSuSitio cambios;
    for (auto it = nuevas.cbegin(); it != nuevas.cend(); ++it) {
        const auto vieja = viejas.find(it.key());
        if (vieja == viejas.end() || vieja->size() != it->size())
            return std::nullopt;
        QStringList esperadas;
        for (const QString& si : *it)
            esperadas << QLatin1Char('=') + si;
        esperadas.sort();
        vieja->sort();
        if (*vieja == esperadas)
            continue;
        const auto derecho = [&it](const QString& si) {
            return Derecho{it.key().first, it.key().second, si == QLatin1String("S")};
        };
        if (it->count(it->first()) == it->size())
            cambios.cambiadas << derecho(it->first());
        else
            for (const QString& si : *it)
                cambios.mezcladas << derecho(si);
    }
    return cambios;
}

// Writes `derechos` as the user's rights, the stored `filas` being there.
void reescribirDerechos(QSqlDatabase& db, const QString& usuario,
                        const QList<registro::DerechoGuardado>& filas,
                        const QList<Derecho>& derechos) {
    static const QString delaOpcion =
        QStringLiteral("USER_COD = :U AND ACUS_MODULO = :M AND ACUS_OPCION = :O");
    if (const auto cambios = cambiosEnSuSitio(filas, usuario, derechos)) {
        if (!cambios->cambiadas.isEmpty())
            porCadaDerecho(db, usuario, empaquetar(cambios->cambiadas),
                           QStringLiteral("UPDATE ACCESO_USUARIO SET ACUS_SI = :S WHERE ") +
                               delaOpcion);
        if (!cambios->mezcladas.isEmpty()) {
            // A delete per row of the option: the first deletes them all.
            porCadaDerecho(db, usuario, empaquetar(cambios->mezcladas),
                           QStringLiteral("DELETE FROM ACCESO_USUARIO WHERE ") + delaOpcion);
            insertarDerechos(db, usuario, empaquetar(cambios->mezcladas));
        }
        return;
    }
    reemplazarDerechos(db, usuario, derechos);
}

// `derechos` with the entries of each option of `sinCambio` holding what
// its stored rows hold, row for row, where they are as many and each says
// "S" or "N": rewriting them then changes nothing.
QList<Derecho> conservando(const QList<registro::DerechoGuardado>& filas, QList<Derecho> derechos,
                           const QSet<QPair<QString, int>>& sinCambio) {
    if (sinCambio.isEmpty())
        return derechos;
    QHash<QPair<QString, int>, QList<bool>> guardadas;
    QSet<QPair<QString, int>> dudosas;
    for (const registro::DerechoGuardado& f : filas) {
        const QPair<QString, int> clave{f.modulo, f.opcion};
        const QString si = f.si.isNull() ? QString() : f.si.toString().trimmed();
        if (si != QLatin1String("S") && si != QLatin1String("N"))
            dudosas.insert(clave);
        guardadas[clave] << (si == QLatin1String("S"));
    }
    QHash<QPair<QString, int>, QList<int>> entradas;
    for (qsizetype i = 0; i < derechos.size(); ++i)
        entradas[{derechos[i].modulo, derechos[i].opcion}] << int(i);
    for (auto it = entradas.cbegin(); it != entradas.cend(); ++it) {
        const QList<bool> guardada = guardadas.value(it.key());
        if (!sinCambio.contains(it.key()) || dudosas.contains(it.key()) ||
            guardada.size() != it->size())
            continue;
        for (qsizetype k = 0; k < it->size(); ++k)
            derechos[(*it)[k]].concedido = guardada[k];
    }
    return derechos;
}

} // namespace

void enUnaTransaccion(Connection& conexion, const QString& siFalla,
                      const std::function<void(QSqlDatabase&)>& pasos) {
    try {
        platform::inTransaction(conexion, pasos);
    } catch (const DbError& error) {
        // A lost attachment is said in Spanish, after what was not done.
        if (error.text() == platform::lostConnectionText() || conexion.lost(error.text()))
            throw DbError(DbError::Kind::Connection, siFalla + platform::lostConnectionText());
        throw DbError(DbError::Kind::Statement, siFalla + error.text());
    }
}

void comprobarConexion(Connection& conexion) {
    DataSet prueba(QStringLiteral("CPrueba"), &conexion);
    prueba.setCommandText(QStringLiteral("select 1 from rdb$database"));
    prueba.open();
}

QString motivo(const DbError& error) {
    if (error.text().contains(platform::lostConnectionText()) || Connection::saysLost(error.text()))
        return QStringLiteral("se perdió la conexión con el servidor de base de datos (se "
                              "reinició o se cortó la red)");
    return error.text();
}

QList<Derecho> leerDerechos(Connection& compania, const QString& usuario) {
    DataSet acceso(QStringLiteral("CAcceso"), &compania);
    acceso.setCommandText(QStringLiteral("select acus_modulo, acus_opcion, acus_si from "
                                         "acceso_usuario where user_cod = ?"),
                          {usuario});
    acceso.open();
    // The first row of a module and number decides, as a look-up would find it.
    QList<Derecho> lista;
    QHash<QPair<QString, int>, bool> vistos;
    for (int r = 0; r < acceso.rowCount(); ++r) {
        const QPair<QString, int> clave{acceso.textAt(r, 0), acceso.valueAt(r, 1).toInt()};
        if (vistos.contains(clave))
            continue;
        vistos.insert(clave, true);
        lista.append({clave.first, clave.second, acceso.textAt(r, 2) == QLatin1String("S")});
    }
    return lista;
}

namespace {
// Runs a write in one transaction; its failure becomes the message.
Escritura escribir(Connection& conexion, const QString& siFalla,
                   const std::function<void(QSqlDatabase&)>& pasos) {
    try {
        enUnaTransaccion(conexion, siFalla, pasos);
    } catch (const DbError& error) {
        return {false, error.text()};
    }
    return {};
}
} // namespace

Escritura grabarDerechos(Connection& compania, const bitacora::Autor& autor, const QString& usuario,
                         const QList<Derecho>& nuevos, std::optional<int> sucursal,
                         const QSet<QPair<QString, int>>& sinCambio) {
    const QString siFalla =
        QStringLiteral("No se grabaron los accesos del usuario %1; se conservan los que tenía "
                       "guardados. ")
            .arg(usuario);
    return escribir(compania, siFalla, [&](QSqlDatabase& db) {
        QSqlQuery consulta(db);
        // What the log needs is read only where there is a log; read, it
        // also tells which rows a save must rewrite.
        const bool anotar = bitacora::activa(db);
        QList<bitacora::Entrada> entradas;
        if (sucursal) {
            if (anotar)
                entradas << registro::entradaSucursal(db, usuario, *sucursal);
            correr(consulta, QStringLiteral("update usuario set sucu_id = ? where user_cod = ?"),
                   {*sucursal, usuario});
        }
        if (!anotar && sinCambio.isEmpty()) {
            reemplazarDerechos(db, usuario, nuevos);
            return;
        }
        const QList<registro::DerechoGuardado> filas = registro::derechosGuardados(db, usuario);
        const QList<Derecho> derechos = conservando(filas, nuevos, sinCambio);
        reescribirDerechos(db, usuario, filas, derechos);
        if (!anotar)
            return;
        if (const auto cambio = registro::entradaDerechos(usuario, QStringLiteral("grabados"),
                                                          registro::comoDerechos(filas), derechos))
            entradas << *cambio;
        bitacora::anotar(db, autor, entradas);
    });
}

Escritura copiarDerechos(Connection& compania, const bitacora::Autor& autor, const QString& origen,
                         const QString& destino) {
    const QString siFalla =
        QStringLiteral("No se copiaron los accesos a %1; se conservan los que tenía guardados. ")
            .arg(destino);
    return escribir(compania, siFalla, [&](QSqlDatabase& db) {
        QSqlQuery consulta(db);
        const bool anotar = bitacora::activa(db);
        const QList<Derecho> antes = anotar ? registro::derechosEn(db, destino) : QList<Derecho>();
        correr(consulta, QStringLiteral("DELETE FROM ACCESO_USUARIO WHERE USER_COD = ?"),
               {destino});
        correr(consulta,
               QStringLiteral("INSERT INTO ACCESO_USUARIO (USER_COD, ACUS_MODULO, ACUS_OPCION, "
                              "ACUS_SI) SELECT CAST(? AS VARCHAR(8)), ACUS_MODULO, ACUS_OPCION, "
                              "ACUS_SI FROM ACCESO_USUARIO WHERE USER_COD = ?"),
               {destino, origen});
        if (!anotar)
            return;
        if (const auto cambio =
                registro::entradaDerechos(destino, QStringLiteral("copiados de ") + origen, antes,
                                          registro::derechosEn(db, origen)))
            bitacora::anotar(db, autor, {*cambio});
    });
}

// ---------------------------------------------------------------- companies

bool esAdministrador(Connection& general, const QString& usuario) {
    DataSet consulta(QStringLiteral("CBorrar"), &general);
    consulta.setCommandText(QStringLiteral("select USUA_ADMIN from usuario where usua_cod = ?"),
                            {usuario});
    consulta.open();
    const QString bandera = consulta.isEmpty() ? QString() : consulta.textAt(0, 0);
    return bandera != QLatin1String("N");
}

PeriodoInicial periodoInicial(const QDate& hoy) {
    return {QString::number(hoy.year()), hoy.month() - 1};
}

// ---------------------------------------------------------------- access report

QString sentenciaReporteAccesos(const QString& desde, const QString& hasta) {
    return QStringLiteral("select * from rep_acceso_usuarios(") + platform::quoted(desde) +
           QLatin1Char(',') + platform::quoted(hasta) + QLatin1Char(')');
}

QString tituloReporteAccesos(const QString& desde, const QString& hasta) {
    return QStringLiteral("Usuarios:") + desde + QStringLiteral(" - ") + hasta;
}

} // namespace usuarios
