#include "platform/data/resultreader.h"

#include "platform/data/columnstore.h"
#include "platform/data/dberror.h"
#include "platform/data/decimal.h"
#include "platform/data/fbclient.h"
#include "platform/data/fieldcodec.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace platform {

namespace {

// Firebird's SQL types as QIBASE reports them in QSqlField::typeID().
constexpr int kSqlText = 452;
constexpr int kSqlVarying = 448;
constexpr int kSqlBlob = 520;
constexpr int kSqlInt64 = 580;
constexpr int kSqlLong = 496;
constexpr int kSqlShort = 500;

} // namespace

namespace {
// The field kind of a driver's value type; texts by their SQL type.
FieldKind kindOf(int metaType, int sqlType) {
    static const QHash<int, FieldKind> kinds{
        {QMetaType::Int, FieldKind::Integer},        {QMetaType::LongLong, FieldKind::LargeInt},
        {QMetaType::Double, FieldKind::Float},       {QMetaType::Float, FieldKind::Float},
        {QMetaType::QDate, FieldKind::Date},         {QMetaType::QTime, FieldKind::Time},
        {QMetaType::QDateTime, FieldKind::DateTime}, {QMetaType::QByteArray, FieldKind::Blob}};
    const auto kind = kinds.constFind(metaType);
    if (kind != kinds.constEnd())
        return *kind;
    return sqlType == kSqlText   ? FieldKind::FixedString
           : sqlType == kSqlBlob ? FieldKind::Memo
                                 : FieldKind::String;
}

// The first field of that name no column has taken yet, -1 when none.
int freeFieldNamed(const QList<FieldDef>& fields, std::vector<bool>& taken, const QString& name) {
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (!taken[size_t(i)] && fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            taken[size_t(i)] = true;
            return int(i);
        }
    return -1;
}
} // namespace

QList<FieldDef> fieldsOfRecord(const QSqlRecord& record) {
    QList<FieldDef> fields;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        FieldDef def;
        def.name = f.name();
        def.size = int(f.length());
        const int sqlType = f.typeID() & ~1;
        def.kind = kindOf(f.metaType().id(), sqlType);
        const bool scaledInteger =
            sqlType == kSqlInt64 || sqlType == kSqlLong || sqlType == kSqlShort;
        if (scaledInteger && f.precision() > 0) {
            def.kind = FieldKind::Numeric;
            def.scale = f.precision();
        }
        if (sqlType == kSqlVarying || sqlType == kSqlText)
            def.size = int(f.length());
        fields << def;
    }
    return fields;
}

RowBlock::RowBlock() = default;
RowBlock::RowBlock(RowBlock&& other) noexcept = default;
RowBlock& RowBlock::operator=(RowBlock&& other) noexcept = default;
RowBlock::~RowBlock() = default;

int RowBlock::rows() const {
    return store_ ? store_->rows : 0;
}

void RowBlock::append(RowBlock&& other) {
    if (!other.store_)
        return;
    if (!store_)
        store_ = std::move(other.store_);
    else
        store_->append(*other.store_);
    other.store_.reset();
}

namespace {
// How a raw value fetched by the client library is stored: as text bytes,
// as a number or a day or time count, as a floating number, or through the
// value the driver would have given (a field of another kind).
enum class Decode { Skip, Text, Number, Real, Value };
} // namespace

// How each column of the result reaches its field: the column's place in
// the fields, and, when the client library fetches the rows, how its raw
// value is stored.
struct ResultReader::Plan {
    std::vector<int> target;    // field of each result column; -1: not kept
    std::vector<bool> padded;   // CHAR columns come back padded with blanks
    std::vector<Decode> decode; // with the client library's fetch only
    std::vector<int> scale;     // a scaled integer column's decimals
    std::unique_ptr<fbclient::RowFetch> fetch;
};

namespace {
// The value the driver would give for a raw column value, for the rare
// field that does not take the raw value as it is (a declared field of
// another kind or scale).
QVariant driverValue(const fbclient::RowFetch& fetch, int column, int scale) {
    using Type = fbclient::RowFetch::Type;
    switch (fetch.type(column)) {
    case Type::Text:
    case Type::FixedText:
        return QString::fromUtf8(fetch.text(column));
    case Type::Integer:
        if (scale > 0)
            return double(fetch.integer(column)) / double(pow10(scale));
        return fetch.integer(column);
    case Type::Float:
    case Type::Double:
        return fetch.real(column);
    case Type::Date:
        return QDate::fromJulianDay(fetch.integer(column));
    case Type::Time:
        return QTime::fromMSecsSinceStartOfDay(int(fetch.integer(column)));
    case Type::Timestamp:
        return fromStamp(fetch.integer(column));
    }
    return QVariant();
}

// Whether a raw value of the column goes into the field unchanged.
Decode decodeFor(fbclient::RowFetch::Type type, int columnScale, const FieldDef& field) {
    using Type = fbclient::RowFetch::Type;
    switch (type) {
    case Type::Text:
        // A variable text declared fixed loses its trailing blanks.
        return field.isText() && field.kind != FieldKind::FixedString ? Decode::Text
                                                                      : Decode::Value;
    case Type::FixedText:
        return field.isText() ? Decode::Text : Decode::Value;
    case Type::Integer:
        if (field.kind == FieldKind::Numeric)
            return field.scale == columnScale ? Decode::Number : Decode::Value;
        return (field.kind == FieldKind::Integer || field.kind == FieldKind::LargeInt) &&
                       columnScale == 0
                   ? Decode::Number
                   : Decode::Value;
    case Type::Float:
    case Type::Double:
        return field.kind == FieldKind::Float ? Decode::Real : Decode::Value;
    case Type::Date:
        return field.kind == FieldKind::Date ? Decode::Number : Decode::Value;
    case Type::Time:
        return field.kind == FieldKind::Time ? Decode::Number : Decode::Value;
    case Type::Timestamp:
        return field.kind == FieldKind::DateTime ? Decode::Number : Decode::Value;
    }
    return Decode::Value;
}
} // namespace

ResultReader::ResultReader(QSqlQuery& query, const QList<FieldDef>& declared)
    : query_(query)
    , plan_(std::make_unique<Plan>()) {
    const QSqlRecord record = query.record();
    fields_ = declared.isEmpty() ? fieldsOfRecord(record) : declared;
    Plan& plan = *plan_;
    plan.target.assign(record.count(), -1);
    plan.padded.assign(record.count(), false);
    plan.scale.assign(record.count(), 0);
    std::vector<bool> taken(fields_.size(), false);
    for (int i = 0; i < record.count(); ++i) {
        // A query may name two columns alike (two constants, the same column
        // of two tables): each goes to a field of its own.
        plan.target[i] =
            declared.isEmpty() ? i : freeFieldNamed(fields_, taken, record.fieldName(i));
        const QSqlField column = record.field(i);
        const int sqlType = column.typeID() & ~1;
        plan.padded[i] = sqlType == kSqlText;
        if ((sqlType == kSqlInt64 || sqlType == kSqlLong || sqlType == kSqlShort) &&
            column.precision() > 0)
            plan.scale[i] = column.precision();
    }
    plan.fetch = fbclient::RowFetch::open(query);
    if (!plan.fetch)
        return;
    plan.decode.assign(record.count(), Decode::Skip);
    for (int i = 0; i < record.count(); ++i)
        if (plan.target[i] >= 0)
            plan.decode[i] = decodeFor(plan.fetch->type(i), plan.scale[i], fields_[plan.target[i]]);
}

ResultReader::~ResultReader() = default;

bool ResultReader::direct() const {
    return plan_->fetch != nullptr;
}

void ResultReader::readInto(RowBlock& block, int maxRows, qint64 maxMsecs,
                            const std::atomic<bool>* stop) {
    if (!block.store_)
        block.store_ = std::make_unique<ColumnStore>(fields_);
    ColumnStore& store = *block.store_;
    const Plan& plan = *plan_;
    const int columns = int(plan.target.size());
    QElapsedTimer clock;
    if (maxMsecs >= 0)
        clock.start();
    for (int n = 0; n < maxRows && !end_; ++n) {
        // The clock and the stop flag are looked at every few rows only.
        if ((n & 127) == 127) {
            if (stop && stop->load(std::memory_order_relaxed))
                return;
            if (maxMsecs >= 0 && clock.elapsed() >= maxMsecs)
                return;
        }
        if (plan.fetch) {
            if (!plan.fetch->next()) {
                end_ = true;
                return;
            }
            const int row = store.addRow();
            const fbclient::RowFetch& fetch = *plan.fetch;
            for (int i = 0; i < columns; ++i) {
                const int f = plan.target[i];
                if (f < 0 || fetch.isNull(i))
                    continue;
                switch (plan.decode[i]) {
                case Decode::Text:
                    store.setBytes(row, f, fetch.text(i));
                    break;
                case Decode::Number:
                    store.setNumber(row, f, fetch.integer(i));
                    break;
                case Decode::Real:
                    store.setReal(row, f, fetch.real(i));
                    break;
                case Decode::Value:
                    store.set(row, f, driverValue(fetch, i, plan.scale[i]), plan.padded[i]);
                    break;
                case Decode::Skip:
                    break;
                }
            }
            continue;
        }
        if (!query_.next()) {
            // The end of the rows, or a fetch the server failed.
            if (query_.lastError().isValid())
                throw DbError(DbError::Kind::Statement, errorText(query_.lastError()));
            end_ = true;
            return;
        }
        const int row = store.addRow();
        for (int i = 0; i < columns; ++i)
            if (plan.target[i] >= 0)
                store.set(row, plan.target[i], query_.value(i), plan.padded[i]);
    }
}

} // namespace platform
