#include "platform/data/transaction.h"

#include "platform/data/connection.h"

#include <QSqlError>

namespace platform {

void inTransaction(Connection& connection, const std::function<void(QSqlDatabase&)>& steps,
                   DbError::Kind kind) {
    connection.ensureConnected();
    QSqlDatabase db = connection.database();
    // The error to throw: the steps' own, or word that the attachment is
    // gone, whichever the texts and the database's last error say.
    const auto failure = [&](const QString& text) {
        const bool lost =
            connection.isLost() || connection.lost(text) || connection.lost(db.lastError());
        return lost ? DbError(DbError::Kind::Connection, lostConnectionText())
                    : DbError(kind, text);
    };
    if (!db.transaction())
        throw failure(errorText(db.lastError()));
    try {
        steps(db);
        if (!db.commit())
            throw DbError(kind, errorText(db.lastError()));
    } catch (const DbError& error) {
        db.rollback();
        throw failure(error.text());
    } catch (...) {
        db.rollback();
        throw;
    }
}

} // namespace platform
