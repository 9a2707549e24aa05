#pragma once

// The database server's client library, called directly for what the
// driver offers no way to do: taking rows from a statement the driver
// prepared and executed without a QVariant per value, cancelling what an
// attachment is doing from another thread, and trying an attachment with
// client settings of its own. The library is the one the
// driver itself uses (the same file, so its handles are valid here too),
// loaded at run time by its platform name; without it each falls back or
// reports that it cannot act.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

class QLibrary;
class QSqlDatabase;
class QSqlQuery;

namespace platform {

// Loads the client library `name` ("fbclient", "gds32"), also through its
// versioned file name when only that one is installed. Null, with `error`
// set, when it cannot be loaded.
std::unique_ptr<QLibrary> loadClientLibrary(const QString& name, QString& error);
// The first of `names` that loads, its name in `loaded`. Null when none
// does, `error` then saying why the first one did not.
std::unique_ptr<QLibrary> loadClientLibrary(const QStringList& names, QString& error,
                                            QString* loaded = nullptr);
// The names the client library goes by, in the order they are tried:
// "fbclient", then "gds32" (the name older Windows installations give it).
QStringList clientLibraryNames();

namespace fbclient {

// Milliseconds in a day: a timestamp is held as its Julian day times this
// plus the milliseconds since midnight.
constexpr qint64 kMsecsPerDay = 86400000;

// Loads the library now: a reader loads it on the program's main thread
// before its worker needs it, so that its loader belongs to that thread.
void load();

// The library's own version text; empty when it cannot be loaded.
QString clientVersion();

// The attachment of an open database of the driver; 0 when there is none.
quintptr attachmentOf(const QSqlDatabase& db);

// Asks the server to stop the operation the attachment is running now
// (fb_cancel_raise); the attachment stays usable. False when the request
// could not be made (no library, no such attachment).
bool cancelOperation(quintptr attachment);

// Runs `sql` (a statement without parameters or result, such as a
// definition) on the attachment in a transaction of its own and commits it.
// The transaction waits at most `lockTimeout` seconds for rows another
// transaction holds, where the driver's would wait for as long as that one
// lasts. Throws DbError: the server's text, or of kind Connection with
// lostConnectionText() when the attachment is gone; `committing` then says
// whether the commit had been sent (what the server kept is unknown).
void executeAndCommit(quintptr attachment, const QString& sql, int lockTimeout, bool& committing);

// The outcome of a trial attachment.
struct AttachAttempt {
    bool attached = false;
    bool noClient = false; // the library could not be loaded
    QList<long> codes;     // the error codes of the status vector, in order
    QString text;          // the server's message
    bool has(long code) const { return codes.contains(code); }
};

// Attaches to `database` as `user` with `password` and detaches at once,
// to learn whether the server lets them in. `config` is client
// configuration for this attachment alone (isc_dpb_config, in the form of
// firebird.conf lines, e.g. "AuthClient = Legacy_Auth"). User and password
// go in the workstation's 8-bit encoding, as the account calls send them;
// the caller wipes its copy of the password.
AttachAttempt tryAttach(const QString& database, const QString& user, const QString& password,
                        const QString& config = {});

// The rows of an executed query, fetched by the client library straight
// into one row buffer. Only results of plain columns (texts other than
// binary ones, integers and scaled integers, floating numbers, dates,
// times, timestamps) are read this way: open() gives null for any other,
// and the caller reads through the driver instead.
class RowFetch {
public:
    enum class Type { Text, FixedText, Integer, Float, Double, Date, Time, Timestamp };

    static std::unique_ptr<RowFetch> open(const QSqlQuery& query);
    ~RowFetch();
    RowFetch(const RowFetch&) = delete;
    RowFetch& operator=(const RowFetch&) = delete;

    int columns() const { return int(columns_.size()); }
    Type type(int column) const { return columns_[column].type; }

    // The next row into the buffer: false at the end of the result. A
    // failure (the server's error, a cancelled operation) throws DbError.
    bool next();

    bool isNull(int column) const { return columns_[column].indicator < 0; }
    // Text as sent (UTF-8 on the system's connections); fixed-width text
    // without its trailing blanks.
    QByteArrayView text(int column) const;
    // Integers, scaled integers (the unscaled value) and dates (Julian day),
    // times (milliseconds since midnight) and timestamps (Julian day ×
    // kMsecsPerDay + milliseconds).
    qint64 integer(int column) const;
    double real(int column) const;

private:
    struct Column {
        Type type;
        short sqlType;
        short length;
        short indicator = 0;
        std::vector<char> data;
    };
    RowFetch() = default;

    quintptr statement_ = 0;
    std::vector<Column> columns_;
    std::unique_ptr<char[]> descriptor_; // the XSQLDA pointing at the columns' buffers
};

} // namespace fbclient
} // namespace platform
