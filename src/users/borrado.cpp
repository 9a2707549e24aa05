#include "users/borrado.h"

#include "platform/data/dberror.h"
#include "session/sesion.h"
#include "users/operaciones.h"
#include "users/registro.h"

#include <QSqlQuery>

using platform::DbError;

namespace usuarios {

namespace {

// Each step writes its rows of the change log in its own transaction.
void borrarEnCompania(Sesion& sesion, const QString& codigo) {
    enUnaTransaccion(sesion.ConMantenim, QString(), [&](QSqlDatabase& db) {
        const QList<bitacora::Entrada> entradas =
            bitacora::activa(db) ? registro::entradasBorradoEnCompania(
                                       db, codigo, QStringLiteral("con el usuario"), true)
                                 : QList<bitacora::Entrada>();
        QSqlQuery consulta(db);
        correr(consulta,
               QStringLiteral("delete from acceso_usuario where user_cod = ") + kCodigoEnCompania,
               {codigo});
        correr(consulta,
               QStringLiteral("delete from usuario where user_cod = ") + kCodigoEnCompania,
               {codigo});
        bitacora::anotar(db, bitacora::autorDe(sesion, sesion.compania_actual), entradas);
    });
}

void borrarEnGeneral(Sesion& sesion, const QString& codigo) {
    enUnaTransaccion(sesion.orvilex, QString(), [&](QSqlDatabase& db) {
        const QList<bitacora::Entrada> entradas =
            bitacora::activa(db) ? registro::entradasBorradoEnGeneral(db, codigo)
                                 : QList<bitacora::Entrada>();
        QSqlQuery consulta(db);
        correr(consulta, QStringLiteral("delete from compania_usuario where usua_cod = ?"),
               {codigo});
        correr(consulta, QStringLiteral("delete from usuario where usua_cod = ?"), {codigo});
        bitacora::anotar(db, bitacora::autorDe(sesion), entradas);
    });
}

// What was done before a step failed, for the message that tells it.
QString hecho(bool cuentaBorrada, bool companiaBorrada, const QString& compania) {
    if (cuentaBorrada && companiaBorrada)
        return QStringLiteral("Se borraron su cuenta del servidor y sus filas en la compañía %1")
            .arg(compania);
    if (companiaBorrada)
        return QStringLiteral("Se borraron sus filas en la compañía %1").arg(compania);
    if (cuentaBorrada)
        return QStringLiteral("Se borró su cuenta del servidor");
    return {};
}

// The missing row of the log, before what else is said.
QString conBitacora(const QString& sinBitacora) {
    return sinBitacora.isEmpty() ? QString() : sinBitacora + QLatin1Char(' ');
}

QString mayuscula(QString texto) {
    if (!texto.isEmpty())
        texto[0] = texto[0].toUpper();
    return texto;
}

} // namespace

ResultadoBorrado borrarUsuario(Sesion& sesion, const QString& codigo,
                               const std::function<void(const QString&)>& estado) {
    ResultadoBorrado resultado;
    const QString compania = sesion.compania_actual;
    const QString titulo = QStringLiteral("No se terminó de borrar el usuario %1. ").arg(codigo);
    try {
        comprobarConexion(sesion.orvilex);
        comprobarConexion(sesion.ConMantenim);
    } catch (const DbError& error) {
        sesion.anotarError(error.text());
        resultado.error = true;
        resultado.mensaje = QStringLiteral("No se borró el usuario %1: %2. No se hizo ningún "
                                           "cambio.")
                                .arg(codigo, motivo(error));
        return resultado;
    }

    bool cuentaBorrada = false;
    bool yaNoExistia = false;
    QString sinBitacora; // the account went, its row of the log did not
    // A code that is not its account's name keeps its hands off the account.
    const bool conCuenta = cuentaNoPropia(sesion, codigo).isEmpty();
    if (conCuenta) {
        estado(QStringLiteral("Borrando la cuenta del servidor..."));
        const RespuestaCuenta cuenta = cuentaServidor(sesion, OperacionCuenta::Borrar, codigo);
        yaNoExistia = cuenta.noExiste;
        sinBitacora = cuenta.sinBitacora;
        if (!cuenta.hecha && !cuenta.noExiste) {
            // Only a user gone from the server loses its rows.
            resultado.error = cuenta.sinCliente || cuenta.sinConexion || cuenta.detenida;
            resultado.mensaje = cuenta.mensaje;
            return resultado;
        }
        cuentaBorrada = true;
    }

    // The company's rows go before the general ones: while the general row
    // is there the user stays in the list, so a deletion cut short (the
    // server killed, the network cut) is finished by F3 again. The other
    // order would take the user off the list with its company rows left.
    bool companiaBorrada = false;
    try {
        estado(QStringLiteral("Borrando el usuario en la compañía %1...").arg(compania));
        borrarEnCompania(sesion, codigo);
        companiaBorrada = true;
        estado(QStringLiteral("Borrando el usuario en la BD general..."));
        borrarEnGeneral(sesion, codigo);
    } catch (const DbError& error) {
        sesion.anotarError(error.text());
        const QString antes = hecho(cuentaBorrada && !yaNoExistia, companiaBorrada, compania);
        const QString falta =
            companiaBorrada
                ? QStringLiteral("no se borraron sus filas en la BD general")
                : QStringLiteral("no se borraron sus filas en la compañía %1 ni en la BD general")
                      .arg(compania);
        resultado.error = true;
        resultado.mensaje =
            conBitacora(sinBitacora) + titulo +
            (antes.isEmpty() ? mayuscula(falta) : antes + QStringLiteral(", pero ") + falta) +
            QStringLiteral(": ") + motivo(error) +
            QStringLiteral(". El usuario sigue en la lista: pulse F3 otra vez "
                           "para terminar de borrarlo.");
        return resultado;
    }
    resultado.completo = true;
    if (!conCuenta)
        resultado.mensaje = QStringLiteral("Se borraron las filas del usuario «%1» en la compañía "
                                           "%2 y en la BD general; no se tocó ninguna cuenta del "
                                           "servidor.")
                                .arg(codigo, compania);
    else if (yaNoExistia)
        resultado.mensaje = QStringLiteral("La cuenta del servidor de %1 ya no existía; se "
                                           "borraron sus filas en la compañía %2 y en la BD "
                                           "general.")
                                .arg(codigo, compania);
    if (!sinBitacora.isEmpty()) {
        resultado.error = true;
        resultado.mensaje = conBitacora(sinBitacora) + resultado.mensaje;
    }
    return resultado;
}

} // namespace usuarios
