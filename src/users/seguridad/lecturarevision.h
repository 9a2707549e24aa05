#pragma once

#include "users/seguridad/hallazgos.h"

#include <functional>

class Sesion;

namespace seguridad {

// Reads everything the security review looks at, as the logged-in user:
// the server's accounts, two trial attachments (SYSDBA with the password
// Firebird installations come with, and one with the legacy authentication
// alone), whether the console's own attachment is encrypted, who may write
// the guarded tables in the general and every company database, and the
// reconciliation's inventory. The general database is read on the
// session's connection; each company, for both, on one attachment of its
// own, `hilos` companies at a time. A database that cannot be read is
// noted and the rest goes on. `estado` tells each step.
DatosRevision leerRevision(Sesion& sesion, int hilos,
                           const std::function<void(const QString&)>& estado);

// An attachment to `base` as `cuenta` with `clave`, through every
// authentication method the client knows (as any program of the suite may
// attach), closed at once. Entra, NoEntra when the server refuses the user
// or password, NoSeSabe with the server's answer otherwise.
Prueba probarClave(const QString& base, const QString& cuenta, const QString& clave);

// probarClave() as SYSDBA with the password Firebird installations come with.
Prueba probarClaveSysdba(const QString& base);

// Whether the server of `base` takes the legacy authentication: an
// attachment offering only that method, as an account that does not exist.
// A server that takes it answers that the user or password is wrong; one
// that does not, that the login failed. Without wire encryption a server
// that takes it answers the latter too, so then `usuario` with `clave` (the
// login's own) is tried by that method: let in, it takes it; refused, it
// cannot be told (the account may have no legacy password), and why.
// `cifrada`: the console's own attachment is encrypted.
Prueba probarLegacy(const QString& base, bool cifrada, const QString& usuario,
                    const QString& clave);

// The statement that reads, in one database, who may write the guarded
// tables, the roles' members, how many privileges each account holds and
// the tables' owners.
QString sentenciaPermisos();

} // namespace seguridad
