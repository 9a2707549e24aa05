#pragma once

#include <QString>
#include <QVariant>

// What the console remembers per workstation (the last server and user of
// the login, the main window's place, the script runner's tool folder):
// the file "mantenimiento.ini" of the application folder, as the suite keeps
// a workstation's settings in files there, never in the registry. A
// missing, damaged or oversized file reads as empty; the next save then
// writes a new one in its place. A file that cannot be written is left
// alone: remembering is a convenience, never a reason to stop the work.
namespace ajustes {

QString archivo(const QString& carpeta);
// The value under `clave`, or an invalid QVariant.
QVariant leer(const QString& carpeta, const QString& clave);
// A text value as one typed in a box: one line of at most `largo` readable
// characters; anything else (a damaged file's bytes) reads as empty.
QString texto(const QString& carpeta, const QString& clave, int largo = 255);
void guardar(const QString& carpeta, const QList<QPair<QString, QVariant>>& valores);

} // namespace ajustes
