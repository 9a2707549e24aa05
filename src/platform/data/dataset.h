#pragma once

#include "platform/data/changelog.h"
#include "platform/data/columnlimits.h"
#include "platform/data/dberror.h"
#include "platform/data/decimal.h"
#include "platform/data/field.h"
#include "platform/data/resultreader.h"
#include "platform/data/rowview.h"
#include "platform/data/statement.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

namespace platform {

class Connection;
struct ColumnStore;

// What a client-dataset error handler decides (post, edit and delete errors).
enum class DataAction { Fail, Abort };
// What a provider update-error handler decides.
enum class UpdateResponse { Skip, Abort };

// One query or table, its provider and the client dataset holding the rows
// in memory: declared fields, command text or table name, a current row,
// locate, in-memory filters and sorting, editing with a change log, and an
// apply that writes the whole log in one transaction with bound parameters.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
    using SortKey = platform::SortKey;

    DataSet(const QString& name, Connection* connection, QObject* parent = nullptr);
    ~DataSet() override;

    QString name() const { return objectName(); }
    Connection* connection() const { return connection_; }
    void setConnection(Connection* connection) {
        connection_ = connection;
        textColumns_.reset();
    }

    // Name of the provider's source dataset ("QUsuarios", "TUsuario"); the
    // error handler derives the table label from it.
    QString sourceName() const { return sourceName_; }
    void setSourceName(const QString& name) { sourceName_ = name; }

    // Fields. With none declared, the fields are taken from each result.
    void setFields(const QList<FieldDef>& fields);
    const QList<FieldDef>& fields() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    int fieldIndex(const QString& name) const;    // -1 when unknown (case-insensitive)
    int requiredField(const QString& name) const; // throws when unknown
    const FieldDef& field(int index) const { return fields_[index]; }

    // Source: a table (all its rows, and the table the changes go to) or a
    // command text with optional positional parameters ("?").
    void setTableName(const QString& table);
    QString tableName() const { return tableName_; }
    void setCommandText(const QString& sql, const QVariantList& params = {});
    QString commandText() const { return commandText_; }
    QVariantList commandParams() const { return params_; }
    // Table that apply writes to when the source is a command text.
    void setUpdateTable(const QString& table) {
        updateTable_ = table;
        textColumns_.reset();
    }

    void open();
    // Opens an empty in-memory table of the declared fields, with no
    // connection behind it (rows are added with insert/append and post).
    void createDataSet();
    // An empty in-memory dataset (as createDataSet) holding `rows`, values
    // in field order, as loaded rows (no changes to apply), on its first
    // row. Views see one reset, not one insertion per row.
    void loadRows(const QList<QVariantList>& rows);
    // The cells of one row of loadRows(count, fill), written without a
    // QVariant each: a text field's text, a whole number field's value.
    class RowWriter {
    public:
        void text(int field, QStringView value);
        void number(int field, qint64 value);

    private:
        friend class DataSet;
        RowWriter(ColumnStore& store, int row)
            : store_(store)
            , row_(row) {}
        ColumnStore& store_;
        int row_;
    };
    // As loadRows(rows), for `count` rows whose cells `fill(row, writer)`
    // writes: a list of many thousand rows fills in a fraction of the time.
    void loadRows(int count, const std::function<void(int row, RowWriter&)>& fill);
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    // Runs the command text as a statement without rows (committed at once).
    void execute();
    // Reads the rows again, keeping filter and sort; unsaved changes are dropped.
    void refresh();

    // Rows as seen through the filter and the sort order.
    int rowCount() const;
    // Every row held, whatever the filter says.
    int storedRowCount() const { return int(view_.natural.size()); }
    // Changes whenever the rows held are replaced (closed, opened again):
    // views keep what they worked out from the rows until it changes.
    quint64 generation() const { return generation_; }
    bool isEmpty() const { return rowCount() == 0; }
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }

    // Values of the current row; a Numeric field's value is its exact
    // decimal text ("1234567890123456.78").
    QVariant value(int field) const;
    QVariant value(const QString& field) const;
    QString text(const QString& field) const;
    QVariant valueAt(int row, int field) const;
    QString textAt(int row, int field) const;
    bool isNullAt(int row, int field) const;
    // Numeric fields: the exact scaled integer (value / 10^scale).
    qint64 scaledAt(int row, int field) const;

    void setValue(int field, const QVariant& value);
    void setValue(const QString& field, const QVariant& value);

    bool locate(const QStringList& fields, const QVariantList& values, int options = 0);

    // In-memory filter: field = value pairs, all of which must match.
    void setFilter(const QList<QPair<QString, QVariant>>& terms, bool caseInsensitive = false);
    void setFiltered(bool on);
    bool filtered() const { return view_.filtered; }
    // An extra predicate over stored rows (the grid's filter row).
    void setRowPredicate(std::function<bool(int storedRow)> predicate);
    // In-memory sort; an empty list restores the natural order.
    void setSort(const QList<SortKey>& keys);
    const QList<SortKey>& sort() const { return view_.sortKeys; }
    // The stored row behind a visible row (for predicates and the grid).
    int storedRow(int row) const { return view_.rows[row]; }
    QVariant storedValue(int storedRow, int field) const;
    // A stored row's cell without making a value: whether it is null, its
    // text (as textAt gives it) and, for numbers, dates and times, its value
    // as a number (a date as its Julian day, a timestamp as days and the
    // fraction of the day, a time as milliseconds).
    bool storedIsNull(int storedRow, int field) const;
    QString storedText(int storedRow, int field) const;
    double storedNumber(int storedRow, int field) const;

    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void remove();

    // Writes the change log in ONE transaction. Returns the number of
    // errors; with any error the transaction is rolled back, nothing in the
    // database changes and the log is kept. maxErrors is accepted for the
    // callers' sake: an apply never commits part of a log.
    int applyUpdates(int maxErrors = 0);
    void cancelUpdates();
    // Raises DbError (Client) when a pending text value does not fit its
    // column of the write table, as the server defines it (length,
    // character set); applyUpdates() checks it before writing anything.
    void checkColumnLimits();
    int changeCount() const;
    // The changes applyUpdates() would write, in the order it writes them.
    QList<RowChange> pendingChanges() const;

    // Events.
    std::function<void()> afterScroll;
    std::function<void()> afterInsert;
    std::function<void()> afterOpen;

    // Rows read elsewhere (a reading in another thread) arriving in blocks:
    // the data set opens at once with `fields` and no rows, each block is
    // added where views see it (the filter and the sort apply to it), and
    // finishAppending() ends it, telling whether the rows are the whole
    // result. close() ends it too; blocks arriving then are dropped.
    void beginAppending(const QList<FieldDef>& fields);
    void appendRows(RowBlock block);
    void finishAppending(bool complete);
    bool appending() const { return appending_; }
    // Whether the rows held are all the statement returned: false while
    // they arrive and after a reading that stopped early.
    bool complete() const { return complete_; }
    // The fields declared for the data set (empty: each result's own).
    QList<FieldDef> declaredFields() const { return declaredFields_ ? fields_ : QList<FieldDef>(); }
    // The exact sum of a number field over the visible rows, as a plain
    // decimal text ("-1234.50"); Numeric fields are summed as scaled
    // integers without overflow. Empty for other fields.
    QString sumText(int field) const;
    std::function<void(DataSet&)> onCalcFields;
    std::function<void(DataSet&, int field)> onFieldChange;
    std::function<void(DataSet&, const DbError&, DataAction&)> onPostError;
    std::function<void(DataSet&, const DbError&, DataAction&)> onEditError;
    std::function<void(DataSet&, const DbError&, DataAction&)> onDeleteError;
    std::function<void(DataSet&, const DbError&, UpdateResponse&)> onUpdateError;
    // Runs inside the apply's transaction once every change is written and
    // before the commit, given the transaction's database and the changes
    // written (pendingChanges()): what must be kept together with them is
    // written there. Throwing rolls the whole apply back (a DbError of kind
    // Conflict runs the apply again, see inTransaction()).
    std::function<void(QSqlDatabase&, const DataSet&, const QList<RowChange>&)> beforeCommit;

signals:
    void aboutToReset();
    void reset(); // opened, closed, filtered or sorted
    void aboutToInsertRow(int row);
    void aboutToRemoveRow(int row);
    void rowChanged(int row);                    // values of a visible row changed
    void aboutToAppendRows(int first, int last); // visible rows to come at the end
    void rowsAppended();
    void aboutToRelayout(); // the visible rows change order and grow (a sorted append)
    void relayout();
    void rowInserted(int row);    // a visible row was added
    void rowRemoved(int row);     // a visible row was removed
    void currentChanged(int row); // the current row moved
    void stateChanged();

private:
    using RowStatus = ChangeLog::Status;

    void fetch(QSqlQuery& query);
    void takeFields(const QList<FieldDef>& fields);
    bool hasCalcFields() const;
    void rebuildView();
    bool matchesFilter(int storedRow) const;
    void moveTo(int row, bool notify = true);
    void checkOpen() const;
    void checkBrowsing(const char* operation);
    void checkRequired();
    void runCalcFields(int storedRow);
    QVariantList rowValues(int storedRow) const;
    void writeRow(int storedRow, const QVariantList& values);
    void loadStored(int count, const std::function<void(int storedRow)>& write);
    void reportClientError(std::function<void(DataSet&, const DbError&, DataAction&)>& handler,
                           const QString& text);
    QString writeTable() const;
    QStringList storableFields() const;

    Connection* connection_;
    QString sourceName_;
    QList<FieldDef> fields_;
    bool declaredFields_ = false;
    QString tableName_;
    QString commandText_;
    QVariantList params_;
    QString updateTable_;
    // The write table's text columns, read at the first check.
    std::optional<TextColumns> textColumns_;

    State state_ = State::Inactive;
    quint64 generation_ = 0;
    bool appending_ = false;
    bool complete_ = false;
    std::unique_ptr<ColumnStore> store_;
    ChangeLog changes_;
    RowView view_;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;

    QVariantList buffer_; // values of the row being edited or inserted
    int editStored_ = -1; // stored row being edited; -1 while inserting
    int calcStored_ = -1; // stored row whose calculated fields are being set
    bool appendMode_ = false;
};

} // namespace platform
