#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <functional>
#include <vector>

// Sorting the rows of a long result by several keys. Each key is prepared
// once for its column: its values become dense ranks (equal values share a
// rank), so that the sort itself compares integers only; the rows are then
// put in order by stable counting passes, from the last key to the first.
namespace platform::rowsort {

// One sort key: per position, 0 for a null and 1, 2, ... for the values in
// ascending order.
struct Key {
    std::vector<quint32> rank;
    quint32 top = 0; // the highest rank given
    bool descending = false;
};

// The value of position `i` into `value`; false for a null.
using TextAt = std::function<bool(qsizetype i, QByteArrayView& utf8)>;
using IntegerAt = std::function<bool(qsizetype i, qint64& value)>;
using RealAt = std::function<bool(qsizetype i, double& value)>;

// Texts (UTF-8) ranked as QString::compare with Qt::CaseInsensitive orders
// them: case folded, accents and all other characters by their code.
Key textKey(qsizetype count, const TextAt& valueAt);
Key integerKey(qsizetype count, const IntegerAt& valueAt);
Key realKey(qsizetype count, const RealAt& valueAt);

// Two values compared in the order the ranks above give them: negative,
// zero or positive as `a` comes before, ties with or comes after `b`. For
// placing a few new rows among many already sorted without ranking them all
// again.
int compareTexts(QByteArrayView a, QByteArrayView b);
int compareIntegers(qint64 a, qint64 b);
int compareReals(double a, double b);

// The positions 0 .. count-1 in the order of the keys, the first key first;
// nulls come first in an ascending key and last in a descending one, and
// positions that tie on every key keep their order.
std::vector<int> stableOrder(const std::vector<Key>& keys, qsizetype count);

} // namespace platform::rowsort
