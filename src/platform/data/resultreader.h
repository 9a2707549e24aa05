#pragma once

#include "platform/data/field.h"

#include <QList>
#include <atomic>
#include <memory>

class QSqlQuery;
class QSqlRecord;

namespace platform {

struct ColumnStore;

// Rows read apart from a data set, in the data set's own layout, to be
// added to it with DataSet::appendRows(). Made and filled on one thread,
// handed whole to another.
class RowBlock {
public:
    RowBlock();
    RowBlock(RowBlock&& other) noexcept;
    RowBlock& operator=(RowBlock&& other) noexcept;
    ~RowBlock();
    int rows() const;
    // Takes the rows of another block after its own.
    void append(RowBlock&& other);

private:
    friend class DataSet;
    friend class ResultReader;
    std::unique_ptr<ColumnStore> store_;
};

// Reads the rows of an executed query into blocks. Where the result's
// columns allow it, the rows come through the client library's own fetch
// on the statement the driver executed, straight into the column layout;
// otherwise value by value through the driver. Used on the thread that runs
// the query.
class ResultReader {
public:
    // `declared`: the fields a data set declares (empty: the result's own).
    explicit ResultReader(QSqlQuery& query, const QList<FieldDef>& declared = {});
    ~ResultReader();
    ResultReader(const ResultReader&) = delete;
    ResultReader& operator=(const ResultReader&) = delete;

    const QList<FieldDef>& fields() const { return fields_; }
    // Adds rows to `block` until it has `maxRows` more, `maxMsecs` have
    // passed (-1: no time limit), `stop` turned true, or the result ended
    // (then atEnd()). Throws DbError when the server fails the fetch (a
    // cancelled operation, say).
    void readInto(RowBlock& block, int maxRows, qint64 maxMsecs = -1,
                  const std::atomic<bool>* stop = nullptr);
    bool atEnd() const { return end_; }
    // Whether rows come through the client library (false: the driver).
    bool direct() const;

private:
    struct Plan;
    QSqlQuery& query_;
    QList<FieldDef> fields_;
    std::unique_ptr<Plan> plan_;
    bool end_ = false;
};

// The fields of a result as the driver describes its columns.
QList<FieldDef> fieldsOfRecord(const QSqlRecord& record);

} // namespace platform
