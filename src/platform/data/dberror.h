#pragma once

#include <QString>
#include <stdexcept>

class QSqlError;

namespace platform {

// A failure of the database layer. `text()` is the server's (or the data
// layer's) message as raised; the error handler translates it for people.
class DbError : public std::runtime_error {
public:
    // Conflict: the transaction lost a row to a concurrent one that
    // committed meanwhile; run again from its start, it may succeed.
    enum class Kind { Connection, Statement, Apply, Client, Conflict };

    DbError(Kind kind, const QString& text)
        : std::runtime_error(text.toStdString())
        , kind_(kind)
        , text_(text) {}

    Kind kind() const { return kind_; }
    const QString& text() const { return text_; }

private:
    Kind kind_;
    QString text_;
};

// What people are told when a change or statement could not reach the
// server because the connection was lost; the connection is opened again
// at its next use.
QString lostConnectionText();

// The text of a driver error: the server's message, or the driver's own
// when the server said nothing.
QString errorText(const QSqlError& error);

// An operation abandoned on purpose after its error was already reported.
// Unwinds the caller's work and is then ignored by the application hook.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "abort"; }
};

} // namespace platform
