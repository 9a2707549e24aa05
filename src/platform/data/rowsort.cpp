#include "platform/data/rowsort.h"

#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <numeric>
#include <tuple>

namespace platform::rowsort {

namespace {

// A UTF-8 text's UTF-16 units as QString::compare(Qt::CaseInsensitive)
// compares them, appended to `out`: decoded as QString::fromUtf8 does, then
// each unit case-folded. There the low half of a surrogate pair stands for
// the folded code point of the pair; folding keeps a code point in its
// block of 1,024, so its low half orders the same way.
class Folder {
public:
    Folder() {
        for (char32_t c = 0; c < 256; ++c)
            latin1_[c] = char16_t(QChar::toCaseFolded(c));
    }

    void append(std::vector<char16_t>& out, QByteArrayView utf8) {
        const size_t start = out.size();
        out.resize(start + size_t(utf8.size())); // never more units than bytes
        auto* first = reinterpret_cast<QChar*>(out.data() + start);
        const QChar* end = decoder_.appendToBuffer(first, utf8);
        out.resize(start + size_t(end - first));
        char16_t last = 0;
        for (size_t i = start; i < out.size(); ++i) {
            const char16_t unit = out[i];
            if (unit < 256)
                out[i] = latin1_[unit];
            else if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
                out[i] =
                    QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(last, unit)));
            else
                out[i] = char16_t(QChar::toCaseFolded(char32_t(unit)));
            last = unit;
        }
    }

private:
    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    char16_t latin1_[256];
};

// Numbers as unsigned integers in the same order.
quint64 integerOrder(qint64 v) {
    return quint64(v) ^ (quint64(1) << 63);
}

quint64 realOrder(double v) {
    if (v == 0)
        v = 0; // -0 and 0 are the same value
    // IEEE bits in unsigned order: negatives reversed below the positives.
    const quint64 bits = std::bit_cast<quint64>(v);
    return bits >> 63 ? ~bits : bits | (quint64(1) << 63);
}

struct Entry {
    quint64 value; // a number in unsigned order
    quint32 pos;
};

// Ranks of numbers: sorted, a new rank wherever the value changes.
Key numberKey(std::vector<Entry>& entries, qsizetype count) {
    Key key;
    key.rank.assign(size_t(count), 0);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.value < b.value; });
    quint32 rank = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].value != entries[i - 1].value)
            ++rank;
        key.rank[entries[i].pos] = rank;
    }
    key.top = rank;
    return key;
}

// A text being sorted: eight of its folded units, from where the texts it
// is sorted with stop being equal, and where it lies in the units.
struct TextEntry {
    quint64 high, low;
    quint32 pos, offset, length;
};

// Four units from `from` on, in the order of the texts (past its end a text
// counts as zero units, which sort first).
quint64 unitsAt(const char16_t* text, size_t length, size_t from) {
    quint64 chunk = 0;
    for (size_t i = from; i < from + 4; ++i)
        chunk = (chunk << 16) | (i < length ? text[i] : 0);
    return chunk;
}

// Sorts texts eight units at a time: the entries that tie on the units so
// far are sorted by the next eight, so that a comparison is one of integers
// and each text is read once per step (long shared beginnings, as in codes,
// cost a step each, not a whole comparison each time). `split[i]` is set
// where the text at i differs from the one before it.
void sortTexts(std::vector<TextEntry>& entries, const std::vector<char16_t>& units,
               std::vector<bool>& split) {
    struct Part {
        size_t begin, end, from; // entries [begin, end) tie on units [0, from)
    };
    auto sameUnits = [](const TextEntry& a, const TextEntry& b) {
        return a.high == b.high && a.low == b.low;
    };
    std::vector<Part> pending{{0, entries.size(), 0}};
    while (!pending.empty()) {
        const Part part = pending.back();
        pending.pop_back();
        const auto first = entries.begin() + qsizetype(part.begin);
        const auto last = entries.begin() + qsizetype(part.end);
        bool longer = false; // a text goes on past these eight units
        for (auto e = first; e != last; ++e) {
            const char16_t* text = units.data() + e->offset;
            e->high = unitsAt(text, e->length, part.from);
            e->low = unitsAt(text, e->length, part.from + 4);
            longer = longer || e->length > part.from + 8;
        }
        if (!longer) {
            // Past their end all texts read as zero units: the shorter first.
            std::sort(first, last, [](const TextEntry& a, const TextEntry& b) {
                return std::tie(a.high, a.low, a.length) < std::tie(b.high, b.low, b.length);
            });
            for (size_t i = part.begin + 1; i < part.end; ++i)
                if (!sameUnits(entries[i - 1], entries[i]) ||
                    entries[i - 1].length != entries[i].length)
                    split[i] = true;
            continue;
        }
        std::sort(first, last, [](const TextEntry& a, const TextEntry& b) {
            return std::tie(a.high, a.low) < std::tie(b.high, b.low);
        });
        for (size_t i = part.begin; i < part.end;) {
            size_t j = i + 1;
            while (j < part.end && sameUnits(entries[j], entries[i]))
                ++j;
            split[i] = true;
            if (j - i > 1)
                pending.push_back({i, j, part.from + 8});
            i = j;
        }
    }
}

} // namespace

Key textKey(qsizetype count, const TextAt& valueAt) {
    Key key;
    key.rank.assign(size_t(count), 0);
    std::vector<char16_t> units;
    units.reserve(size_t(count) * 16);
    std::vector<TextEntry> entries;
    entries.reserve(size_t(count));
    Folder folder;
    for (qsizetype i = 0; i < count; ++i) {
        QByteArrayView utf8;
        if (!valueAt(i, utf8))
            continue;
        const size_t start = units.size();
        folder.append(units, utf8);
        entries.push_back({0, 0, quint32(i), quint32(start), quint32(units.size() - start)});
    }
    std::vector<bool> split(entries.size(), false);
    sortTexts(entries, units, split);
    quint32 rank = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || split[i])
            ++rank;
        key.rank[entries[i].pos] = rank;
    }
    key.top = rank;
    return key;
}

Key integerKey(qsizetype count, const IntegerAt& valueAt) {
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        qint64 v = 0;
        if (valueAt(i, v))
            entries.push_back({integerOrder(v), quint32(i)});
    }
    return numberKey(entries, count);
}

Key realKey(qsizetype count, const RealAt& valueAt) {
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        double v = 0;
        if (valueAt(i, v))
            entries.push_back({realOrder(v), quint32(i)});
    }
    return numberKey(entries, count);
}

int compareTexts(QByteArrayView a, QByteArrayView b) {
    thread_local Folder folder;
    thread_local std::vector<char16_t> left, right;
    left.clear();
    right.clear();
    folder.append(left, a);
    folder.append(right, b);
    // Units compared one by one, the shorter text first when one begins the
    // other: as the sort of the ranks orders them.
    const auto [l, r] = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
    if (l != left.end() && r != right.end())
        return *l < *r ? -1 : 1;
    return left.size() < right.size() ? -1 : left.size() > right.size() ? 1 : 0;
}

int compareIntegers(qint64 a, qint64 b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

int compareReals(double a, double b) {
    const quint64 x = realOrder(a), y = realOrder(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

std::vector<int> stableOrder(const std::vector<Key>& keys, qsizetype count) {
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> next(static_cast<size_t>(count));
    std::vector<quint32> start;
    // A stable counting pass per key, the last key first: each pass keeps
    // the order of the passes before it among its ties.
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        const Key& key = *k;
        // Descending, the highest rank comes first and a null (0) last.
        auto bucket = [&key](int pos) {
            const quint32 r = key.rank[size_t(pos)];
            return key.descending ? key.top - r : r;
        };
        start.assign(size_t(key.top) + 2, 0);
        for (const int pos : order)
            ++start[bucket(pos) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (const int pos : order)
            next[start[bucket(pos)]++] = pos;
        order.swap(next);
    }
    return order;
}

} // namespace platform::rowsort
