#pragma once

#include "users/operaciones.h"

#include <QList>
#include <QString>

// Access rights compared option by option, in memory: what a save or a copy
// would change, and where two users differ. Everything works on one entry
// per option of the catalogue, in its order (catalogo::opciones()).
namespace usuarios {

// An option's right as stored: no row, or the first stored row's grant.
enum class Guardado : char { SinFila, No, Si };

// One entry per option of the catalogue.
using Estados = QList<Guardado>;

// Only a row with "S" grants an option: a missing row grants nothing.
inline bool concede(Guardado estado) {
    return estado == Guardado::Si;
}

// The stored rights of a user per option of the catalogue. Options that
// share a number take the same (first) row, as the editor reads them.
Estados porOpcion(const QList<Derecho>& derechos);

// An option (index in the catalogue) granted in one state and not in the other.
struct Diferencia {
    int opcion = 0;
    Guardado antes = Guardado::SinFila;
    Guardado despues = Guardado::SinFila;
};

// The options whose grant changes from `antes` to `despues`, in catalogue
// order. A missing row and a row with "N" are the same right.
QList<Diferencia> diferencias(const Estados& antes, const Estados& despues);

struct Balance {
    int conceder = 0;
    int quitar = 0;
    bool vacio() const { return conceder == 0 && quitar == 0; }
};
Balance balance(const QList<Diferencia>& lista);

// What a copy of `origen`'s stored rows onto `destino` changes, counted
// per stored module and option number (the rows the copy moves, also those
// of no option of the catalogue); the first row of a number decides.
Balance efectoCopia(const QList<Derecho>& origen, const QList<Derecho>& destino);

// "Cambios sin grabar: 3 por conceder, 1 por quitar"; empty without changes.
QString textoPendientes(const Balance& pendientes);

// What a copy would do to its destination: "Se concederán N opciones y se
// quitarán M al usuario X", and whether the destination has no stored rights.
QString textoCopia(const Balance& efecto, const QString& destino, bool destinoSinDerechos);

// "Sí", "No" or "Sin registro".
QString textoEstado(Guardado estado);

// Per module, in catalogue order, the number of options of the list:
// "BANCOS 2, FACTURACION 3".
QString cuentaPorModulo(const QList<Diferencia>& lista);

} // namespace usuarios
