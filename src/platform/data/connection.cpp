#include "platform/data/connection.h"

#include "platform/data/dberror.h"
#include "platform/secret.h"

#include <QSqlError>

namespace platform {

QString errorText(const QSqlError& error) {
    return error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}

QString lostConnectionText() {
    return QStringLiteral("Se perdió la conexión con el servidor de base de datos (se reinició o "
                          "se cortó la red). Lo que no se había grabado sigue pendiente: vuelva a "
                          "intentarlo y se conectará de nuevo.");
}

Connection::Connection(const QString& name)
    : name_(name) {
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name_);
}

Connection::~Connection() {
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

void Connection::setParam(const QString& param, const QString& value) {
    if (value.isEmpty())
        params_.remove(param.toLower());
    else
        params_.insert(param.toLower(), value);
}

QString Connection::param(const QString& param) const {
    return params_.value(param.toLower());
}

bool Connection::hasParam(const QString& param) const {
    return params_.contains(param.toLower());
}

void Connection::setPasswordSource(std::function<QString()> source) {
    passwordSource_ = std::move(source);
}

void Connection::setTarget(const QString& database, const QString& user, const QString& password) {
    setParam(QStringLiteral("Database"), database);
    setParam(QStringLiteral("User_Name"), user);
    setPasswordSource([&password] { return password; });
}

void Connection::connect() {
    QSqlDatabase db = database();
    db.close();
    Settings s = settings();
    configure(db, s);
    wipe(s.password);
    lost_ = false;
    if (!openAndForget(db)) {
        const QSqlError error = db.lastError();
        throw DbError(DbError::Kind::Connection, errorText(error));
    }
}

void Connection::disconnect() {
    database().close();
    lost_ = false;
}

bool Connection::connected() const {
    return database().isOpen();
}

void Connection::ensureConnected() {
    if (lost_)
        disconnect();
    if (!connected())
        connect();
}

bool Connection::lost(const QSqlError& error) {
    return lost(errorText(error));
}

bool Connection::lost(const QString& text) {
    if (!saysLost(text))
        return false;
    lost_ = true;
    return true;
}

bool Connection::saysLost(const QString& text) {
    // The client library's texts for a lost attachment (network read and
    // write errors, shutdown of the attachment or of the server).
    static const char* const phrases[] = {"Error writing data to the connection",
                                          "Error reading data from the connection",
                                          "connection shutdown",
                                          "connection lost",
                                          "Connection lost",
                                          "Unable to complete network request",
                                          "connection rejected by remote interface",
                                          "database shutdown"};
    for (const char* phrase : phrases)
        if (text.contains(QLatin1String(phrase)))
            return true;
    return false;
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(name_, false);
}

Connection::Settings Connection::settings() const {
    return {param(QStringLiteral("Database")), param(QStringLiteral("User_Name")),
            passwordSource_ ? passwordSource_() : param(QStringLiteral("password"))};
}

bool Connection::openAndForget(QSqlDatabase& db) {
    const bool opened = db.open();
    QString held = db.password();
    db.setPassword(QString());
    wipe(held);
    return opened;
}

void Connection::configure(QSqlDatabase& db, const Settings& settings) {
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    // Text travels as UTF-8 whatever the databases' own character set is.
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
}

} // namespace platform
