#include "common/ajustes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <memory>

namespace ajustes {

namespace {
// A few lines are written; a file this large was not.
constexpr qint64 kTamanoMaximo = 64 * 1024;

// The file's settings, or null when the file is damaged.
std::unique_ptr<QSettings> abrir(const QString& carpeta) {
    const QString ruta = archivo(carpeta);
    if (QFileInfo(ruta).size() > kTamanoMaximo)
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
