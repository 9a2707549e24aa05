#include "common/ajustes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <algorithm>
#include <memory>

namespace ajustes {

namespace {
// A few lines are written; a file this large was not.
constexpr qint64 kTamanoMaximo = 64 * 1024;

// Whether the file is what the console writes: UTF-8 text whose lines are
// each a [section], a key=value, a comment or blank. Qt's reader skips a
// line it cannot read, and its writer would then keep it.
bool sano(const QString& ruta) {
    QFile leido(ruta);
    if (!leido.exists())
        return true;
    if (!leido.open(QIODevice::ReadOnly))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8.decode(leido.read(kTamanoMaximo + 1));
    if (utf8.hasError())
        return false;
    static const QRegularExpression linea(
        QStringLiteral("^\\s*(\\[[^\\]\\x00-\\x1f]+\\]|[^=\\[\\x00-\\x1f]+=[^\\x00-\\x08\\x0a-"
                       "\\x1f]*|[;#][^\\x00-\\x08\\x0a-\\x1f]*)?\\s*$"));
    for (QString l : texto.split(QLatin1Char('\n'))) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (!linea.match(l).hasMatch())
            return false;
    }
    return true;
}

// The file's settings, or null when the file is damaged.
std::unique_ptr<QSettings> abrir(const QString& carpeta) {
    const QString ruta = archivo(carpeta);
    if (QFileInfo(ruta).size() > kTamanoMaximo || !sano(ruta))
        return nullptr;
    auto ajustes = std::make_unique<QSettings>(ruta, QSettings::IniFormat);
    if (ajustes->status() != QSettings::NoError)
        return nullptr;
    return ajustes;
}
} // namespace

QString archivo(const QString& carpeta) {
    return QDir(carpeta).filePath(QStringLiteral("mantenimiento.ini"));
}

QVariant leer(const QString& carpeta, const QString& clave) {
    const auto ajustes = abrir(carpeta);
    return ajustes ? ajustes->value(clave) : QVariant();
}

QString texto(const QString& carpeta, const QString& clave, int largo) {
    const QString valor = leer(carpeta, clave).toString();
    const bool legible = std::none_of(valor.begin(), valor.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter;
    });
    return legible && valor.size() <= largo ? valor : QString();
}

void guardar(const QString& carpeta, const QList<QPair<QString, QVariant>>& valores) {
    auto ajustes = abrir(carpeta);
    if (!ajustes) {
        // Qt leaves a damaged file as it is; a new one replaces it.
        QFile::remove(archivo(carpeta));
        ajustes = abrir(carpeta);
        if (!ajustes)
            return;
    }
    for (const auto& [clave, valor] : valores)
        ajustes->setValue(clave, valor);
    ajustes->sync();
}

} // namespace ajustes
