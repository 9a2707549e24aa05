#include "platform/grid/filterterm.h"

#include "platform/data/dataset.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <cmath>
#include <vector>

namespace platform {

namespace {

bool outcome(FilterTerm::Op op, int cmp) {
    switch (op) {
    case FilterTerm::Eq:
        return cmp == 0;
    case FilterTerm::Ne:
        return cmp != 0;
    case FilterTerm::Lt:
        return cmp < 0;
    case FilterTerm::Le:
        return cmp <= 0;
    case FilterTerm::Gt:
        return cmp > 0;
    case FilterTerm::Ge:
        return cmp >= 0;
    default:
        return true;
    }
}

} // namespace

FilterTerm FilterTerm::parse(const FieldDef& f, int field, const QString& raw) {
    FilterTerm t;
    t.field = field;
    t.name = f.name;
    t.kind = f.kind;
    QString s = raw.trimmed();
    static const QList<QPair<QString, Op>> ops = {
        {QStringLiteral("<>"), Ne}, {QStringLiteral(">="), Ge}, {QStringLiteral("<="), Le},
        {QStringLiteral("="), Eq},  {QStringLiteral(">"), Gt},  {QStringLiteral("<"), Lt}};
    for (const auto& [mark, op] : ops)
        if (s.startsWith(mark)) {
            t.op = op;
            s = s.mid(mark.size()).trimmed();
            break;
        }
    t.text = s;
    t.contains = QStringMatcher(s, Qt::CaseInsensitive);
    if (t.op != Contains) {
        bool ok = false;
        if (f.isNumber()) {
            t.number = s.toDouble(&ok);
        } else if (f.kind == FieldKind::Date || f.kind == FieldKind::DateTime) {
            const QDate d = QDate::fromString(s, fieldDateFormat());
            ok = d.isValid();
            t.number = double(d.toJulianDay());
        }
        t.numeric = ok;
    }
    return t;
}

// A term on the cell's text as the grid shows it.
bool FilterTerm::textMatches(const DataSet& ds, int stored) const {
    const QString cell = ds.storedText(stored, field);
    if (op == Contains)
        return contains.indexIn(cell) >= 0;
    return outcome(op, cell.compare(text, Qt::CaseInsensitive));
}

bool FilterTerm::matches(const DataSet& ds, int stored) const {
    // A term of an earlier result's fields does not apply to this one.
    if (field >= ds.fieldCount() || ds.field(field).name != name)
        return true;
    // An empty cell contains nothing and compares with nothing but "=".
    if (ds.storedIsNull(stored, field))
        return op == Eq && text.isEmpty();
    if (numeric) {
        double x = ds.storedNumber(stored, field);
        if (kind == FieldKind::DateTime)
            x = std::floor(x); // by its day
        return outcome(op, x < number ? -1 : x > number ? 1 : 0);
    }
    if (kind != FieldKind::Date)
        return textMatches(ds, stored);
    // A date's text depends on its day only: each day is looked at once.
    const auto day = qint64(ds.storedNumber(stored, field));
    const auto known = byDay->constFind(day);
    if (known != byDay->cend())
        return *known;
    const bool result = textMatches(ds, stored);
    byDay->insert(day, result);
    return result;
}

std::function<bool(int)> rowFilter(const DataSet& dataSet, const QHash<QString, QString>& texts) {
    std::vector<FilterTerm> terms;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const int f = dataSet.fieldIndex(it.key());
        if (f >= 0 && !it.value().trimmed().isEmpty())
            terms.push_back(FilterTerm::parse(dataSet.field(f), f, it.value()));
    }
    if (terms.empty())
        return {};
    const DataSet* ds = &dataSet;
    return [ds, terms](int stored) {
        for (const FilterTerm& t : terms)
            if (!t.matches(*ds, stored))
                return false;
        return true;
    };
}

} // namespace platform
