#include "platform/data/transaction.h"

#include "platform/data/connection.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>

namespace platform {

namespace {

// One attempt: attached, checked, begun, the steps run and committed.
void attempt(Connection& connection, const std::function<void(QSqlDatabase&)>& steps,
             DbError::Kind kind, const std::function<void(QSqlDatabase&)>& checks) {
    QSqlDatabase db;
    // The error to throw: word that the attachment is gone when the
    // connection or the database's last error say so, else the error.
    const auto failure = [&](const DbError& error) {
        const bool lost = connection.isLost() || connection.lost(db.lastError());
        return lost ? DbError(DbError::Kind::Connection, lostConnectionText()) : error;
    };
    for (int attempt = 0;; ++attempt) {
        try {
            connection.ensureConnected();
        } catch (const DbError& error) {
            throw failure(error);
        }
        db = connection.database();
        try {
            if (checks)
                checks(db);
            if (db.transaction())
                break;
            throw DbError(kind, errorText(db.lastError()));
        } catch (const DbError& error) {
            if (attempt == 0 && connection.lost(error.text()))
                continue;
            throw failure(error);
        }
    }
    try {
        steps(db);
        if (!db.commit())
            throw DbError(kind, errorText(db.lastError()));
    } catch (const DbError& error) {
        db.rollback();
        // Told by the failure's own text: the database's last error may be
        // an older one (the loss that made this attempt attach again).
        if (connection.isLost() || connection.lost(error.text()))
            throw DbError(DbError::Kind::Connection, lostConnectionText());
        throw;
    } catch (...) {
        db.rollback();
        throw;
    }
}

} // namespace

QString conflictText() {
    return QStringLiteral("Otra estación estaba grabando lo mismo al mismo tiempo y no se pudo "
                          "grabar después de varios intentos. No se grabó nada: vuelva a "
                          "intentarlo.");
}

void inTransaction(Connection& connection, const std::function<void(QSqlDatabase&)>& steps,
                   DbError::Kind kind, const std::function<void(QSqlDatabase&)>& checks) {
    for (int run = 1;; ++run) {
        try {
            attempt(connection, steps, kind, checks);
            return;
        } catch (const DbError& error) {
            if (error.kind() != DbError::Kind::Conflict)
                throw;
            if (run >= kConflictAttempts)
                throw DbError(DbError::Kind::Conflict, conflictText());
        }
        // The other writer is let finish: 5 to 10 ms times the attempt.
        const int pause = 5 * run + int(QRandomGenerator::global()->bounded(5 * run));
        QThread::msleep(static_cast<unsigned long>(pause));
    }
}

} // namespace platform
