#pragma once

#include "common/cadena.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class Sesion;

// The change logs of the general database and of the companies' read
// together for the viewer, each chain checked over what was read, and the
// logs' tables made where they are missing (with the administrator's
// consent).
namespace seguridad {

// The second a row's time names, as the number yyyyMMddhhmmss: its stored
// text starts with it as ISO writes it.
qint64 segundoDe(QStringView fecha);

// What the viewer shows: rows from `desde` to `hasta` (null: no bound), of
// who acted and of the user affected (parts of the code, any case), of a
// company (its code; empty: all) and of a kind (empty: all).
struct FiltroBitacora {
    QDate desde;
    QDate hasta;
    QString quien;
    QString afectado;
    QString compania;
    QString tipo;

    // `segundo`: segundoDe(fila.fecha).
    bool pasa(const bitacora::Fila& fila, qint64 segundo) const;
};

// One database's log as read: `compania` empty for the general database.
struct BitacoraDe {
    QString compania;
    QString error; // why it could not be read; empty when it was
    bitacora::Lectura lectura;
};

// "la BD general", "la compañía 001".
QString nombreBase(const QString& compania);

// Reads the log of the general database and of each of `companias` (each
// on an attachment of its own, a few at once) from the day `desde` on, in
// that order. A company whose database cannot be read keeps why; the rest
// goes on. `avance` is told now and then how many of the `total` databases
// were read.
QList<BitacoraDe> leerBitacoras(Sesion& sesion, const QStringList& companias, const QDate& desde,
                                const std::function<void(int leidas, int total)>& avance = {});

// "La cadena de la bitácora está íntegra en ..." or where each one breaks,
// one line per break.
QString textoCadenas(const QList<BitacoraDe>& bitacoras, const QString& usuario);

// The databases (general, then the companies' codes) that lack the log's
// tables, and making them there after one question. False when the
// administrator declined; what failed is said in `fallos`.
QStringList sinBitacora(Sesion& sesion, const QStringList& companias);
bool activarBitacora(QWidget* ventana, Sesion& sesion, const QStringList& bases,
                     QStringList& fallos);

} // namespace seguridad
