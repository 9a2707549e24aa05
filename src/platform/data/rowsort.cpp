#include "platform/data/rowsort.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <bit>
#include <numeric>
#include <string_view>

namespace platform::rowsort {

namespace {

// Appends a text's UTF-16 units as QString::compare(Qt::CaseInsensitive)
// compares them: each unit case-folded. There the low half of a surrogate
// pair stands for the folded code point of the pair; folding keeps a code
// point in its block of 1,024, so its low half orders the same way.
void appendFolded(std::vector<char16_t>& out, QStringView text) {
    char16_t last = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
            out.push_back(
                QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(last, unit))));
        else
            out.push_back(char16_t(QChar::toCaseFolded(char32_t(unit))));
        last = unit;
    }
}

// The same from UTF-8, without decoding the plain ASCII texts that most
// columns hold (their folding is A-Z to a-z).
void appendFoldedUtf8(std::vector<char16_t>& out, QByteArrayView utf8, QString& scratch) {
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        scratch = QString::fromUtf8(utf8);
        appendFolded(out, scratch);
        return;
    }
    const size_t start = out.size();
    out.resize(start + size_t(utf8.size()));
    char16_t* unit = out.data() + start;
    for (const char c : utf8)
        *unit++ = c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : char16_t(c);
}

// Four units of a folded text from unit `from` on, in the order of the
// texts (past its end a text counts as zero units, which sort first).
quint64 chunkOf(std::u16string_view text, size_t from) {
    quint64 chunk = 0;
    for (size_t i = from; i < from + 4; ++i)
        chunk = (chunk << 16) | (i < text.size() ? text[i] : 0);
    return chunk;
}

struct Entry {
    quint64 value; // a number in unsigned order, or four units of a text
    quint32 pos;
};

// Ranks from entries sorted by value: a new rank wherever `same` says the
// value differs from the one before.
template <typename Same> void assignRanks(Key& key, const std::vector<Entry>& sorted, Same same) {
    quint32 rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i == 0 || !same(sorted[i - 1], sorted[i]))
            ++rank;
        key.rank[sorted[i].pos] = rank;
    }
    key.top = rank;
}

Key numberKey(std::vector<Entry>& entries, qsizetype count) {
    Key key;
    key.rank.assign(size_t(count), 0);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.value < b.value; });
    assignRanks(key, entries, [](const Entry& a, const Entry& b) { return a.value == b.value; });
    return key;
}

// Sorts texts four units at a time: entries that tie on the units so far
// are sorted by the next four, so that a comparison is one of integers and
// each text is read once per step (long shared beginnings, as in codes,
// cost a step each, not a full comparison each time).
template <typename Text> void sortTexts(std::vector<Entry>& entries, Text text) {
    struct Part {
        size_t begin, end, from; // entries [begin, end) tie on units [0, from)
    };
    std::vector<Part> pending{{0, entries.size(), 0}};
    while (!pending.empty()) {
        const Part part = pending.back();
        pending.pop_back();
        const auto first = entries.begin() + qsizetype(part.begin);
        const auto last = entries.begin() + qsizetype(part.end);
        bool longer = false; // a text goes on past these four units
        for (auto e = first; e != last; ++e) {
            const std::u16string_view t = text(e->pos);
            e->value = chunkOf(t, part.from);
            longer = longer || t.size() > part.from + 4;
        }
        if (!longer) {
            // Past their end all texts read as zero units: the shorter first.
            std::sort(first, last, [&](const Entry& a, const Entry& b) {
                return a.value != b.value ? a.value < b.value
                                          : text(a.pos).size() < text(b.pos).size();
            });
            continue;
        }
        std::sort(first, last, [](const Entry& a, const Entry& b) { return a.value < b.value; });
        for (size_t i = part.begin; i < part.end;) {
            size_t j = i + 1;
            while (j < part.end && entries[j].value == entries[i].value)
                ++j;
            if (j - i > 1)
                pending.push_back({i, j, part.from + 4});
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
    // Each text's offset and length in `units`.
    std::vector<std::pair<quint32, quint32>> span(static_cast<size_t>(count));
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    QString scratch;
    for (qsizetype i = 0; i < count; ++i) {
        QByteArrayView utf8;
        if (!valueAt(i, utf8))
            continue;
        const size_t start = units.size();
        appendFoldedUtf8(units, utf8, scratch);
        span[i] = {quint32(start), quint32(units.size() - start)};
        entries.push_back({0, quint32(i)});
    }
    auto text = [&](quint32 pos) {
        return std::u16string_view(units.data() + span[pos].first, span[pos].second);
    };
    sortTexts(entries, text);
    assignRanks(key, entries,
                [&](const Entry& a, const Entry& b) { return text(a.pos) == text(b.pos); });
    return key;
}

Key integerKey(qsizetype count, const IntegerAt& valueAt) {
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        qint64 v = 0;
        if (valueAt(i, v))
            entries.push_back({quint64(v) ^ (quint64(1) << 63), quint32(i)});
    }
    return numberKey(entries, count);
}

Key realKey(qsizetype count, const RealAt& valueAt) {
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        double v = 0;
        if (!valueAt(i, v))
            continue;
        if (v == 0)
            v = 0; // -0 and 0 are the same value
        // IEEE bits in unsigned order: negatives reversed below the positives.
        const quint64 bits = std::bit_cast<quint64>(v);
        entries.push_back({bits >> 63 ? ~bits : bits | (quint64(1) << 63), quint32(i)});
    }
    return numberKey(entries, count);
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
