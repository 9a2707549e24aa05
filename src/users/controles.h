#pragma once

class QObject;
class QString;
class Sesion;
namespace platform {
class DataSet;
}

namespace usuarios {

// The client dataset over the general database's USUARIO (the session's
// TUsuario) with its three fields.
platform::DataSet* usuariosGenerales(Sesion& sesion, QObject* dueno, const QString& nombre);

// The client dataset over the general database's COMPANIA (TCompania).
platform::DataSet* companias(Sesion& sesion, QObject* dueno, const QString& nombre);

} // namespace usuarios
