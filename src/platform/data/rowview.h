#pragma once

#include "platform/data/field.h"

#include <QList>
#include <QPair>
#include <QVariant>
#include <functional>
#include <vector>

namespace platform {

struct ColumnStore;
namespace rowsort {
struct Key;
}

struct SortKey {
    int field = 0;
    bool descending = false;
};

// The rows a data set shows: its stored rows in their natural order, those
// the in-memory filter (field = value terms) and an extra predicate (the
// grid's filter row) keep, in the order of the sort keys.
struct RowView {
    std::vector<int> natural; // stored rows in their natural order
    std::vector<int> rows;    // visible rows, filtered and sorted

    QList<QPair<QString, QVariant>> filterTerms;
    bool filterCaseInsensitive = false;
    bool filtered = false;
    std::function<bool(int storedRow)> predicate;
    QList<SortKey> sortKeys;

    // Whether the filter and the predicate keep a stored row.
    bool keeps(const ColumnStore& store, const QList<FieldDef>& fields, int stored) const;
    // The visible rows made again from the natural order.
    void rebuild(ColumnStore& store, const QList<FieldDef>& fields);
    // Stored rows [first, end), new to a sorted view, put where rebuild()
    // would put them.
    void merge(const ColumnStore& store, const QList<FieldDef>& fields, int first, int end);

private:
    int compare(const ColumnStore& store, int a, int b) const;
    static const rowsort::Key& ranks(ColumnStore& store, int field);
};

} // namespace platform
