#pragma once

#include "platform/server/serverusers.h"

#include <QString>

class Sesion;

// The server's own accounts of the suite's users. A user's code names its
// account; the server's user-management calls do not keep every code as it
// is (they cut a name at its first blank, change only the letters a-z to
// upper case, drop double quotes and refuse more than 31 bytes), so every
// account call goes through nombreCuenta(), which refuses a code the server
// would store under another name before anything is touched.
namespace usuarios {

// The account a code names: `nombre` is the code with a-z in upper case, as
// the server keeps it; when the server would keep another name, `nombre` is
// empty and `motivo` says why ("tiene espacios", ...).
struct NombreCuenta {
    QString nombre;
    QString motivo;
    bool valido() const { return motivo.isEmpty(); }
};
NombreCuenta nombreCuenta(const QString& codigo);

// "El código «ab cd» no sirve para una cuenta del servidor: tiene espacios."
QString mensajeCodigoNoValido(const QString& codigo, const QString& motivo);

// Why the stored code `codigo` may not be given to the server's account
// calls, or empty when it may: a code the server would keep under another
// name, or one that is not its account's name as stored (lower-case
// letters: the server takes it for the upper-case code, which may be
// another user's, named then). The general database is asked for that twin.
QString cuentaNoPropia(Sesion& sesion, const QString& codigo);

// Whether a code names the server's administrator, however it is written.
bool esAdministradorServidor(const QString& codigo);

enum class OperacionCuenta { Crear, Borrar, CambiarClave };

// What the administrator is told when the server refuses an operation on
// an account: each operation has its own wording for the server's codes.
QString mensajeCuenta(OperacionCuenta operacion, const platform::ServerUsers::Result& resultado);

// What the administrator is told when the server's client library is missing.
QString mensajeSinCliente();

struct RespuestaCuenta {
    bool hecha = false;          // the server did it
    bool sinCliente = false;     // the client library could not be loaded
    bool codigoNoValido = false; // refused before the server was asked
    bool noExiste = false;       // the server has no such account
    bool sinConexion = false;    // the server could not be reached
    bool detenida = false;       // not asked: its row of the change log cannot be written
    QString cuenta;              // the account name the server was given
    QString mensaje;             // the refusal to show; empty when done
    QString sinBitacora;         // done, but its row of the change log is missing: why
};

// Creates, deletes or changes the password of the server account of the
// user `codigo` on the server of the login, as the logged-in administrator.
// `clave` is the account's password (not used for a deletion). What the
// server answered, done or refused, goes to the change log of the general
// database right after (never the password). A log that cannot be written
// stops the call before the server is asked; one that fails after the
// server answered is said in `sinBitacora`.
RespuestaCuenta cuentaServidor(Sesion& sesion, OperacionCuenta operacion, const QString& codigo,
                               const QString& clave = {});

} // namespace usuarios
