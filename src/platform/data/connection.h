#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QSqlError;

namespace platform {

// One named database connection. Parameters are set by name; names compare
// without regard to case and an empty value removes the parameter.
// "Database", "User_Name" and "password" map to the QIBASE database name,
// user and password. No default credentials and no role are ever sent.
class Connection {
public:
    explicit Connection(const QString& name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return name_; }

    void setParam(const QString& param, const QString& value);
    // Where the password comes from: asked for each time an attachment is
    // made and wiped right after, so that no clear copy stays with the
    // connection or its database object. Without one, "password" is used.
    void setPasswordSource(std::function<QString()> source);
    // Where and as whom to attach, the password read from `password` at each
    // attachment: for a connection of a worker thread, whose caller keeps
    // the password alive while it is used and wipes it after.
    void setTarget(const QString& database, const QString& user, const QString& password);
    QString param(const QString& param) const;
    bool hasParam(const QString& param) const;

    // Opens the connection with the current parameters; throws DbError.
    void connect();
    void disconnect();
    bool connected() const;
    // Connects when not connected yet (what a dataset does when it opens),
    // and again when the attachment was found lost.
    void ensureConnected();

    // Whether an error says the attachment is gone (server restarted or
    // shut down, link dropped). Such an error marks the connection lost: the
    // next use connects again.
    bool lost(const QSqlError& error);
    bool lost(const QString& errorText);
    bool isLost() const { return lost_; }

    QSqlDatabase database() const;

    // Where and as whom the connection attaches, taken apart so that an
    // attachment of its own can be made elsewhere (in another thread: a Qt
    // SQL connection belongs to the thread that opened it).
    struct Settings {
        QString database;
        QString user;
        QString password;
        bool operator==(const Settings&) const = default;
    };
    Settings settings() const;
    // Gives a database object the settings and the connections' options.
    static void configure(QSqlDatabase& db, const Settings& settings);
    // Opens a database object configured with a password, then takes the
    // password back from it and wipes it; false when the open failed.
    static bool openAndForget(QSqlDatabase& db);
    // Whether an error text says the attachment is gone (see lost()).
    static bool saysLost(const QString& errorText);

private:
    QString name_;
    QMap<QString, QString> params_; // keys in lower case
    std::function<QString()> passwordSource_;
    bool lost_ = false;
};

} // namespace platform
