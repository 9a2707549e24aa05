#pragma once

#include "platform/data/field.h"

#include <QList>
#include <QVariant>
#include <functional>
#include <unordered_map>
#include <vector>

class QSqlDatabase;
class QSqlQuery;

namespace platform {

class Connection;
struct ColumnStore;

// A stored row's change as an apply writes it: the values the row was
// read with (none for an insertion) and those written (none for a deletion).
struct RowChange {
    enum class Kind : quint8 { Inserted, Modified, Deleted };
    Kind kind = Kind::Modified;
    QVariantList before;
    QVariantList after;
};

// The changes made to a data set's stored rows since they were read or
// last applied: what became of each row, and the values a changed or
// deleted row had before.
struct ChangeLog {
    enum class Status : quint8 { Unchanged, Modified, Inserted, Deleted, Discarded };

    std::vector<Status> status; // per stored row
    // The values a stored row had before it was changed or deleted.
    std::unordered_map<int, QVariantList> originals;

    void clear();
    // Rows that count as changes (modified, inserted, deleted).
    int count() const;
    // Writes every change to `table` in ONE transaction of the connection
    // (inTransaction) with bound parameters: deletions, then updates, then
    // insertions; an update or a deletion finds its row by all its
    // original values. `checks` run before anything is written, and
    // `beforeCommit` (when given) in the same transaction once every change
    // is written. Throws DbError (kind Apply, the checks' own or those of
    // `beforeCommit`, or Connection when the attachment is gone); then
    // nothing of the log reached the database.
    void apply(Connection& connection, const QString& table, const QList<FieldDef>& fields,
               const ColumnStore& store, const std::function<void()>& checks,
               const std::function<void(QSqlDatabase&)>& beforeCommit = {}) const;
    // What apply() writes, in its order: deletions, updates that change a
    // value, insertions; `values` gives a stored row's current values.
    QList<RowChange> pending(const std::function<QVariantList(int stored)>& values) const;
    // The log after an apply: nothing pending.
    void committed();

private:
    const QVariantList& originalOf(int stored) const;
    void applyOne(QSqlQuery& query, Connection& connection, const QString& table,
                  const QList<FieldDef>& fields, const ColumnStore& store, int stored) const;
};

} // namespace platform
