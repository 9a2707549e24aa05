#pragma once

#include "platform/data/dberror.h"

#include <QSqlDatabase>
#include <functional>

namespace platform {

class Connection;

// Runs `steps` in ONE transaction on the connection's database (connecting
// first when needed) and commits when they return. When they throw a
// DbError, or the server refuses the begin or the commit, the transaction
// is rolled back and a DbError is thrown: of kind Connection with
// lostConnectionText() when the attachment is gone (the connection is then
// marked lost and attaches again at its next use), else of `kind` with the
// server's or the steps' text. Any other exception rolls back and passes.
void inTransaction(Connection& connection, const std::function<void(QSqlDatabase&)>& steps,
                   DbError::Kind kind = DbError::Kind::Statement);

} // namespace platform
