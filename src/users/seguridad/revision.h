#pragma once

#include "common/bitacora.h"
#include "users/seguridad/accesos.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace platform {
class Connection;
}

// The access review: a sign-off stores, with the reviewer, the date and a
// note, the state of access as read (users and their administrator flag,
// grants, each company's user rows, branches and granted options, the
// server's accounts) and the change log's chain heads, in MANT_REVISIONES
// and MANT_REVISION_COMPANIAS of the general database. comparacion.h lists
// what changed since.
namespace seguridad {

inline const QString kRevisionFirmada = QStringLiteral("Revisión firmada");

// A signed review as listed.
struct Revision {
    int id = 0;
    QDateTime fecha;
    QDateTime leido;
    QString revisor;
    QString estacion;
    QString alcance; // a company's code; empty: every company
    QString nota;
    QString huella;
};

// A signed review with the state it signed (companies of its scope only).
struct Firmada {
    Revision revision;
    QString catalogo; // fingerprint of the catalogue's order the bits follow
    Accesos estado;
};

// The scope's companies of a state ("" every one).
bool enAlcance(const QString& alcance, const QString& compania);

// The state's snapshot in text (what is stored): GENERAL, then each
// company's; leerInstantanea() reads it back.
struct Instantanea {
    QByteArray general;
    QList<QPair<QString, QByteArray>> companias;
    QString huella; // SHA-256 of all of it
};
Instantanea instantanea(const Accesos& estado, const QString& alcance);
Accesos leerInstantanea(const QByteArray& general,
                        const QList<QPair<QString, QByteArray>>& companias);

// The fingerprint of the options' order in the catalogue (a right is the
// bit of its index).
QString huellaCatalogo();

// Stores the sign-off of `estado` for `alcance` with its note, as `autor`,
// in one transaction with its seal (sello.h) and its row of the change log.
// Returns its number, and its seal in `sello`. The tables must exist.
// Throws DbError.
int firmar(platform::Connection& general, const bitacora::Autor& autor, const Accesos& estado,
           const QString& alcance, const QString& nota, QString* sello = nullptr);

// The reviews signed, the latest first. Empty when the tables do not exist.
QList<Revision> revisiones(platform::Connection& general);
// The last review whose scope covers `alcance` (the same company, or every
// company), with its state; none when there is none.
std::optional<Firmada> ultimaFirmada(platform::Connection& general, const QString& alcance);

} // namespace seguridad
