#pragma once

namespace platform {
class Connection;
}

// Whether what a connection's attachment sends and receives travels
// encrypted over the network, as the server tells it
// (rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED')). An attachment with no
// network in between (an embedded one) counts as encrypted: nothing can be
// read on the way. Connects when the connection is not connected yet;
// throws DbError when the server cannot be asked.
bool conexionCifrada(platform::Connection& conexion);
