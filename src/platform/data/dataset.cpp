#include "platform/data/dataset.h"

#include "platform/data/columnstore.h"
#include "platform/data/connection.h"
#include "platform/data/fieldcodec.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

namespace platform {

DataSet::DataSet(const QString& name, Connection* connection, QObject* parent)
    : QObject(parent)
    , connection_(connection) {
    setObjectName(name);
}

DataSet::~DataSet() = default;

void DataSet::setFields(const QList<FieldDef>& fields) {
    fields_ = fields;
    declaredFields_ = !fields.isEmpty();
}

int DataSet::requiredField(const QString& field) const {
    const int index = fieldIndex(field);
    if (index < 0)
        throw DbError(DbError::Kind::Client,
                      QStringLiteral("%1: Field '%2' not found").arg(name(), field));
    return index;
}

int DataSet::fieldIndex(const QString& name) const {
    return fieldIndexOf(fields_, name);
}

void DataSet::setTableName(const QString& table) {
    tableName_ = table;
    commandText_.clear();
    textColumns_.reset();
}

void DataSet::setCommandText(const QString& sql, const QVariantList& params) {
    commandText_ = sql;
    params_ = params;
    tableName_.clear();
}

QStringList DataSet::storableFields() const {
    QStringList names;
    for (const FieldDef& f : fields_)
        if (!f.calculated)
            names << f.name;
    return names;
}

void DataSet::open() {
    if (isOpen())
        return;
    if (!connection_)
        throw DbError(DbError::Kind::Statement, QStringLiteral("No connection for ") + name());
    connection_->ensureConnected();
    QString sql = commandText_;
    if (!tableName_.isEmpty()) {
        const QStringList names = declaredFields_ ? storableFields() : QStringList();
        sql = QStringLiteral("select %1 from %2")
                  .arg(names.isEmpty() ? QStringLiteral("*") : names.join(QStringLiteral(", ")),
                       tableName_);
    }
    if (sql.trimmed().isEmpty())
        throw DbError(DbError::Kind::Statement, QStringLiteral("No SQL statement available"));
    QSqlQuery query;
    // A read is run once more on a fresh attachment when the old one is gone.
    for (int attempt = 0;; ++attempt) {
        query = readingQuery(connection_->database());
        if (execWith(query, sql, params_))
            break;
        const QSqlError e = query.lastError();
        if (attempt == 0 && connection_->lost(e)) {
            query = QSqlQuery();
            connection_->ensureConnected();
            continue;
        }
        throw DbError(DbError::Kind::Statement, errorText(e));
    }
    if (!query.isSelect())
        throw DbError(DbError::Kind::Statement,
                      QStringLiteral("Statement did not return a result set"));
    fetch(query);
}

void DataSet::fetch(QSqlQuery& query) {
    // The result is read into a store of its own and shown whole.
    ResultReader reader(query, declaredFields());
    const QList<FieldDef> fields = reader.fields();
    RowBlock fresh;
    try {
        reader.readInto(fresh, std::numeric_limits<int>::max());
    } catch (const DbError& error) {
        connection_->lost(error.text());
        throw;
    }
    query.finish();
    fresh.store_->shrink();

    emit aboutToReset();
    takeFields(fields);
    store_ = std::move(fresh.store_);
    changes_.status.assign(store_->rows, RowStatus::Unchanged);
    changes_.originals.clear();
    view_.natural.resize(store_->rows);
    for (int i = 0; i < store_->rows; ++i)
        view_.natural[i] = i;
    state_ = State::Browse;
    appending_ = false;
    complete_ = true;
    if (hasCalcFields())
        for (int i = 0; i < store_->rows; ++i)
            runCalcFields(i);
    rebuildView();
    current_ = -1;
    emit reset();
    emit stateChanged();
    moveTo(view_.rows.empty() ? -1 : 0);
    if (afterOpen)
        afterOpen();
}

void DataSet::takeFields(const QList<FieldDef>& fields) {
    // A sort of another result's fields means nothing for this one.
    auto names = [](const QList<FieldDef>& list) {
        QStringList n;
        for (const FieldDef& f : list)
            n << f.name;
        return n;
    };
    if (names(fields_) != names(fields))
        view_.sortKeys.clear();
    fields_ = fields;
}

bool DataSet::hasCalcFields() const {
    return onCalcFields && std::any_of(fields_.begin(), fields_.end(),
                                       [](const FieldDef& f) { return f.calculated; });
}

// ---------------------------------------------------------------- appending

void DataSet::beginAppending(const QList<FieldDef>& fields) {
    close();
    ++generation_;
    emit aboutToReset();
    takeFields(fields);
    store_ = std::make_unique<ColumnStore>(fields_);
    changes_.status.clear();
    changes_.originals.clear();
    view_.natural.clear();
    view_.rows.clear();
    state_ = State::Browse;
    appending_ = true;
    complete_ = false;
    current_ = -1;
    eof_ = bof_ = true;
    emit reset();
    emit stateChanged();
}

void DataSet::appendRows(RowBlock block) {
    if (!appending_ || !isOpen() || block.rows() == 0)
        return;
    const int first = store_->rows;
    if (first == 0)
        store_ = std::move(block.store_);
    else
        store_->append(*block.store_);
    const int end = store_->rows;
    changes_.status.resize(end, RowStatus::Unchanged);
    for (int stored = first; stored < end; ++stored)
        view_.natural.push_back(stored);
    if (hasCalcFields())
        for (int stored = first; stored < end; ++stored)
            runCalcFields(stored);
    if (!view_.sortKeys.isEmpty()) {
        // The new rows take their places in the order; views keep their
        // current and selected rows.
        const int keep = current_ >= 0 ? view_.rows[current_] : -1;
        emit aboutToRelayout();
        // Placing rows one by one costs more per row than sorting all of
        // them by ranks: worth it while they are few beside those shown.
        if (end - first < rowCount() / 10)
            view_.merge(*store_, fields_, first, end);
        else
            rebuildView();
        const auto at = std::find(view_.rows.begin(), view_.rows.end(), keep);
        current_ = at == view_.rows.end() ? -1 : int(at - view_.rows.begin());
        emit relayout();
    } else {
        std::vector<int> shown;
        for (int stored = first; stored < end; ++stored)
            if (matchesFilter(stored))
                shown.push_back(stored);
        if (!shown.empty()) {
            const int at = rowCount();
            emit aboutToAppendRows(at, at + int(shown.size()) - 1);
            view_.rows.insert(view_.rows.end(), shown.begin(), shown.end());
            emit rowsAppended();
        }
    }
    if (current_ < 0 && !view_.rows.empty())
        moveTo(0);
}

void DataSet::finishAppending(bool complete) {
    if (!appending_)
        return;
    appending_ = false;
    complete_ = complete;
    if (store_)
        store_->shrink();
    if (afterOpen)
        afterOpen();
}

QString DataSet::sumText(int field) const {
    if (!isOpen() || field < 0 || field >= fieldCount())
        return {};
    const FieldDef& def = fields_[field];
    const ColumnStore::Column& c = store_->columns[field];
    if (def.kind == FieldKind::Float) {
        double total = 0;
        for (int stored : view_.rows)
            if (!c.null[stored])
                total += c.real[stored];
        return QString::number(total, 'f', 6);
    }
    if (!def.isNumber())
        return {};
    ExactSum total;
    for (int stored : view_.rows)
        if (!c.null[stored])
            total.add(c.num[stored]);
    return total.text(def.kind == FieldKind::Numeric ? def.scale : 0);
}

void DataSet::createDataSet() {
    close();
    ++generation_;
    emit aboutToReset();
    store_ = std::make_unique<ColumnStore>(fields_);
    changes_.status.clear();
    changes_.originals.clear();
    view_.natural.clear();
    state_ = State::Browse;
    rebuildView();
    current_ = -1;
    eof_ = bof_ = true;
    emit reset();
    emit stateChanged();
}

void DataSet::loadRows(const QList<QVariantList>& rows) {
    loadStored(int(rows.size()), [&](int stored) { writeRow(stored, rows[stored]); });
}

void DataSet::loadRows(int count, const std::function<void(int, RowWriter&)>& fill) {
    loadStored(count, [&](int stored) {
        RowWriter writer(*store_, stored);
        fill(stored, writer);
    });
}

void DataSet::RowWriter::text(int field, QStringView value) {
    ColumnStore::Column& c = store_.columns[size_t(field)];
    Q_ASSERT(c.holdsBytes());
    c.putText(row_, value, false);
    c.null[row_] = false;
}

void DataSet::RowWriter::number(int field, qint64 value) {
    Q_ASSERT(store_.columns[size_t(field)].kind == FieldKind::Integer ||
             store_.columns[size_t(field)].kind == FieldKind::LargeInt);
    store_.setNumber(row_, field, value);
}

void DataSet::loadStored(int count, const std::function<void(int)>& write) {
    createDataSet();
    emit aboutToReset();
    changes_.status.assign(count, RowStatus::Unchanged);
    view_.natural.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int stored = store_->addRow();
        write(stored);
        runCalcFields(stored);
        view_.natural.push_back(stored);
    }
    rebuildView();
    emit reset();
    first();
}

void DataSet::close() {
    appending_ = false;
    if (!isOpen())
        return;
    emit aboutToReset();
    ++generation_;
    state_ = State::Inactive;
    store_.reset();
    changes_.status.clear();
    changes_.originals.clear();
    view_.natural.clear();
    view_.rows.clear();
    buffer_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    emit reset();
    emit stateChanged();
}

void DataSet::execute() {
    if (!connection_)
        throw DbError(DbError::Kind::Statement, QStringLiteral("No connection for ") + name());
    connection_->ensureConnected();
    QSqlQuery query(connection_->database());
    if (!execWith(query, commandText_, params_)) {
        const QSqlError e = query.lastError();
        // A statement that may write is not sent again behind the user's back.
        if (connection_->lost(e))
            throw DbError(DbError::Kind::Connection, lostConnectionText());
        throw DbError(DbError::Kind::Statement, errorText(e));
    }
}

void DataSet::refresh() {
    checkOpen();
    const int keep = current_;
    close();
    open();
    if (keep >= 0 && keep < rowCount())
        moveTo(keep);
}

int DataSet::rowCount() const {
    return int(view_.rows.size());
}

void DataSet::checkOpen() const {
    if (!isOpen())
        throw DbError(DbError::Kind::Client,
                      QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DataSet::checkBrowsing(const char* operation) {
    checkOpen();
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    Q_UNUSED(operation);
}

void DataSet::moveTo(int row, bool notify) {
    const int count = rowCount();
    if (count == 0)
        row = -1;
    else
        row = std::clamp(row, 0, count - 1);
    const bool moved = row != current_;
    current_ = row;
    if (moved && notify) {
        emit currentChanged(current_);
        if (afterScroll)
            afterScroll();
    }
}

void DataSet::setCurrentRow(int row) {
    checkBrowsing("move");
    eof_ = bof_ = false;
    moveTo(row);
}

void DataSet::first() {
    checkBrowsing("move");
    moveTo(0);
    bof_ = true;
    eof_ = rowCount() == 0;
}

void DataSet::last() {
    checkBrowsing("move");
    moveTo(rowCount() - 1);
    eof_ = true;
    bof_ = rowCount() == 0;
}

void DataSet::next() {
    checkBrowsing("move");
    bof_ = false;
    if (current_ + 1 >= rowCount())
        eof_ = true;
    else
        moveTo(current_ + 1);
}

void DataSet::prior() {
    checkBrowsing("move");
    eof_ = false;
    if (current_ <= 0)
        bof_ = true;
    else
        moveTo(current_ - 1);
}

QVariant DataSet::value(int field) const {
    if (field < 0 || field >= fieldCount())
        throw DbError(DbError::Kind::Client, QStringLiteral("Field index out of range"));
    if (calcStored_ >= 0)
        return store_->get(calcStored_, field);
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_.value(field);
    if (!isOpen() || current_ < 0)
        return QVariant();
    return store_->get(view_.rows[current_], field);
}

QVariant DataSet::value(const QString& field) const {
    const int index = requiredField(field);
    return value(index);
}

QString DataSet::text(const QString& field) const {
    const int index = requiredField(field);
    if (!isOpen() || (current_ < 0 && state_ != State::Insert && calcStored_ < 0))
        return QString();
    const QVariant v = value(index);
    if (state_ == State::Edit || state_ == State::Insert || calcStored_ >= 0) {
        if (!v.isValid())
            return QString();
        return codecFor(fields_[index].kind).textOf(v, fields_[index].scale);
    }
    return textAt(current_, index);
}

QVariant DataSet::valueAt(int row, int field) const {
    return store_->get(view_.rows[row], field);
}

QVariant DataSet::storedValue(int storedRow, int field) const {
    return store_->get(storedRow, field);
}

bool DataSet::isNullAt(int row, int field) const {
    return storedIsNull(view_.rows[row], field);
}

qint64 DataSet::scaledAt(int row, int field) const {
    const ColumnStore::Column& c = store_->columns[field];
    const int stored = view_.rows[row];
    if (c.null[stored])
        return 0;
    if (c.kind == FieldKind::Float)
        return std::llround(c.real[stored]);
    return c.num[stored];
}

QString DataSet::textAt(int row, int field) const {
    return storedText(view_.rows[row], field);
}

bool DataSet::storedIsNull(int stored, int field) const {
    return store_->isNull(stored, field);
}

QString DataSet::storedText(int stored, int field) const {
    return store_->text(stored, field);
}

double DataSet::storedNumber(int stored, int field) const {
    return store_->number(stored, field);
}

bool DataSet::locate(const QStringList& fieldNames, const QVariantList& values, int options) {
    checkBrowsing("locate");
    std::vector<int> indexes;
    for (const QString& n : fieldNames) {
        indexes.push_back(requiredField(n));
    }
    const Qt::CaseSensitivity cs =
        (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < rowCount(); ++row) {
        bool all = true;
        for (size_t k = 0; k < indexes.size() && all; ++k) {
            const QVariant stored = valueAt(row, indexes[k]);
            const QVariant wanted = values.value(int(k));
            if (stored.isNull() || wanted.isNull()) {
                all = stored.isNull() && wanted.isNull();
                continue;
            }
            const QString a = textAt(row, indexes[k]);
            const QString b =
                fields_[indexes[k]].kind == FieldKind::Date && wanted.typeId() == QMetaType::QDate
                    ? wanted.toDate().toString(fieldDateFormat())
                    : wanted.toString();
            all = (options & PartialKey) ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
        }
        if (all) {
            eof_ = bof_ = false;
            moveTo(row);
            return true;
        }
    }
    return false;
}

void DataSet::setFilter(const QList<QPair<QString, QVariant>>& terms, bool caseInsensitive) {
    view_.filterTerms = terms;
    view_.filterCaseInsensitive = caseInsensitive;
    if (isOpen() && view_.filtered) {
        emit aboutToReset();
        rebuildView();
        emit reset();
        moveTo(0);
    }
}

void DataSet::setFiltered(bool on) {
    if (view_.filtered == on)
        return;
    view_.filtered = on;
    if (isOpen()) {
        emit aboutToReset();
        rebuildView();
        emit reset();
        moveTo(0);
    }
}

void DataSet::setRowPredicate(std::function<bool(int)> predicate) {
    // The row being edited is posted first: when it is refused, nothing
    // has changed.
    if (isOpen())
        checkBrowsing("filter");
    view_.predicate = std::move(predicate);
    if (isOpen()) {
        emit aboutToReset();
        rebuildView();
        emit reset();
        current_ = -1;
        moveTo(0);
    }
}

void DataSet::setSort(const QList<SortKey>& keys) {
    // As for the filter: a refused post leaves the sort as it was.
    if (isOpen())
        checkBrowsing("sort");
    view_.sortKeys = keys;
    if (isOpen()) {
        const int stored = current_ >= 0 ? view_.rows[current_] : -1;
        emit aboutToReset();
        rebuildView();
        emit reset();
        const auto it = std::find(view_.rows.begin(), view_.rows.end(), stored);
        current_ = -1;
        moveTo(it == view_.rows.end() ? 0 : int(it - view_.rows.begin()));
    }
}

void DataSet::rebuildView() {
    view_.rows.clear();
    if (store_)
        view_.rebuild(*store_, fields_);
}

bool DataSet::matchesFilter(int stored) const {
    return view_.keeps(*store_, fields_, stored);
}

QVariantList DataSet::rowValues(int stored) const {
    QVariantList values;
    values.reserve(fieldCount());
    for (int f = 0; f < fieldCount(); ++f)
        values << store_->get(stored, f);
    return values;
}

void DataSet::writeRow(int stored, const QVariantList& values) {
    for (int f = 0; f < fieldCount(); ++f)
        store_->set(stored, f, values.value(f));
}

void DataSet::runCalcFields(int stored) {
    if (!onCalcFields)
        return;
    calcStored_ = stored;
    try {
        onCalcFields(*this);
    } catch (...) {
        calcStored_ = -1;
        throw;
    }
    calcStored_ = -1;
}

} // namespace platform
