#include "common/tablaspropias.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/ui/dialogs.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using platform::Connection;
using platform::DbError;

// The scripts are built into the common library; a static library's
// resources are registered by hand.
static void registrarScripts() {
    Q_INIT_RESOURCE(resources);
}

namespace comun {

QString scriptPropio(const QString& nombre) {
    registrarScripts();
    QFile script(QStringLiteral(":/mant/%1.sql").arg(nombre));
    if (!script.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing script of the console's own objects");
    QString texto = QString::fromUtf8(script.readAll());
    static const QRegularExpression comentario(QStringLiteral("/\\*.*?\\*/"),
                                               QRegularExpression::DotMatchesEverythingOption);
    return texto.remove(comentario).trimmed();
}

TablasPropias::TablasPropias(const QString& base) {
    const QString texto = scriptPropio(base);
    // Each statement names its table after TABLE, or after ON (an index).
    static const QRegularExpression tabla(QStringLiteral("\\b(?:TABLE|ON)\\s+(MANT_\\w+)"));
    for (const QString& parte : texto.split(QLatin1Char(';'))) {
        const QString sql = parte.trimmed();
        if (sql.isEmpty())
            continue;
        sentencias_.append({tabla.match(sql).captured(1), sql});
    }
}

QStringList TablasPropias::tablas() const {
    QStringList nombres;
    for (const Sentencia& s : sentencias_)
        if (!nombres.contains(s.tabla))
            nombres << s.tabla;
    return nombres;
}

QStringList TablasPropias::faltan(Connection& conexion) const {
    platform::DataSet hay(QStringLiteral("CPropias"), &conexion);
    hay.setCommandText(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                                      "rdb$relation_name starting with 'MANT_'"));
    hay.open();
    QStringList existentes;
    for (int r = 0; r < hay.rowCount(); ++r)
        existentes << hay.textAt(r, 0);
    QStringList lista;
    for (const QString& t : tablas())
        if (!existentes.contains(t))
            lista << t;
    return lista;
}

void TablasPropias::crear(Connection& conexion, const QStringList& faltan) const {
    conexion.ensureConnected();
    QSqlDatabase db = conexion.database();
    if (!db.transaction())
        throw DbError(DbError::Kind::Statement, platform::errorText(db.lastError()));
    QSqlQuery consulta(db);
    for (const Sentencia& s : sentencias_) {
        if (!faltan.contains(s.tabla))
            continue;
        if (!consulta.exec(s.sql)) {
            const QString texto = platform::errorText(consulta.lastError());
            consulta = QSqlQuery();
            db.rollback();
            throw DbError(DbError::Kind::Statement, texto);
        }
    }
    if (!db.commit()) {
        const QString texto = platform::errorText(db.lastError());
        db.rollback();
        throw DbError(DbError::Kind::Statement, texto);
    }
}

QString preguntaCrearTablas(const QStringList& tablas, const QString& base, const QString& para) {
    return QStringLiteral("La consola guarda %1 en tablas propias que aún no existen en la base "
                          "de datos %2: %3. ¿Crearlas ahora? No se modifica ninguna tabla de la "
                          "suite y no se da permiso a nadie más sobre ellas.")
        .arg(para, base, tablas.join(QStringLiteral(", ")));
}

bool asegurarTablas(QWidget* ventana, Connection& conexion, const QString& tipo,
                    const QString& nombre, const QString& para) {
    const TablasPropias propias(tipo);
    const QStringList lista = propias.faltan(conexion);
    if (lista.isEmpty())
        return true;
    if (!platform::Dialogs::instance().confirm(ventana, preguntaCrearTablas(lista, nombre, para)))
        return false;
    propias.crear(conexion, lista);
    return true;
}

bool sinPermiso(const QString& texto) {
    return texto.contains(QLatin1String("no permission for"), Qt::CaseInsensitive);
}

QString textoSinLectura(const QString& usuario, const QString& que, const QStringList& tablas,
                        const QStringList& donde) {
    QStringList permisos;
    for (const QString& tabla : tablas)
        permisos << QStringLiteral("GRANT SELECT ON %1 TO %2;").arg(tabla, usuario.toUpper());
    return QStringLiteral("%1 no puede leer %2 (%3) en %4. Para que pueda, el dueño de cada base "
                          "o SYSDBA puede ejecutar en ella: %5")
        .arg(usuario.toUpper(), que, tablas.join(QStringLiteral(", ")),
             donde.join(QStringLiteral(", ")), permisos.join(QLatin1Char(' ')));
}

} // namespace comun
