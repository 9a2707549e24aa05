#include "session/errores.h"

#include "platform/ansi.h"
#include "platform/data/dataset.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace errores {

QString entreComillas(const QString& texto, const QString& desde) {
    qsizetype inicio = 0;
    if (!desde.isEmpty()) {
        inicio = texto.indexOf(desde);
        if (inicio < 0)
            inicio = 0;
    }
    const qsizetype abre = texto.indexOf(QLatin1Char('"'), inicio);
    if (abre < 0)
        return QString();
    const qsizetype cierra = texto.indexOf(QLatin1Char('"'), abre + 1);
    if (cierra < 0)
        return QString();
    return texto.mid(abre + 1, cierra - abre - 1);
}

namespace {
QString nombreDeControl(uint codigo) {
    switch (codigo) {
    case 0x09:
        return QStringLiteral("tabulador");
    case 0x0a:
    case 0x0d:
        return QStringLiteral("salto de línea");
    default:
        return QStringLiteral("código %1").arg(codigo);
    }
}
} // namespace

QString mensajeControl(const QString& campo, uint codigo) {
    return QStringLiteral("El campo «%1» es de una sola línea y tiene un carácter de control "
                          "(%2): un tabulador, un salto de línea u otro que no se ve. Quítelo y "
                          "vuelva a grabar.")
        .arg(campo, nombreDeControl(codigo));
}

QString mensajeLimite(const QString& texto) {
    static const QRegularExpression caracter(
        QStringLiteral("^Field '(.*)' cannot hold the character '(.*)'$"));
    static const QRegularExpression largo(
        QStringLiteral("^Field '(.*)' is too long: (\\d+) characters, at most (\\d+)$"));
    static const QRegularExpression control(
        QStringLiteral("^Field '(.*)' cannot hold the control character ([0-9a-f]+)$"));
    if (const auto m = control.match(texto); m.hasMatch())
        return mensajeControl(m.captured(1), m.captured(2).toUInt(nullptr, 16));
    if (const auto m = caracter.match(texto); m.hasMatch())
        return QStringLiteral("El campo «%1» no admite el carácter «%2»: la base de datos no "
                              "puede guardarlo. Corríjalo y vuelva a grabar.")
            .arg(m.captured(1), m.captured(2));
    if (const auto m = largo.match(texto); m.hasMatch())
        return QStringLiteral("El campo «%1» admite hasta %2 caracteres y tiene %3. Acórtelo y "
                              "vuelva a grabar.")
            .arg(m.captured(1), m.captured(3), m.captured(2));
    return {};
}

QString mensajePermiso(const QString& texto, const QString& usuario) {
    static const QRegularExpression permiso(QStringLiteral(
        "no permission for ([A-Z]+) access to (TABLE|VIEW|PROCEDURE) \"?([A-Za-z0-9_$]+)\"?"));
    const auto m = permiso.match(texto);
    if (!m.hasMatch())
        return {};
    const QString privilegio = m.captured(1);
    const QString objeto = m.captured(3);
    const QString verbo = privilegio == QLatin1String("SELECT")    ? QStringLiteral("leer")
                          : privilegio == QLatin1String("EXECUTE") ? QStringLiteral("ejecutar")
                                                                   : QStringLiteral("escribir en");
    const QString quien = usuario.isEmpty() ? QStringLiteral("USUARIO") : usuario.toUpper();
    const QString clase =
        m.captured(2) == QLatin1String("PROCEDURE") ? QStringLiteral("PROCEDURE ") : QString();
    return QStringLiteral("%1 no tiene permiso para %2 %3 en esta base. Para que lo tenga, el "
                          "dueño de la base o SYSDBA puede ejecutar en ella: GRANT %4 ON %5%3 TO "
                          "%1;")
        .arg(quien, verbo, objeto, privilegio, clase);
}

QString mensajeNoManejado(const QString& texto, bool esErrorDeBase, const QString& usuario) {
    if (const QString limite = mensajeLimite(texto); !limite.isEmpty())
        return limite;
    if (const QString permiso = mensajePermiso(texto, usuario); !permiso.isEmpty())
        return permiso;
    const QString generico = QStringLiteral("Se presento el siguiente error: ") + texto;
    if (!esErrorDeBase)
        return generico;
    if (texto.contains(QLatin1String("Your user name and password are not defined")))
        return QStringLiteral("El nombre de Usuario o la clave son incorrectas.");
    // Firebird: I/O error during "open" operation for file "/path/x.fdb"
    if (texto.contains(QLatin1String("I/O error")) && texto.contains(QLatin1String("for file")))
        return QStringLiteral("No se encontró el archivo o la ruta ") +
               entreComillas(texto, QStringLiteral("for file"));
    if (texto.contains(QLatin1String("Unable to complete network request")))
        return QStringLiteral("No se encontró el equipo servidor con nombre ") +
               entreComillas(texto);
    return generico;
}

QString mensajeProveedor(const QString& texto, const QString& fuente) {
    if (const QString limite = mensajeLimite(texto); !limite.isEmpty())
        return limite;
    const QString etiqueta = fuente.mid(1);
    if (texto.contains(QLatin1String("violation of PRIMARY")))
        return QStringLiteral("Ya existe el registro en la tabla ") + etiqueta;
    if (texto.contains(QLatin1String("violation of FOREIGN")))
        return QStringLiteral("Está borrando o insertando un registro en la tabla ") + etiqueta +
               QStringLiteral(" que tiene una relación con otra tabla.");
    return texto;
}

QString mensajeCliente(const QString& texto, const platform::DataSet& datos) {
    QString mensaje = texto;
    const QString inicio = texto.left(30);
    if (inicio == QLatin1String("Cannot delete master record wi") ||
        texto.contains(QLatin1String("Foreign key references are present")))
        mensaje = QStringLiteral("Error. Borre antes los detalles dependientes del registro.");
    if (inicio.left(3) == QLatin1String("Fie")) {
        QString lista;
        for (int f = 0; f < datos.fieldCount(); ++f) {
            const platform::FieldDef& campo = datos.field(f);
            if (campo.required && !campo.calculated && datos.value(f).isNull())
                lista += campo.name + QStringLiteral(", ");
        }
        mensaje = QStringLiteral("Los campos ") + lista + QStringLiteral(" son obligatorios.");
    } else if (inicio.left(3) == QLatin1String("key")) {
        // Client datasets here keep no unique index of their own; the key is
        // then told by its required fields, as the database defines it.
        QString lista;
        for (int f = 0; f < datos.fieldCount(); ++f)
            if (datos.field(f).required)
                lista += datos.field(f).name + QStringLiteral(" ");
        mensaje = QStringLiteral("Ya existe un registro con el mismo ") + lista;
    }
    return mensaje;
}

QByteArray lineaRegistro(const QString& fecha, const QString& hora, const QString& usuario,
                         const QString& texto) {
    return platform::toAnsi(fecha + QLatin1Char(',') + hora + QLatin1Char(',') + usuario +
                            QLatin1Char(',') + texto) +
           QByteArray("\r\n");
}

void anotar(const QString& carpeta, const QByteArray& linea) {
    QFile archivo(QDir(carpeta).filePath(QStringLiteral("ERRORES.TXT")));
    if (archivo.open(QIODevice::WriteOnly | QIODevice::Append))
        archivo.write(linea);
}

} // namespace errores
