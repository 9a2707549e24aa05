#include "users/controles.h"

#include "platform/data/dataset.h"
#include "session/sesion.h"

using platform::FieldKind;

namespace usuarios {

platform::DataSet* usuariosGenerales(Sesion& sesion, QObject* dueno, const QString& nombre) {
    return sesion.cliente(sesion.TUsuario, nombre,
                          {{QStringLiteral("USUA_COD"), FieldKind::String, 12, true},
                           {QStringLiteral("USUA_NOMBRE"), FieldKind::String, 60},
                           {QStringLiteral("USUA_ADMIN"), FieldKind::FixedString, 1}},
                          dueno);
}

} // namespace usuarios
