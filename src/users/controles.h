#pragma once

#include "session/sesion.h"

class QObject;
class QString;
namespace platform {
class Connection;
class DataSet;
} // namespace platform

namespace usuarios {

// The tables and queries the windows of user administration read through
// their providers: on the general database (the session's `orvilex`) or on
// a company's connection.
Fuente TUsuario(Sesion& sesion);                  // USUARIO of the general database
Fuente TCompania(Sesion& sesion);                 // COMPANIA
Fuente TCompusuario(Sesion& sesion);              // COMPANIA_USUARIO
Fuente QUsuarios(Sesion& sesion);                 // "select * from usuario"
Fuente TUser(platform::Connection& compania);     // the company's USUARIO
Fuente TAgencias(platform::Connection& compania); // the company's SUCURSALES

// The client dataset over the general database's USUARIO with its three fields.
platform::DataSet* usuariosGenerales(Sesion& sesion, QObject* dueno, const QString& nombre);

// The client dataset over the general database's COMPANIA.
platform::DataSet* companias(Sesion& sesion, QObject* dueno, const QString& nombre);

} // namespace usuarios
