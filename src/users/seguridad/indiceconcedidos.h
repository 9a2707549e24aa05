#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

class Sesion;

namespace seguridad {

// The console's index on the suite's rights table by the granted mark
// (db/mant_indice_concedidos.sql): with it, reading a company visits only
// the granted rows instead of the whole table. The table is the suite's,
// so the index is made or dropped only when the administrator asks.
extern const QString kIndiceConcedidos;
// A subquery that counts it (1 where it is there), for a select's columns.
QString cuentaIndiceConcedidos();

struct ResultadoIndice {
    QStringList hechas;   // companies left as asked (the index there, or gone)
    QStringList fallidas; // "la compañía 002 (reason)": left as they were
    QStringList dudosas;  // the answer to the commit was lost and could not be checked
    QString mensaje;      // what happened, for the administrator
    bool completo() const { return fallidas.isEmpty() && dudosas.isEmpty(); }
};

// How long a company's change may wait for another program's uncommitted
// rights: while it waits, the suite's saves of rights there wait behind it.
constexpr std::chrono::milliseconds kEsperaIndice{15000};

// Makes the index (or drops it, with `crear` false) in each of `companias`,
// each on an attachment of its own and in a transaction of its own, so that
// a company has it whole or not at all. A company that fails is named with
// its reason and the others go on; the same call again finishes the job (a
// company already as asked is left alone). A company whose change is still
// waiting after `espera` is stopped and named. `paso` hears each step
// before it is taken.
ResultadoIndice cambiarIndice(Sesion& sesion, const QStringList& companias, bool crear,
                              const std::function<void(const QString&)>& paso,
                              std::chrono::milliseconds espera = kEsperaIndice);

// The questions asked before making and before dropping it.
QString preguntaCrearIndice(const QStringList& companias);
QString preguntaQuitarIndice(const QStringList& companias);

} // namespace seguridad
