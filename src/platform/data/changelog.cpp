#include "platform/data/changelog.h"

#include "platform/data/columnstore.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/data/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace platform {

void ChangeLog::clear() {
    status.clear();
    originals.clear();
}

int ChangeLog::count() const {
    int changes = 0;
    for (Status s : status)
        changes += s == Status::Modified || s == Status::Inserted || s == Status::Deleted;
    return changes;
}

namespace {
// The place of a bound value in a statement. The driver converts a value
// bound to an exact decimal through a double; a decimal travels as its
// text instead and the server reads it exactly.
QString placeholder(const FieldDef& def) {
    if (def.kind != FieldKind::Numeric)
        return QStringLiteral("?");
    return QStringLiteral("CAST(CAST(? AS VARCHAR(40)) AS NUMERIC(18, %1))").arg(def.scale);
}
} // namespace

const QVariantList& ChangeLog::originalOf(int stored) const {
    static const QVariantList none;
    const auto known = originals.find(stored);
    return known == originals.end() ? none : known->second;
}

void ChangeLog::applyOne(QSqlQuery& query, Connection& connection, const QString& table,
                         const QList<FieldDef>& fields, const ColumnStore& store,
                         int stored) const {
    const Status s = status[stored];
    QStringList assignments;
    QStringList conditions;
    QVariantList values;
    auto addConditions = [&](const QVariantList& original) {
        for (int f = 0; f < int(fields.size()); ++f) {
            const FieldDef& def = fields[f];
            if (def.calculated || def.kind == FieldKind::Blob || def.kind == FieldKind::Memo)
                continue;
            if (original.value(f).isNull()) {
                conditions << def.name + QStringLiteral(" IS NULL");
            } else {
                conditions << def.name + QStringLiteral(" = ") + placeholder(def);
                values << original.value(f);
            }
        }
    };
    QString sql;
    if (s == Status::Inserted) {
        QStringList names;
        QStringList places;
        for (int f = 0; f < int(fields.size()); ++f) {
            const QVariant v = store.get(stored, f);
            if (fields[f].calculated || v.isNull())
                continue;
            names << fields[f].name;
            places << placeholder(fields[f]);
            values << v;
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(table, names.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
    } else if (s == Status::Deleted) {
        addConditions(originalOf(stored));
        sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                  .arg(table, conditions.join(QStringLiteral(" AND ")));
    } else {
        const QVariantList& original = originalOf(stored);
        for (int f = 0; f < int(fields.size()); ++f) {
            const QVariant v = store.get(stored, f);
            if (fields[f].calculated ||
                (v == original.value(f) && v.isNull() == original.value(f).isNull()))
                continue;
            assignments << fields[f].name + QStringLiteral(" = ") + placeholder(fields[f]);
            values << v;
        }
        if (assignments.isEmpty())
            return;
        addConditions(original);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(table, assignments.join(QStringLiteral(", ")),
                       conditions.join(QStringLiteral(" AND ")));
    }
    if (!execWith(query, sql, values)) {
        const QSqlError e = query.lastError();
        connection.lost(e);
        throw DbError(DbError::Kind::Apply, errorText(e));
    }
    if (s != Status::Inserted && query.numRowsAffected() == 0)
        throw DbError(DbError::Kind::Apply,
                      QStringLiteral("Record not found or changed by another user"));
}

namespace {
// Deletions first, so that a key removed and added again can be written.
constexpr ChangeLog::Status kPasses[] = {ChangeLog::Status::Deleted, ChangeLog::Status::Modified,
                                         ChangeLog::Status::Inserted};

bool sameValues(const QVariantList& a, const QVariantList& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype f = 0; f < a.size(); ++f)
        if (a[f] != b[f] || a[f].isNull() != b[f].isNull())
            return false;
    return true;
}
} // namespace

QList<RowChange> ChangeLog::pending(const std::function<QVariantList(int stored)>& values) const {
    QList<RowChange> changes;
    for (Status pass : kPasses)
        for (int stored = 0; stored < int(status.size()); ++stored) {
            if (status[stored] != pass)
                continue;
            if (pass == Status::Inserted) {
                changes.append({RowChange::Kind::Inserted, {}, values(stored)});
            } else if (pass == Status::Deleted) {
                changes.append({RowChange::Kind::Deleted, originalOf(stored), {}});
            } else if (QVariantList now = values(stored); !sameValues(now, originalOf(stored))) {
                changes.append({RowChange::Kind::Modified, originalOf(stored), std::move(now)});
            }
        }
    return changes;
}

void ChangeLog::apply(Connection& connection, const QString& table, const QList<FieldDef>& fields,
                      const ColumnStore& store, const std::function<void()>& checks,
                      const std::function<void(QSqlDatabase&)>& beforeCommit) const {
    inTransaction(
        connection,
        [&](QSqlDatabase& db) {
            {
                QSqlQuery query(db);
                for (Status pass : kPasses)
                    for (int stored = 0; stored < int(status.size()); ++stored)
                        if (status[stored] == pass)
                            applyOne(query, connection, table, fields, store, stored);
            }
            if (beforeCommit)
                beforeCommit(db);
        },
        DbError::Kind::Apply, [&checks](QSqlDatabase&) { checks(); });
}

void ChangeLog::committed() {
    for (Status& s : status) {
        if (s == Status::Deleted)
            s = Status::Discarded;
        else if (s == Status::Modified || s == Status::Inserted)
            s = Status::Unchanged;
    }
    originals.clear();
}

} // namespace platform
