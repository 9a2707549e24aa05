#include "platform/data/dataset.h"

#include "platform/data/columnstore.h"
#include "platform/data/connection.h"
#include "platform/data/fieldcodec.h"

#include <algorithm>

// The editing half of DataSet: values set on the row being edited, new and
// deleted rows, and the change log applied or cancelled.

namespace platform {

void DataSet::setValue(int field, const QVariant& value) {
    checkOpen();
    const FieldDef& f = fields_.at(field);
    QVariant v = value;
    // As in the client datasets of old, an empty text is a null value.
    if (f.isText() && v.typeId() == QMetaType::QString && v.toString().isEmpty())
        v = QVariant();
    if (f.kind == FieldKind::FixedString && v.isValid())
        v = withoutTrailingBlanks(v.toString());
    if (calcStored_ >= 0) {
        store_->set(calcStored_, field, v);
        return;
    }
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(DbError::Kind::Client, QStringLiteral("Dataset not in edit or insert mode"));
    if (buffer_.value(field) == v && buffer_.value(field).isNull() == v.isNull())
        return;
    buffer_[field] = v;
    if (onFieldChange)
        onFieldChange(*this, field);
    if (state_ == State::Edit && current_ >= 0)
        emit rowChanged(current_);
}

void DataSet::setValue(const QString& field, const QVariant& v) {
    const int index = requiredField(field);
    setValue(index, v);
}

void DataSet::reportClientError(std::function<void(DataSet&, const DbError&, DataAction&)>& handler,
                                const QString& text) {
    const DbError error(DbError::Kind::Client, text);
    DataAction action = DataAction::Fail;
    if (handler)
        handler(*this, error, action);
    if (action == DataAction::Abort)
        throw SilentAbort();
    throw error;
}

void DataSet::edit() {
    checkOpen();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (rowCount() == 0) {
        insert();
        return;
    }
    editStored_ = view_.rows[current_];
    buffer_ = rowValues(editStored_);
    state_ = State::Edit;
    emit stateChanged();
}

void DataSet::insert() {
    checkBrowsing("insert");
    buffer_ = QVariantList();
    for (int f = 0; f < fieldCount(); ++f)
        buffer_ << QVariant();
    editStored_ = -1;
    appendMode_ = false;
    state_ = State::Insert;
    emit stateChanged();
    if (afterInsert)
        afterInsert();
}

void DataSet::append() {
    insert();
    appendMode_ = true;
}

void DataSet::checkRequired() {
    for (int f = 0; f < fieldCount(); ++f) {
        const FieldDef& def = fields_[f];
        if (def.required && !def.calculated && buffer_.value(f).isNull())
            reportClientError(onPostError,
                              QStringLiteral("Field '%1' must have a value").arg(def.name));
    }
}

void DataSet::post() {
    checkOpen();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    checkRequired();
    if (state_ == State::Edit) {
        const int stored = editStored_;
        if (changes_.status[stored] == RowStatus::Unchanged) {
            changes_.originals[stored] = rowValues(stored);
            changes_.status[stored] = RowStatus::Modified;
        }
        writeRow(stored, buffer_);
        runCalcFields(stored);
        state_ = State::Browse;
        buffer_.clear();
        emit stateChanged();
        if (current_ >= 0)
            emit rowChanged(current_);
        return;
    }
    // A new row: stored at the end, shown at the current place or at the end.
    const int stored = store_->addRow();
    changes_.status.push_back(RowStatus::Inserted);
    writeRow(stored, buffer_);
    runCalcFields(stored);
    state_ = State::Browse;
    buffer_.clear();
    const bool atEnd = appendMode_ || current_ < 0;
    if (atEnd) {
        view_.natural.push_back(stored);
    } else {
        const auto it = std::find(view_.natural.begin(), view_.natural.end(), view_.rows[current_]);
        view_.natural.insert(it, stored);
    }
    emit stateChanged();
    if (!view_.sortKeys.isEmpty() || !matchesFilter(stored)) {
        emit aboutToReset();
        rebuildView();
        emit reset();
    } else {
        const int row = atEnd ? rowCount() : current_;
        emit aboutToInsertRow(row);
        view_.rows.insert(view_.rows.begin() + row, stored);
        emit rowInserted(row);
        current_ = -1;
    }
    const auto at = std::find(view_.rows.begin(), view_.rows.end(), stored);
    moveTo(at == view_.rows.end() ? 0 : int(at - view_.rows.begin()));
}

void DataSet::cancel() {
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    state_ = State::Browse;
    buffer_.clear();
    emit stateChanged();
    if (current_ >= 0)
        emit rowChanged(current_);
}

void DataSet::remove() {
    checkOpen();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit)
        cancel();
    if (current_ < 0)
        reportClientError(onDeleteError,
                          QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int stored = view_.rows[current_];
    switch (changes_.status[stored]) {
    case RowStatus::Inserted:
        changes_.status[stored] = RowStatus::Discarded;
        break;
    case RowStatus::Unchanged:
        changes_.originals[stored] = rowValues(stored);
        changes_.status[stored] = RowStatus::Deleted;
        break;
    default:
        changes_.status[stored] = RowStatus::Deleted;
        break;
    }
    view_.natural.erase(std::find(view_.natural.begin(), view_.natural.end(), stored));
    const int row = current_;
    emit aboutToRemoveRow(row);
    view_.rows.erase(view_.rows.begin() + row);
    emit rowRemoved(row);
    current_ = -1;
    moveTo(row);
}

int DataSet::changeCount() const {
    return changes_.count();
}

QList<RowChange> DataSet::pendingChanges() const {
    return changes_.pending([this](int stored) { return rowValues(stored); });
}

QString DataSet::writeTable() const {
    if (!updateTable_.isEmpty())
        return updateTable_;
    return tableName_;
}

int DataSet::applyUpdates(int maxErrors) {
    Q_UNUSED(maxErrors);
    checkBrowsing("apply");
    if (changeCount() == 0)
        return 0;
    if (writeTable().isEmpty())
        throw DbError(DbError::Kind::Apply,
                      QStringLiteral("Unable to resolve record: no table to update"));
    try {
        // The text values are checked against their columns before anything
        // is written; an attachment found lost until then is made again.
        const auto alongside = [this](QSqlDatabase& db) {
            if (beforeCommit)
                beforeCommit(db, *this, pendingChanges());
        };
        changes_.apply(
            *connection_, writeTable(), fields_, *store_, [this] { checkColumnLimits(); },
            alongside);
    } catch (const DbError& error) {
        // A server that cannot be reached is told like any other failure.
        // Nothing of the log reaches the database; the log stays pending.
        UpdateResponse response = UpdateResponse::Abort;
        if (onUpdateError)
            onUpdateError(*this, error, response);
        return 1;
    }
    changes_.committed();
    return 0;
}

void DataSet::checkColumnLimits() {
    if (!connection_ || writeTable().isEmpty())
        return;
    if (!textColumns_) {
        connection_->ensureConnected();
        QSqlDatabase db = connection_->database();
        textColumns_ = readTextColumns(db, writeTable());
    }
    for (int stored = 0; stored < int(changes_.status.size()); ++stored) {
        if (changes_.status[stored] != RowStatus::Inserted &&
            changes_.status[stored] != RowStatus::Modified)
            continue;
        for (int f = 0; f < fieldCount(); ++f) {
            const FieldDef& def = fields_[f];
            const auto column = textColumns_->constFind(def.name.toUpper());
            const QVariant value = store_->get(stored, f);
            if (def.calculated || column == textColumns_->constEnd() || value.isNull())
                continue;
            // A value as it was read is written back as it is.
            if (changes_.status[stored] == RowStatus::Modified &&
                changes_.originals[stored].value(f) == value)
                continue;
            const QString refusal = columnRefusal(def.displayLabel(), value.toString(), *column);
            if (!refusal.isEmpty())
                throw DbError(DbError::Kind::Client, refusal);
        }
    }
}

void DataSet::cancelUpdates() {
    if (!isOpen())
        return;
    cancel();
    const int keep = current_;
    emit aboutToReset();
    for (int stored = 0; stored < int(changes_.status.size()); ++stored) {
        switch (changes_.status[stored]) {
        case RowStatus::Modified:
            writeRow(stored, changes_.originals[stored]);
            changes_.status[stored] = RowStatus::Unchanged;
            break;
        case RowStatus::Inserted:
            changes_.status[stored] = RowStatus::Discarded;
            view_.natural.erase(std::find(view_.natural.begin(), view_.natural.end(), stored));
            break;
        case RowStatus::Deleted:
            writeRow(stored, changes_.originals[stored]);
            changes_.status[stored] = RowStatus::Unchanged;
            view_.natural.push_back(stored);
            break;
        default:
            break;
        }
    }
    changes_.originals.clear();
    // Deleted rows come back at their first place.
    std::sort(view_.natural.begin(), view_.natural.end());
    rebuildView();
    emit reset();
    current_ = -1;
    moveTo(keep);
}

} // namespace platform
