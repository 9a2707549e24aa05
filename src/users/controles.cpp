#include "users/controles.h"

#include "platform/data/dataset.h"
#include "session/sesion.h"

using platform::FieldKind;

namespace usuarios {

Fuente TUsuario(Sesion& sesion) {
    return {QStringLiteral("TUsuario"), &sesion.orvilex, QStringLiteral("USUARIO"), {}};
}

Fuente TCompania(Sesion& sesion) {
    return {QStringLiteral("TCompania"), &sesion.orvilex, QStringLiteral("COMPANIA"), {}};
}

Fuente TCompusuario(Sesion& sesion) {
    return {
        QStringLiteral("TCompusuario"), &sesion.orvilex, QStringLiteral("COMPANIA_USUARIO"), {}};
}

Fuente QUsuarios(Sesion& sesion) {
    return {
        QStringLiteral("QUsuarios"), &sesion.orvilex, {}, QStringLiteral("select * from usuario")};
}

Fuente TUser(platform::Connection& compania) {
    return {QStringLiteral("TUser"), &compania, QStringLiteral("USUARIO"), {}};
}

Fuente TAgencias(platform::Connection& compania) {
    return {QStringLiteral("TAgencias"), &compania, QStringLiteral("SUCURSALES"), {}};
}

platform::DataSet* usuariosGenerales(Sesion& sesion, QObject* dueno, const QString& nombre) {
    return sesion.cliente(
        TUsuario(sesion), nombre,
        {{QStringLiteral("USUA_COD"), FieldKind::String, 12, true, QStringLiteral("Código")},
         {QStringLiteral("USUA_NOMBRE"), FieldKind::String, 60, false, QStringLiteral("Nombre")},
         {QStringLiteral("USUA_ADMIN"), FieldKind::FixedString, 1, false,
          QStringLiteral("Administrador")}},
        dueno);
}

platform::DataSet* companias(Sesion& sesion, QObject* dueno, const QString& nombre) {
    return sesion.cliente(TCompania(sesion), nombre,
                          {{QStringLiteral("COMP_COD"), FieldKind::FixedString, 3, true},
                           {QStringLiteral("COM_NOMBRE"), FieldKind::String, 80},
                           {QStringLiteral("COMP_NIT"), FieldKind::String, 20},
                           {QStringLiteral("COMP_LOGO"), FieldKind::Blob, 0},
                           {QStringLiteral("COMP_DIR"), FieldKind::String, 140},
                           {QStringLiteral("COMP_TELS"), FieldKind::String, 140},
                           {QStringLiteral("COMP_ENCABEZADO"), FieldKind::String, 140}},
                          dueno);
}

} // namespace usuarios
