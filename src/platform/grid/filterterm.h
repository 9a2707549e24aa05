#pragma once

#include <QHash>
#include <QString>
#include <QStringMatcher>
#include <functional>
#include <memory>

namespace platform {

class DataSet;
struct FieldDef;
enum class FieldKind;

// One text of the grid's filter row, on one field. A text keeps the rows
// whose cell contains it (ignoring case); "=", "<>", "<", "<=", ">" and ">="
// in front compare instead (numbers and dates by value, other cells by
// their text).
struct FilterTerm {
    enum Op { Contains, Eq, Ne, Lt, Le, Gt, Ge };

    static FilterTerm parse(const FieldDef& def, int field, const QString& text);
    // Whether a stored row of the data set passes.
    bool matches(const DataSet& dataSet, int storedRow) const;

    int field = -1;
    QString name;
    FieldKind kind{};
    Op op = Contains;
    QString text;
    double number = 0;
    bool numeric = false;    // compare as numbers (numbers and dates)
    QStringMatcher contains; // the text, ignoring case
    // The outcome per day of a term on a date's text.
    std::shared_ptr<QHash<qint64, bool>> byDay = std::make_shared<QHash<qint64, bool>>();

private:
    bool textMatches(const DataSet& dataSet, int storedRow) const;
};

// The filter row's texts (by upper-case field name) as a test of the data
// set's stored rows, every term at once; empty when no text filters.
std::function<bool(int storedRow)> rowFilter(const DataSet& dataSet,
                                             const QHash<QString, QString>& texts);

} // namespace platform
