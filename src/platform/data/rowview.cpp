#include "platform/data/rowview.h"

#include "platform/data/columnstore.h"
#include "platform/data/fieldcodec.h"
#include "platform/data/rowsort.h"

#include <algorithm>

namespace platform {

bool RowView::keeps(const ColumnStore& store, const QList<FieldDef>& fields, int stored) const {
    if (filtered) {
        const Qt::CaseSensitivity cs =
            filterCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        for (const auto& [name, wanted] : filterTerms) {
            const int f = fieldIndexOf(fields, name);
            if (f < 0)
                return false;
            const QVariant v = store.get(stored, f);
            if (v.isNull() || wanted.isNull()) {
                if (v.isNull() != wanted.isNull())
                    return false;
                continue;
            }
            if (v.toString().compare(wanted.toString(), cs) != 0)
                return false;
        }
    }
    return !predicate || predicate(stored);
}

void RowView::rebuild(ColumnStore& store, const QList<FieldDef>& fields) {
    rows.clear();
    rows.reserve(natural.size());
    for (int stored : natural)
        if (keeps(store, fields, stored))
            rows.push_back(stored);
    if (sortKeys.isEmpty())
        return;
    // The sort compares ranks, prepared once per column (see ranks()).
    const qsizetype n = qsizetype(rows.size());
    std::vector<rowsort::Key> keys;
    for (const SortKey& sortKey : sortKeys) {
        const rowsort::Key& fieldRanks = ranks(store, sortKey.field);
        rowsort::Key& key = keys.emplace_back();
        key.top = fieldRanks.top;
        key.descending = sortKey.descending;
        key.rank.resize(size_t(n));
        for (size_t i = 0; i < size_t(n); ++i)
            key.rank[i] = fieldRanks.rank[size_t(rows[i])];
    }
    const std::vector<int> order = rowsort::stableOrder(keys, n);
    std::vector<int> sorted(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        sorted[i] = rows[size_t(order[i])];
    rows.swap(sorted);
}

// The new rows sorted among themselves, each after the shown rows it ties
// with. A block arriving while a long result is read costs a few
// comparisons per new row instead of ranking every row again.
void RowView::merge(const ColumnStore& store, const QList<FieldDef>& fields, int first, int end) {
    std::vector<int> fresh;
    for (int stored = first; stored < end; ++stored)
        if (keeps(store, fields, stored))
            fresh.push_back(stored);
    const auto before = [this, &store](int a, int b) { return compare(store, a, b) < 0; };
    std::stable_sort(fresh.begin(), fresh.end(), before);
    std::vector<int> merged;
    merged.reserve(rows.size() + fresh.size());
    auto from = rows.begin();
    for (const int row : fresh) {
        const auto at = std::upper_bound(from, rows.end(), row, before);
        merged.insert(merged.end(), from, at);
        merged.push_back(row);
        from = at;
    }
    merged.insert(merged.end(), from, rows.end());
    rows.swap(merged);
}

// Two stored rows in the order of the sort keys, as rebuild() orders them:
// nulls first ascending and last descending.
int RowView::compare(const ColumnStore& store, int a, int b) const {
    for (const SortKey& key : sortKeys) {
        const ColumnStore::Column& c = store.columns[key.field];
        int order = 0;
        if (c.null[a] || c.null[b])
            order = c.null[a] == c.null[b] ? 0 : c.null[a] ? -1 : 1;
        else if (c.holdsBytes())
            order = rowsort::compareTexts(c.bytes(a), c.bytes(b));
        else if (c.codec->slot() == FieldCodec::Slot::Real)
            order = rowsort::compareReals(c.real[a], c.real[b]);
        else
            order = rowsort::compareIntegers(c.num[a], c.num[b]);
        if (order != 0)
            return key.descending ? -order : order;
    }
    return 0;
}

// A field's ranks over every stored row, kept with the rows until they
// change: a sort by another column added to it (Ctrl+click), or the other
// direction, reuses them, and a filter needs none.
const rowsort::Key& RowView::ranks(ColumnStore& store, int field) {
    if (const auto known = store.ranks.find(field); known != store.ranks.end())
        return known->second;
    const ColumnStore::Column& c = store.columns[field];
    const qsizetype n = store.rows;
    rowsort::Key key;
    if (c.holdsBytes())
        key = rowsort::textKey(n, [&c](qsizetype s, QByteArrayView& utf8) {
            utf8 = c.bytes(int(s));
            return !c.null[s];
        });
    else if (c.codec->slot() == FieldCodec::Slot::Real)
        key = rowsort::realKey(n, [&c](qsizetype s, double& v) {
            v = c.real[s];
            return !c.null[s];
        });
    else
        key = rowsort::integerKey(n, [&c](qsizetype s, qint64& v) {
            v = c.num[s];
            return !c.null[s];
        });
    // References into the map stay valid as other fields are added to it.
    return store.ranks.emplace(field, std::move(key)).first->second;
}

} // namespace platform
