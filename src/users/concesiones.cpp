#include "users/concesiones.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "session/sesion.h"
#include "users/operaciones.h"
#include "users/registro.h"

#include <QSet>
#include <QSqlQuery>
#include <memory>

using platform::Connection;
using platform::DataSet;
using platform::DbError;

namespace usuarios {

bool ResultadoConcesiones::otorgada() const {
    for (const ResultadoCompania& r : companias)
        if (r.acceso && r.hecho)
            return true;
    return false;
}

bool ResultadoConcesiones::fallos() const {
    if (!error.isEmpty())
        return true;
    for (const ResultadoCompania& r : companias)
        if (!r.hecho || !r.texto.isEmpty())
            return true;
    return false;
}

QString ResultadoConcesiones::mensaje() const {
    QStringList lineas;
    bool pendientes = !error.isEmpty();
    if (!error.isEmpty())
        lineas << error;
    for (const ResultadoCompania& r : companias) {
        if (!r.hecho || !r.texto.isEmpty())
            lineas << r.texto;
        pendientes = pendientes || !r.hecho;
    }
    if (pendientes)
        lineas << QStringLiteral("Las marcas de la lista se conservan: pulse F2 otra vez para "
                                 "terminar.");
    return lineas.join(QLatin1Char('\n'));
}

namespace {

QSet<QString> concedidas(Connection& general, const QString& usuario) {
    DataSet filas(QStringLiteral("CCompusuario"), &general);
    filas.setCommandText(QStringLiteral("select comp_cod from compania_usuario where usua_cod = ?"),
                         {usuario});
    filas.open();
    QSet<QString> codigos;
    for (int r = 0; r < filas.rowCount(); ++r)
        codigos.insert(filas.textAt(r, 0).trimmed());
    return codigos;
}

int contar(QSqlQuery& consulta, const QString& sql, const QVariantList& valores) {
    correr(consulta, sql, valores);
    return consulta.next() ? consulta.value(0).toInt() : 0;
}

// The user's row in the company, created when missing. Each write goes
// with its row of the change log, in its transaction.
void crearFila(Connection& compania, const bitacora::Autor& autor, const QString& usuario,
               const QDate& hoy) {
    enUnaTransaccion(compania, QString(), [&](QSqlDatabase& db) {
        QSqlQuery consulta(db);
        if (contar(consulta,
                   QStringLiteral("select count(*) from usuario where user_cod = ") +
                       kCodigoEnCompania,
                   {usuario}) > 0)
            return;
        const PeriodoInicial inicio = periodoInicial(hoy);
        correr(consulta,
               QStringLiteral("insert into usuario (user_cod, user_anocnt, user_percnt, sucu_id) "
                              "values (?, ?, ?, 0)"),
               {usuario, inicio.anio, inicio.periodo});
        bitacora::anotar(
            db, autor,
            {registro::entradaFilaCreada(usuario, QStringLiteral("al dar acceso"), inicio, 0)});
    });
}

void borrarFila(Connection& compania, const bitacora::Autor& autor, const QString& usuario) {
    enUnaTransaccion(compania, QString(), [&](QSqlDatabase& db) {
        const QList<bitacora::Entrada> entradas =
            bitacora::activa(db) ? registro::entradasBorradoEnCompania(
                                       db, usuario, QStringLiteral("al quitar el acceso"), false)
                                 : QList<bitacora::Entrada>();
        QSqlQuery consulta(db);
        correr(consulta,
               QStringLiteral("delete from usuario where user_cod = ") + kCodigoEnCompania,
               {usuario});
        bitacora::anotar(db, autor, entradas);
    });
}

void escribirConcesion(Connection& general, const bitacora::Autor& autor, const QString& cia,
                       const QString& usuario, bool acceso) {
    enUnaTransaccion(general, QString(), [&](QSqlDatabase& db) {
        QSqlQuery consulta(db);
        const QVariantList clave{cia, usuario};
        const bool hay = contar(consulta,
                                QStringLiteral("select count(*) from compania_usuario where "
                                               "comp_cod = ? and usua_cod = ?"),
                                clave) > 0;
        if (acceso == hay)
            return;
        correr(consulta,
               acceso ? QStringLiteral("insert into compania_usuario (comp_cod, usua_cod) values "
                                       "(?, ?)")
                      : QStringLiteral("delete from compania_usuario where comp_cod = ? and "
                                       "usua_cod = ?"),
               clave);
        bitacora::anotar(db, autor,
                         {registro::entradaAcceso(usuario, cia, acceso,
                                                  acceso ? QStringLiteral("otorgado")
                                                         : QStringLiteral("retirado"))});
    });
}

bool perdida(const DbError& error) {
    return error.kind() == DbError::Kind::Connection &&
           (error.text().contains(platform::lostConnectionText()) ||
            Connection::saysLost(error.text()));
}

ResultadoCompania otorgar(Sesion& sesion, const QString& usuario, const QString& cia,
                          const QDate& hoy, const std::function<void(const QString&)>& estado) {
    ResultadoCompania r{cia, true, false, {}};
    bool filaCreada = false;
    try {
        estado(QStringLiteral("Creando usuario en la compañía ") + cia + QStringLiteral("..."));
        crearFila(*sesion.conexionCompania(cia), bitacora::autorDe(sesion, cia), usuario, hoy);
        filaCreada = true;
        estado(QStringLiteral("Creando usuario en la BD general ..."));
        escribirConcesion(sesion.orvilex, bitacora::autorDe(sesion), cia, usuario, true);
        r.hecho = true;
    } catch (const DbError& error) {
        sesion.anotarError(error.text());
        r.texto =
            filaCreada
                ? QStringLiteral("Compañía %1: no se dio el acceso; su usuario quedó "
                                 "creado en la compañía, pero el acceso no se grabó "
                                 "en la BD general: %2.")
                      .arg(cia, motivo(error))
                : QStringLiteral("Compañía %1: no se dio el acceso: %2.").arg(cia, motivo(error));
    }
    return r;
}

ResultadoCompania retirar(Sesion& sesion, const QString& usuario, const QString& cia,
                          const std::function<void(const QString&)>& estado) {
    ResultadoCompania r{cia, false, false, {}};
    bool filaBorrada = false;
    try {
        estado(QStringLiteral("Borrando usuario en la compañía ") + cia + QStringLiteral("..."));
        std::unique_ptr<Connection> conexion;
        try {
            conexion = sesion.conexionCompania(cia);
        } catch (const DbError& error) {
            // A company whose database is gone must not keep the user in.
            if (perdida(error))
                throw;
            sesion.anotarError(error.text());
            r.texto = QStringLiteral("Compañía %1: se quitó el acceso, pero su usuario allí no se "
                                     "borró: no se pudo abrir la base de datos de la compañía "
                                     "(%2).")
                          .arg(cia, motivo(error));
        }
        if (conexion) {
            borrarFila(*conexion, bitacora::autorDe(sesion, cia), usuario);
            filaBorrada = true;
        }
        estado(QStringLiteral("Quitando el acceso en la BD general..."));
        escribirConcesion(sesion.orvilex, bitacora::autorDe(sesion), cia, usuario, false);
        r.hecho = true;
    } catch (const DbError& error) {
        sesion.anotarError(error.text());
        r.texto =
            filaBorrada
                ? QStringLiteral("Compañía %1: no se quitó el acceso; su usuario en "
                                 "la compañía se borró, pero el acceso sigue en la "
                                 "BD general: %2.")
                      .arg(cia, motivo(error))
                : QStringLiteral("Compañía %1: no se quitó el acceso: %2.").arg(cia, motivo(error));
    }
    return r;
}

} // namespace

ResultadoConcesiones guardarCompanias(Sesion& sesion, const QString& usuario,
                                      const QList<CambioCompania>& lista, const QDate& hoy,
                                      const std::function<void(const QString&)>& estado) {
    ResultadoConcesiones resultado;
    QSet<QString> tiene;
    try {
        tiene = concedidas(sesion.orvilex, usuario);
    } catch (const DbError& error) {
        sesion.anotarError(error.text());
        resultado.error = QStringLiteral("No se cambió ninguna compañía: %1.").arg(motivo(error));
        return resultado;
    }
    for (const CambioCompania& cambio : lista) {
        if (cambio.acceso == tiene.contains(cambio.compania))
            continue;
        resultado.companias.append(cambio.acceso
                                       ? otorgar(sesion, usuario, cambio.compania, hoy, estado)
                                       : retirar(sesion, usuario, cambio.compania, estado));
        estado(QString());
    }
    // Once the grants are written the general connection is closed; the
    // next reader opens it again.
    if (!resultado.companias.isEmpty())
        sesion.orvilex.disconnect();
    return resultado;
}

} // namespace usuarios
