#include "users/seguridad/indiceconcedidos.h"

#include "common/tablaspropias.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/fbclient.h"
#include "session/sesion.h"
#include "users/conciliacion.h"

using platform::Connection;
using platform::DbError;

namespace seguridad {

const QString kIndiceConcedidos = QStringLiteral("MANT_ACCESO_USUARIO_SI");

QString cuentaIndiceConcedidos() {
    return QStringLiteral("(select count(*) from rdb$indices where rdb$relation_name = "
                          "'ACCESO_USUARIO' and rdb$index_name = '%1')")
        .arg(kIndiceConcedidos);
}

namespace {

bool existe(Connection& conexion) {
    platform::DataSet hay(QStringLiteral("CIndiceConsola"), &conexion);
    hay.setCommandText(QStringLiteral("select %1 from rdb$database").arg(cuentaIndiceConcedidos()));
    hay.open();
    return hay.valueAt(0, 0).toInt() > 0;
}

QString sentencia(bool crear) {
    if (!crear)
        return QStringLiteral("DROP INDEX %1").arg(kIndiceConcedidos);
    QString sql = comun::scriptPropio(QStringLiteral("indice_concedidos"));
    if (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

enum class Quedo { Hecho, Fallido, Dudoso };

// Why a company was left as it was, short enough to go beside its code.
QString motivoDe(const std::exception& error, int segundos) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    if (db && db->kind() == DbError::Kind::Connection &&
        db->text() == platform::lostConnectionText())
        return QStringLiteral("se perdió la conexión con el servidor");
    const QString texto = usuarios::textoDeError(error);
    if (Connection::saysLost(texto))
        return QStringLiteral("no se pudo conectar con el servidor");
    if (texto.contains(QLatin1String("lock time-out")) ||
        texto.contains(QLatin1String("lock conflict")))
        return QStringLiteral("otro programa tiene cambios sin confirmar en ACCESO_USUARIO; se "
                              "dejó de esperar a los %1 s para no detener a quienes guardan "
                              "derechos")
            .arg(segundos);
    if (texto.contains(QLatin1String("no permission for ALTER access")))
        return QStringLiteral("el usuario no puede cambiar la tabla ACCESO_USUARIO: solo su dueño "
                              "o un administrador del servidor");
    return texto;
}

// One company: attached, checked, changed and committed. When the answer to
// the commit is lost, a new attachment looks at what the server kept.
Quedo cambiarEn(Sesion& sesion, const QString& codigo, bool crear, QString& motivo,
                const std::function<void(const QString&)>& paso, const QString& cuenta,
                std::chrono::milliseconds espera) {
    const int segundos = int((espera.count() + 999) / 1000);
    bool confirmando = false;
    try {
        paso(QStringLiteral("Abriendo la compañía %1 %2...").arg(codigo, cuenta));
        const std::unique_ptr<Connection> conexion = sesion.conexionCompania(codigo);
        paso(QStringLiteral("%1 el índice en la compañía %2 %3...")
                 .arg(crear ? QStringLiteral("Creando") : QStringLiteral("Quitando"), codigo,
                      cuenta));
        // The look attaches again, once, when the attachment was lost.
        if (existe(*conexion) == crear)
            return Quedo::Hecho;
        // Making or dropping the index waits for every uncommitted change
        // to the table, and the suite's writers queue behind it meanwhile:
        // the wait is bounded.
        platform::fbclient::executeAndCommit(platform::fbclient::attachmentOf(conexion->database()),
                                             sentencia(crear), segundos, confirmando);
        return Quedo::Hecho;
    } catch (const std::exception& error) {
        motivo = motivoDe(error, segundos);
        const auto* db = dynamic_cast<const DbError*>(&error);
        if (!confirmando || !db || db->kind() != DbError::Kind::Connection)
            return Quedo::Fallido;
    }
    try {
        const std::unique_ptr<Connection> otra = sesion.conexionCompania(codigo);
        return existe(*otra) == crear ? Quedo::Hecho : Quedo::Fallido;
    } catch (const std::exception&) {
        return Quedo::Dudoso;
    }
}

QString mensajeDe(const ResultadoIndice& r, bool crear) {
    const QString verbo = crear ? QStringLiteral("creó") : QStringLiteral("quitó");
    const QString donde = crear ? QStringLiteral("en") : QStringLiteral("de");
    const QString indice = QStringLiteral("el índice %1 %2").arg(kIndiceConcedidos, donde);
    QStringList partes;
    if (!r.hechas.isEmpty())
        partes << QStringLiteral("Se %1 %2 las compañías %3.")
                      .arg(verbo, indice, r.hechas.join(QStringLiteral(", ")));
    if (r.completo())
        return partes.join(QLatin1Char(' '));
    // Once a sentence has named the index, the others need not.
    const auto que = [&] { return partes.isEmpty() ? indice : donde; };
    if (!r.fallidas.isEmpty())
        partes << QStringLiteral("No se %1 %2: %3.")
                      .arg(verbo, que(), r.fallidas.join(QStringLiteral("; ")));
    if (!r.dudosas.isEmpty())
        partes << QStringLiteral("No se sabe si se %1 %2: %3.")
                      .arg(verbo, que(), r.dudosas.join(QStringLiteral("; ")));
    partes << QStringLiteral("Pulse F11 de nuevo para terminar en las que faltan.");
    return partes.join(QLatin1Char(' '));
}

} // namespace

ResultadoIndice cambiarIndice(Sesion& sesion, const QStringList& companias, bool crear,
                              const std::function<void(const QString&)>& paso,
                              std::chrono::milliseconds espera) {
    platform::fbclient::load();
    ResultadoIndice r;
    for (qsizetype i = 0; i < companias.size(); ++i) {
        const QString& codigo = companias[i];
        const QString cuenta = QStringLiteral("(%1 de %2)").arg(i + 1).arg(companias.size());
        QString motivo;
        switch (cambiarEn(sesion, codigo, crear, motivo, paso, cuenta, espera)) {
        case Quedo::Hecho:
            r.hechas << codigo;
            break;
        case Quedo::Fallido:
            r.fallidas << QStringLiteral("la compañía %1 (%2)").arg(codigo, motivo);
            break;
        case Quedo::Dudoso:
            r.dudosas << QStringLiteral("la compañía %1 (%2)").arg(codigo, motivo);
            break;
        }
    }
    r.mensaje = mensajeDe(r, crear);
    return r;
}

QString preguntaCrearIndice(const QStringList& companias) {
    return QStringLiteral(
               "La lectura de los derechos de cada compañía es más rápida con un índice sobre "
               "ACCESO_USUARIO (ACUS_SI): recorre solo los derechos concedidos en vez de toda la "
               "tabla (con uno de cada diez concedido, cerca de un tercio menos de tiempo). "
               "¿Crear el índice %1 en las compañías %2? No cambia ningún dato ni ninguna "
               "columna de la suite; al guardar derechos se mantiene un índice más. Se puede "
               "quitar después con F11.")
        .arg(kIndiceConcedidos, companias.join(QStringLiteral(", ")));
}

QString preguntaQuitarIndice(const QStringList& companias) {
    return QStringLiteral("Las compañías %1 tienen el índice %2 de la consola sobre "
                          "ACCESO_USUARIO. ¿Quitarlo? La lectura de sus derechos volverá a "
                          "recorrer toda la tabla.")
        .arg(companias.join(QStringLiteral(", ")), kIndiceConcedidos);
}

} // namespace seguridad
