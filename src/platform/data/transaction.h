#pragma once

#include "platform/data/dberror.h"

#include <QSqlDatabase>
#include <functional>

namespace platform {

class Connection;

// Runs `steps` in ONE transaction on the connection's database and commits
// when they return.
//
// Before the transaction starts the connection is attached (or attached
// again when found lost) and `checks`, when given, run on it: nothing is
// written yet, so an attachment found lost until then (server restarted,
// network cut) is made again, once, and the checks run again. A server that
// cannot be reached throws the connection's own DbError.
//
// When the checks or the steps throw a DbError, or the server refuses the
// begin or the commit, the transaction is rolled back and a DbError thrown:
// of kind Connection with lostConnectionText() when the attachment is gone
// (the connection is marked lost and attaches again at its next use), else
// the error as it was (the server's refusal of the begin or the commit as
// one of `kind`). Any other exception rolls back and passes on.
//
// Steps that throw a DbError of kind Conflict (they lost a row to a
// concurrent transaction that committed meanwhile) are rolled back and run
// again in a new transaction, after a short wait that grows and varies so
// that two writers fall out of step, up to kConflictAttempts times in all:
// steps must therefore start from what the database holds, never from what
// an earlier attempt did. When every attempt lost, the error is of kind
// Conflict with conflictText().
constexpr int kConflictAttempts = 12;
QString conflictText();
void inTransaction(Connection& connection, const std::function<void(QSqlDatabase&)>& steps,
                   DbError::Kind kind = DbError::Kind::Statement,
                   const std::function<void(QSqlDatabase&)>& checks = {});

} // namespace platform
