#include "platform/data/fbclient.h"

#include "platform/data/connection.h"
#include "platform/data/dberror.h"
#include "platform/secret.h"

#include <QLibrary>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <ibase.h>
#include <type_traits>

namespace platform {

std::unique_ptr<QLibrary> loadClientLibrary(const QString& name, QString& error) {
    auto library = std::make_unique<QLibrary>(name);
    bool ok = library->load();
#ifndef Q_OS_WIN
    if (!ok) {
        // Without the development package only the versioned file is installed.
        library->setFileNameAndVersion(name, 2);
        ok = library->load();
    }
#endif
    if (!ok) {
        error = library->errorString();
        return nullptr;
    }
    error.clear();
    return library;
}

std::unique_ptr<QLibrary> loadClientLibrary(const QStringList& names, QString& error,
                                            QString* loaded) {
    QString first;
    for (const QString& name : names) {
        QString failure;
        if (auto library = loadClientLibrary(name, failure)) {
            if (loaded)
                *loaded = name;
            error.clear();
            return library;
        }
        if (first.isEmpty())
            first = failure;
    }
    error = first;
    return nullptr;
}

QStringList clientLibraryNames() {
    return {QStringLiteral("fbclient"), QStringLiteral("gds32")};
}

namespace fbclient {

namespace {

using DescribeCall = ISC_STATUS(ISC_EXPORT*)(ISC_STATUS*, isc_stmt_handle*, unsigned short,
                                             XSQLDA*);
using FetchCall = ISC_STATUS(ISC_EXPORT*)(ISC_STATUS*, isc_stmt_handle*, unsigned short,
                                          const XSQLDA*);
using InterpretCall = ISC_LONG(ISC_EXPORT*)(ISC_SCHAR*, unsigned int, const ISC_STATUS**);
using CancelCall = ISC_STATUS(ISC_EXPORT*)(ISC_STATUS*, isc_db_handle*, ISC_USHORT);
using VersionCall = void(ISC_EXPORT*)(ISC_SCHAR*);
using AttachCall = ISC_STATUS(ISC_EXPORT*)(ISC_STATUS*, short, const ISC_SCHAR*, isc_db_handle*,
                                           short, const ISC_SCHAR*);
using DetachCall = ISC_STATUS(ISC_EXPORT*)(ISC_STATUS*, isc_db_handle*);
using StartCall = ISC_STATUS(ISC_EXPORT*)(ISC_STATUS*, isc_tr_handle*, short, void*);
using ImmediateCall = ISC_STATUS(ISC_EXPORT*)(ISC_STATUS*, isc_db_handle*, isc_tr_handle*,
                                              unsigned short, const ISC_SCHAR*, unsigned short,
                                              const XSQLDA*);
using EndCall = ISC_STATUS(ISC_EXPORT*)(ISC_STATUS*, isc_tr_handle*);

// The calls of the client library the driver links.
struct Client {
    std::unique_ptr<QLibrary> library;
    DescribeCall describe = nullptr;
    FetchCall fetch = nullptr;
    InterpretCall interpret = nullptr;
    CancelCall cancel = nullptr;
    VersionCall version = nullptr;
    AttachCall attach = nullptr;
    DetachCall detach = nullptr;
    StartCall start = nullptr;
    ImmediateCall immediate = nullptr;
    EndCall commit = nullptr;
    EndCall rollback = nullptr;

    Client() {
        QString error;
        library = loadClientLibrary(clientLibraryNames(), error);
        if (!library)
            return;
        describe = reinterpret_cast<DescribeCall>(library->resolve("isc_dsql_describe"));
        fetch = reinterpret_cast<FetchCall>(library->resolve("isc_dsql_fetch"));
        interpret = reinterpret_cast<InterpretCall>(library->resolve("fb_interpret"));
        cancel = reinterpret_cast<CancelCall>(library->resolve("fb_cancel_operation"));
        version = reinterpret_cast<VersionCall>(library->resolve("isc_get_client_version"));
        attach = reinterpret_cast<AttachCall>(library->resolve("isc_attach_database"));
        detach = reinterpret_cast<DetachCall>(library->resolve("isc_detach_database"));
        start = reinterpret_cast<StartCall>(library->resolve("isc_start_multiple"));
        immediate = reinterpret_cast<ImmediateCall>(library->resolve("isc_dsql_execute_immediate"));
        commit = reinterpret_cast<EndCall>(library->resolve("isc_commit_transaction"));
        rollback = reinterpret_cast<EndCall>(library->resolve("isc_rollback_transaction"));
    }
    bool canExecute() const { return start && immediate && commit && rollback && interpret; }
    bool canFetch() const { return describe && fetch && interpret; }
};

// Loaded once, on first need, from whichever thread needs it first.
const Client& client() {
    static const Client c;
    return c;
}

// A handle of the driver as the client library's type. The driver wraps it
// in a QVariant of the handle's own type ("uint" where handles are
// numbers, "void*" where they are pointers).
bool apiHandle(const QVariant& wrapped, FB_API_HANDLE& handle) {
    if (!wrapped.isValid() || wrapped.metaType().sizeOf() != qsizetype(sizeof(FB_API_HANDLE)))
        return false;
    const QByteArray type = wrapped.typeName();
    if (type != "uint" && type != "void*" && !type.startsWith("isc_"))
        return false;
    std::memcpy(&handle, wrapped.constData(), sizeof handle);
    return true;
}

// Handles are numbers or pointers depending on the platform.
template <typename Handle> quintptr toQuint(Handle handle) {
    if constexpr (std::is_pointer_v<Handle>)
        return reinterpret_cast<quintptr>(handle);
    else
        return quintptr(handle);
}

template <typename Handle = FB_API_HANDLE> Handle fromQuint(quintptr handle) {
    if constexpr (std::is_pointer_v<Handle>)
        return reinterpret_cast<Handle>(handle);
    else
        return Handle(handle);
}

// The status vector's messages, joined as the driver joins them.
QString statusText(const ISC_STATUS* status) {
    QString text;
    char buffer[512];
    const ISC_STATUS* cursor = status;
    while (client().interpret(buffer, sizeof buffer, &cursor)) {
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += QString::fromUtf8(buffer);
    }
    return text;
}

bool failed(const ISC_STATUS* status) {
    return status[0] == isc_arg_gds && status[1] > 0;
}

// Days from the start of the Julian calendar to the client library's day 0
// (17 November 1858).
constexpr qint64 kJulianOfDayZero = 2400001;

} // namespace

void load() {
    client();
}

quintptr attachmentOf(const QSqlDatabase& db) {
    FB_API_HANDLE handle{};
    if (!db.isOpen() || !db.driver() || !apiHandle(db.driver()->handle(), handle))
        return 0;
    return toQuint(handle);
}

QString clientVersion() {
    if (!client().version)
        return {};
    // The library writes at most a line ("LI-V3.0.11.33637 Firebird 3.0").
    char text[256] = {};
    client().version(text);
    text[sizeof text - 1] = '\0';
    return QString::fromLatin1(text).trimmed();
}

bool cancelOperation(quintptr attachment) {
    if (!attachment || !client().cancel)
        return false;
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    isc_db_handle handle = fromQuint(attachment);
    client().cancel(status, &handle, fb_cancel_raise);
    return !failed(status);
}

void executeAndCommit(quintptr attachment, const QString& sql, int lockTimeout, bool& committing) {
    committing = false;
    if (!attachment || !client().canExecute())
        throw DbError(DbError::Kind::Client,
                      QStringLiteral("No se pudo usar la biblioteca cliente de Firebird."));
    const Client& api = client();
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    const auto error = [&status] {
        const QString text = statusText(status);
        return Connection::saysLost(text) ? DbError(DbError::Kind::Connection, lostConnectionText())
                                          : DbError(DbError::Kind::Statement, text);
    };
    isc_db_handle database = fromQuint(attachment);
    // A write snapshot that waits for another transaction's rows at most
    // lockTimeout seconds (the value a little-endian number of 4 bytes).
    const quint32 seconds = quint32(std::max(1, lockTimeout));
    const char tpb[] = {isc_tpb_version3,
                        isc_tpb_write,
                        isc_tpb_concurrency,
                        isc_tpb_wait,
                        isc_tpb_lock_timeout,
                        4,
                        char(seconds & 0xFF),
                        char((seconds >> 8) & 0xFF),
                        char((seconds >> 16) & 0xFF),
                        char((seconds >> 24) & 0xFF)};
    struct {
        isc_db_handle* database;
        long length;
        const char* tpb;
    } teb{&database, long(sizeof tpb), tpb};
    isc_tr_handle transaction = 0;
    if (api.start(status, &transaction, 1, &teb))
        throw error();
    // Once begun, a failure rolls the transaction back before it is told.
    const auto abandon = [&] {
        const DbError failure = error();
        ISC_STATUS ignored[ISC_STATUS_LENGTH] = {};
        api.rollback(ignored, &transaction);
        return failure;
    };
    const QByteArray text = sql.toUtf8();
    if (api.immediate(status, &database, &transaction, 0, text.constData(), SQL_DIALECT_V6,
                      nullptr))
        throw abandon();
    committing = true;
    if (api.commit(status, &transaction))
        throw abandon();
}

namespace {

// Appends a DPB item with a text value; false when the text is too long
// for one (255 bytes).
bool addItem(QByteArray& dpb, char item, const QByteArray& value) {
    if (value.size() > 255)
        return false;
    dpb.append(item);
    dpb.append(char(value.size()));
    dpb.append(value);
    return true;
}

} // namespace

AttachAttempt tryAttach(const QString& database, const QString& user, const QString& password,
                        const QString& config) {
    AttachAttempt attempt;
    if (!client().attach || !client().detach || !client().interpret) {
        attempt.noClient = true;
        return attempt;
    }
    QByteArray secret = password.toLocal8Bit();
    QByteArray dpb(1, char(isc_dpb_version1));
    const bool fits = addItem(dpb, isc_dpb_user_name, user.toLocal8Bit()) &&
                      addItem(dpb, isc_dpb_password, secret) &&
                      (config.isEmpty() || addItem(dpb, isc_dpb_config, config.toUtf8()));
    wipe(secret);
    if (!fits) {
        wipe(dpb);
        attempt.text = QStringLiteral("user, password or configuration too long");
        return attempt;
    }
    const QByteArray path = database.toLocal8Bit();
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    isc_db_handle handle = 0;
    client().attach(status, short(path.size()), path.constData(), &handle, short(dpb.size()),
                    dpb.constData());
    wipe(dpb);
    if (!failed(status)) {
        attempt.attached = true;
        ISC_STATUS detached[ISC_STATUS_LENGTH] = {};
        client().detach(detached, &handle);
        return attempt;
    }
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
        if (status[i] == isc_arg_gds)
            attempt.codes.append(long(status[i + 1]));
        i += status[i] == isc_arg_cstring ? 3 : 2;
    }
    attempt.text = statusText(status);
    return attempt;
}

std::unique_ptr<RowFetch> RowFetch::open(const QSqlQuery& query) {
    if (!client().canFetch() || !query.result())
        return nullptr;
    FB_API_HANDLE statement{};
    if (!apiHandle(query.result()->handle(), statement) || !toQuint(statement))
        return nullptr;
    // Describe the output as the driver did when it prepared the statement.
    int count = std::max(1, int(query.record().count()));
    std::unique_ptr<char[]> memory;
    XSQLDA* sqlda = nullptr;
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    for (int attempt = 0; attempt < 2; ++attempt) {
        memory = std::make_unique<char[]>(XSQLDA_LENGTH(count));
        sqlda = reinterpret_cast<XSQLDA*>(memory.get());
        std::memset(sqlda, 0, XSQLDA_LENGTH(count));
        sqlda->version = SQLDA_VERSION1;
        sqlda->sqln = short(count);
        if (client().describe(status, &statement, SQLDA_VERSION1, sqlda) || failed(status))
            return nullptr;
        if (sqlda->sqld <= sqlda->sqln)
            break;
        count = sqlda->sqld;
    }
    if (sqlda->sqld > sqlda->sqln || sqlda->sqld != query.record().count())
        return nullptr;

    std::unique_ptr<RowFetch> fetch(new RowFetch);
    fetch->statement_ = toQuint(statement);
    fetch->columns_.resize(sqlda->sqld);
    for (int i = 0; i < sqlda->sqld; ++i) {
        XSQLVAR& var = sqlda->sqlvar[i];
        Column& c = fetch->columns_[i];
        c.sqlType = short(var.sqltype & ~1);
        c.length = var.sqllen;
        constexpr short kOctets = 1; // binary text: the driver gives bytes, not text
        switch (c.sqlType) {
        case SQL_VARYING:
        case SQL_TEXT:
            if ((var.sqlsubtype & 0xFF) == kOctets)
                return nullptr;
            c.type = c.sqlType == SQL_TEXT ? Type::FixedText : Type::Text;
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            c.type = Type::Integer;
            break;
        case SQL_FLOAT:
            c.type = Type::Float;
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            c.type = Type::Double;
            break;
        case SQL_TYPE_DATE:
            c.type = Type::Date;
            break;
        case SQL_TYPE_TIME:
            c.type = Type::Time;
            break;
        case SQL_TIMESTAMP:
            c.type = Type::Timestamp;
            break;
        default: // blobs, arrays, booleans and the like: through the driver
            return nullptr;
        }
        // Aligned room for the value (and a text's length word).
        c.data.resize(size_t(var.sqllen) + sizeof(qint64));
        var.sqldata = c.data.data();
        var.sqlind = &c.indicator;
        var.sqltype = short(var.sqltype | 1); // always tell nulls apart
    }
    fetch->descriptor_ = std::move(memory);
    return fetch;
}

RowFetch::~RowFetch() = default;

bool RowFetch::next() {
    ISC_STATUS status[ISC_STATUS_LENGTH] = {};
    isc_stmt_handle statement = fromQuint(statement_);
    const ISC_STATUS code = client().fetch(status, &statement, SQLDA_VERSION1,
                                           reinterpret_cast<const XSQLDA*>(descriptor_.get()));
    if (code == 100)
        return false;
    if (code != 0 || failed(status))
        throw DbError(DbError::Kind::Statement, statusText(status));
    return true;
}

QByteArrayView RowFetch::text(int column) const {
    const Column& c = columns_[column];
    if (c.type == Type::Text) {
        short length = 0;
        std::memcpy(&length, c.data.data(), sizeof length);
        return QByteArrayView(c.data.data() + sizeof length, length);
    }
    qsizetype length = c.length;
    while (length > 0 && c.data[length - 1] == ' ')
        --length;
    return QByteArrayView(c.data.data(), length);
}

qint64 RowFetch::integer(int column) const {
    const Column& c = columns_[column];
    const char* data = c.data.data();
    switch (c.sqlType) {
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, data, sizeof v);
        return kJulianOfDayZero + v;
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v; // in ten-thousandths of a second
        std::memcpy(&v, data, sizeof v);
        return qint64(v / 10);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, data, sizeof v);
        return (kJulianOfDayZero + v.timestamp_date) * kMsecsPerDay + v.timestamp_time / 10;
    }
    default:
        return 0;
    }
}

double RowFetch::real(int column) const {
    const Column& c = columns_[column];
    if (c.sqlType == SQL_FLOAT) {
        float v;
        std::memcpy(&v, c.data.data(), sizeof v);
        return double(v);
    }
    double v;
    std::memcpy(&v, c.data.data(), sizeof v);
    return v;
}

} // namespace fbclient
} // namespace platform
