#include "tools/herramientas.h"

#include "platform/ansi.h"
#include "platform/data/columnlimits.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "session/errores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>

using platform::DataSet;
using platform::FieldDef;
#if defined(Q_OS_WIN) && QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
#include <QNtfsPermissionCheckGuard>
#elif defined(Q_OS_WIN)
#include <QScopeGuard>
// Before Qt 6.6 the NTFS checks are turned on by this counter.
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;
#endif

using platform::FieldKind;
using platform::GridColumn;

namespace herramientas {

QString sentenciaProcedimientos() {
    return QStringLiteral("SELECT * FROM PROCEDIMIENTOS_USUARIO");
}

QString sentenciaProcedimiento(const QString& procedimiento, const QString& desde,
                               const QString& hasta, const QStringList& titulos,
                               const QStringList& valores) {
    QString sql = QStringLiteral("select * from ") + procedimiento + QLatin1Char('(') +
                  platform::quoted(desde) + QLatin1Char(',') + platform::quoted(hasta);
    for (qsizetype n = 0; n < titulos.size(); ++n)
        if (!titulos[n].isEmpty())
            sql += QLatin1Char(',') + platform::quoted(valores.value(n));
    return sql + QLatin1Char(')');
}

QString procedimientoSeleccionable(platform::Connection& conexion, const QString& nombre) {
    // Type 1: a procedure that returns rows.
    DataSet procedimientos(QStringLiteral("CProcedimientos"), &conexion);
    procedimientos.setCommandText(
        QStringLiteral("select trim(rdb$procedure_name) from rdb$procedures where "
                       "rdb$procedure_type = 1 and rdb$procedure_name in (?, ?)"),
        {nombre.trimmed(), nombre.trimmed().toUpper()});
    procedimientos.open();
    QString encontrado;
    for (int r = 0; r < procedimientos.rowCount(); ++r)
        if (encontrado.isEmpty() || procedimientos.textAt(r, 0) == nombre.trimmed())
            encontrado = procedimientos.textAt(r, 0);
    if (encontrado.isEmpty())
        return {};
    static const QRegularExpression simple(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (simple.match(encontrado).hasMatch())
        return encontrado;
    return QLatin1Char('"') +
           QString(encontrado).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool esNumerica(const FieldDef& campo) {
    return campo.kind == FieldKind::Integer || campo.kind == FieldKind::LargeInt ||
           campo.kind == FieldKind::Float || campo.kind == FieldKind::Numeric;
}

QList<GridColumn> columnasConSumas(const DataSet& datos) {
    QList<GridColumn> columnas;
    for (int f = 0; f < datos.fieldCount(); ++f) {
        GridColumn columna;
        columna.field = datos.field(f).name;
        if (esNumerica(datos.field(f))) {
            columna.displayFormat = QStringLiteral("#,###.00");
            columna.footerSum = true;
            columna.footerFormat = QStringLiteral("#,###.00");
            columna.footerColor = QColor(0xC0, 0xDC, 0xC0); // clMoneyGreen
        }
        columnas << columna;
    }
    return columnas;
}

QString rechazoParametros(platform::Connection& conexion, const QString& procedimiento,
                          const QStringList& titulos, const QStringList& valores) {
    QString nombre = procedimiento;
    if (nombre.startsWith(QLatin1Char('"')))
        nombre =
            nombre.mid(1, nombre.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    conexion.ensureConnected();
    QSqlDatabase db = conexion.database();
    const QList<platform::TextColumn> entradas = platform::readProcedureInputs(db, nombre);
    qsizetype posicion = 2; // after the two dates
    for (qsizetype n = 0; n < titulos.size(); ++n) {
        if (titulos[n].isEmpty())
            continue;
        const platform::TextColumn parametro = entradas.value(posicion++);
        QString titulo = titulos[n].trimmed();
        if (titulo.endsWith(QLatin1Char(':')))
            titulo.chop(1);
        const QString rechazo = platform::columnRefusal(titulo, valores.value(n), parametro);
        if (!rechazo.isEmpty())
            return errores::mensajeLimite(rechazo);
    }
    return {};
}

QString sentenciaConsola(const QString& texto) {
    QString sql;
    for (const QString& linea : texto.split(QLatin1Char('\n')))
        sql += linea + QStringLiteral("\r\n");
    return sql;
}

QString carpetaIsqlPredeterminada() {
    return primeraCarpetaConIsql(carpetasIsql());
}

QStringList carpetasIsql() {
#ifdef Q_OS_WIN
    const QString programas =
        qEnvironmentVariable("ProgramFiles", QStringLiteral("C:\\Program Files"));
    QStringList carpetas;
    for (const char* version : {"3_0", "4_0", "5_0"})
        carpetas << QDir::toNativeSeparators(programas + QStringLiteral("/Firebird/Firebird_") +
                                             QLatin1String(version));
    return carpetas;
#else
    return {QStringLiteral("/usr/bin")};
#endif
}

QString primeraCarpetaConIsql(const QStringList& carpetas) {
    for (const QString& carpeta : carpetas)
        if (!programaIsql(carpeta).isEmpty())
            return carpeta;
    return carpetas.value(0);
}

bool carpetaEscribible(const QString& carpeta) {
#if defined(Q_OS_WIN) && QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // Qt reads the access rules of NTFS only when asked to.
    const QNtfsPermissionCheckGuard reglas;
#elif defined(Q_OS_WIN)
    ++qt_ntfs_permission_lookup;
    const auto volver = qScopeGuard([] { --qt_ntfs_permission_lookup; });
#endif
    return QFileInfo(carpeta).isWritable();
}

QString programaIsql(const QString& carpeta) {
#ifdef Q_OS_WIN
    const QStringList nombres{QStringLiteral("isql.exe")};
#else
    const QStringList nombres{QStringLiteral("isql-fb"), QStringLiteral("isql")};
#endif
    const QDir dir(carpeta);
    for (const QString& nombre : nombres) {
        const QFileInfo programa(dir.filePath(nombre));
        if (programa.isFile() && programa.isExecutable())
            return programa.filePath();
    }
    return QString();
}

QString rutaBasePrincipal(const QString& servidor, const QString& compania) {
    return servidor + QStringLiteral("/datos/") + compania + QStringLiteral("/orvilex.fdb");
}

QStringList argumentosIsql(const QString& script, const QString& resultado, const QString& base) {
    return {QStringLiteral("-q"),
            QStringLiteral("-m"),
            QStringLiteral("-ch"),
            QStringLiteral("WIN1252"),
            QStringLiteral("-i"),
            script,
            QStringLiteral("-o"),
            resultado,
            base};
}

QProcessEnvironment entornoIsql(const QString& usuario, const QString& clave) {
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("ISC_USER"), usuario);
    entorno.insert(QStringLiteral("ISC_PASSWORD"), clave);
    return entorno;
}

QList<Compania> companiasDelUsuario(platform::Connection& general, const QString& usuario) {
    DataSet companias(QStringLiteral("CCompanias"), &general);
    companias.setCommandText(
        QStringLiteral("select comp_cod, com_nombre from compania where comp_cod in (select "
                       "comp_cod from compania_usuario where usua_cod = ?) order by comp_cod"),
        {usuario});
    companias.open();
    QList<Compania> lista;
    for (int r = 0; r < companias.rowCount(); ++r)
        lista.append({companias.textAt(r, 0).trimmed(), companias.textAt(r, 1)});
    return lista;
}

bool salidaConErrores(bool terminoNormal, int codigoSalida, const QString& salida) {
    static const QRegularExpression fallo(QStringLiteral("Statement failed|^\\s*SQLSTATE\\b"),
                                          QRegularExpression::MultilineOption);
    return !terminoNormal || codigoSalida != 0 || fallo.match(salida).hasMatch();
}

namespace {
QString nombreEstado(EstadoCorrida estado) {
    switch (estado) {
    case EstadoCorrida::Correcto:
        return QStringLiteral("Correcto");
    case EstadoCorrida::ConErrores:
        return QStringLiteral("Con errores");
    case EstadoCorrida::NoEjecutado:
        return QStringLiteral("No ejecutado");
    }
    return {};
}

// "1 correcta", "2 correctas".
QString cuenta(qsizetype n, const char* singular, const char* plural) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? singular : plural);
}
} // namespace

QString informeVarias(const QList<ResultadoCompania>& resultados) {
    QString texto;
    for (const ResultadoCompania& r : resultados) {
        const QString titulo =
            QStringLiteral("%1 - %2: %3")
                .arg(r.compania.codigo, r.compania.nombre, nombreEstado(r.estado));
        texto += QStringLiteral("==== ") + titulo + QStringLiteral(" ====\n");
        const QString salida = r.salida.trimmed();
        texto += (salida.isEmpty() ? QStringLiteral("(la herramienta no escribió nada)") : salida) +
                 QStringLiteral("\n\n");
    }
    return texto + resumenVarias(resultados);
}

QString resumenVarias(const QList<ResultadoCompania>& resultados) {
    qsizetype correctas = 0;
    qsizetype conErrores = 0;
    for (const ResultadoCompania& r : resultados) {
        correctas += r.estado == EstadoCorrida::Correcto;
        conErrores += r.estado == EstadoCorrida::ConErrores;
    }
    const qsizetype noEjecutadas = resultados.size() - correctas - conErrores;
    return QStringLiteral("Script ejecutado en %1: %2, %3, %4.")
        .arg(cuenta(resultados.size(), "compañía", "compañías"),
             cuenta(correctas, "correcta", "correctas"),
             cuenta(conErrores, "con errores", "con errores"),
             cuenta(noEjecutadas, "no ejecutada", "no ejecutadas"));
}

QString caracteresSinAnsi(const QString& texto) {
    QString faltan;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // A character outside the basic plane is a pair of code units.
        const qsizetype largo = texto[i].isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QString caracter = texto.mid(i, largo);
        if (platform::fromAnsi(platform::toAnsi(caracter)) != caracter &&
            !faltan.contains(caracter))
            faltan += caracter;
        i += largo - 1;
    }
    return faltan;
}

void guardarScript(const QString& ruta, const QString& texto) {
    QByteArray contenido;
    for (const QString& linea : texto.split(QLatin1Char('\n')))
        contenido += platform::toAnsi(linea) + "\r\n";
    QFile archivo(ruta);
    // The script and its result may show the companies' data: only their
    // owner reads them.
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        archivo.write(contenido) != contenido.size())
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(ruta), archivo.errorString())
                                     .toStdString());
}

namespace {
QString megabytes(qint64 bytes) {
    return QLocale().toString(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}
} // namespace

QString motivoArchivoGrande(const QString& ruta) {
    const qint64 tamano = QFileInfo(ruta).size();
    if (tamano <= kMaximoTexto)
        return {};
    return QStringLiteral("El archivo \"%1\" tiene %2: es demasiado grande para un script (el "
                          "máximo es %3). No se cargó.")
        .arg(QDir::toNativeSeparators(ruta), megabytes(tamano), megabytes(kMaximoTexto));
}

QString leerArchivoTexto(const QString& ruta) {
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(ruta), archivo.errorString())
                                     .toStdString());
    QString texto = platform::fromAnsi(archivo.read(kMaximoTexto));
    texto.remove(QLatin1Char('\r'));
    // Like a text box's lines: the final line end ends the last line.
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    if (archivo.size() > kMaximoTexto)
        texto += QStringLiteral("\n… Se muestran los primeros %1 de los %2 del archivo \"%3\".")
                     .arg(megabytes(kMaximoTexto), megabytes(archivo.size()),
                          QDir::toNativeSeparators(ruta));
    return texto;
}

} // namespace herramientas
