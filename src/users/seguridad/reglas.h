#pragma once

#include "common/bitacora.h"
#include "users/seguridad/accesos.h"

#include <QList>
#include <QString>

namespace platform {
class Connection;
}

// Incompatible duties: rules the administrator defines, each two or more
// sets ("sides") of options that one user must not hold together in one
// company (entering a supplier's invoice and approving its payment). A rule
// is broken where a user may use options of two of its sides or more.
namespace seguridad {

// An option as ACCESO_USUARIO keeps it.
struct OpcionGuardada {
    QString modulo;
    int numero = 0;
    bool operator==(const OpcionGuardada&) const = default;
};

struct Regla {
    int id = 0; // 0: not stored yet
    QString nombre;
    QString descripcion;
    QList<QList<OpcionGuardada>> lados;
    // The options of the catalogue of each side.
    QList<Opciones> opcionesPorLado() const;
};

// Where a rule is broken: a user in a company, with the options held on
// each side (catalogue indices; empty for a side not held).
struct Incumplimiento {
    int regla = 0; // index in the list of rules
    QString codigo;
    QString nombre;
    QString compania;
    bool administrador = false; // holds everything by definition
    QList<QList<int>> porLado;
};
QList<Incumplimiento> incumplimientos(const Accesos& accesos, const QList<Regla>& reglas);

// The rules a set of options breaks (the rights editor's tree as it stands).
QList<int> reglasRotas(const QList<Regla>& reglas, const Opciones& opciones);
// "Incompatible: Regla A (FACTURACION 3 / TESORERIA 1); Regla B (...)".
QString textoIncompatible(const QList<Regla>& reglas, const QList<int>& rotas,
                          const Opciones& opciones);
// "FACTURACION 2, TESORERIA 1" for a list of options.
QString porModulos(const QList<int>& opciones);

// The rules stored in the general database (MANT_REGLAS). The tables must
// exist (comun::asegurarTablas). Throws DbError.
QList<Regla> leerReglas(platform::Connection& general);
// Stores a rule (new when its id is 0: the id it gets is set) with its
// options, or deletes one, in one transaction with its row of the change
// log (the rule before and after, as regla::textoRegla says it). Throws
// DbError.
void grabarRegla(platform::Connection& general, Regla& regla, const bitacora::Autor& autor);
void borrarRegla(platform::Connection& general, int id, const bitacora::Autor& autor);
// Whether the rules' tables exist; a database without them has no rules.
bool hayTablasDeReglas(platform::Connection& general);
// What a login told "no permission" on the rules' tables is told, with the
// grant that would let it read them; empty for any other error.
QString reglasSinPermiso(const QString& usuario, const QString& error);

} // namespace seguridad
