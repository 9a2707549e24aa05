#include "users/controles.h"

#include "platform/data/dataset.h"
#include "session/sesion.h"

using platform::FieldKind;

namespace usuarios {

platform::DataSet* usuariosGenerales(Sesion& sesion, QObject* dueno, const QString& nombre) {
    return sesion.cliente(sesion.TUsuario, nombre,
                          {{QStringLiteral("USUA_COD"), FieldKind::String, 12, true,
                            QStringLiteral("Código")},
                           {QStringLiteral("USUA_NOMBRE"), FieldKind::String, 60, false,
                            QStringLiteral("Nombre")},
                           {QStringLiteral("USUA_ADMIN"), FieldKind::FixedString, 1, false,
                            QStringLiteral("Administrador")}},
                          dueno);
}

platform::DataSet* companias(Sesion& sesion, QObject* dueno, const QString& nombre) {
    return sesion.cliente(sesion.TCompania, nombre,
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
