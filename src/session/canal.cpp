#include "session/canal.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"

bool conexionCifrada(platform::Connection& conexion) {
    platform::DataSet consulta(QStringLiteral("CCifrado"), &conexion);
    consulta.setCommandText(
        QStringLiteral("select rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') from rdb$database"));
    consulta.open();
    // "TRUE" or "FALSE" over the network; null for an embedded attachment.
    return consulta.textAt(0, 0).trimmed() != QLatin1String("FALSE");
}
