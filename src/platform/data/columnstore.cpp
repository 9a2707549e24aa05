#include "platform/data/columnstore.h"

#include "platform/data/fieldcodec.h"

#include <QStringEncoder>

namespace platform {

bool ColumnStore::Column::holdsBytes() const {
    return codec->slot() == FieldCodec::Slot::Bytes;
}

void ColumnStore::Column::putText(int row, QStringView text, bool trimRight) {
    qsizetype n = text.size();
    if (trimRight)
        while (n > 0 && text[n - 1] == QLatin1Char(' '))
            --n;
    const QStringView part = text.left(n);
    const qsizetype start = arena.size();
    // Room for the longest UTF-8 form, three bytes a unit; what is not used
    // is given back below.
    const qsizetype need = start + 3 * part.size();
    if (arena.capacity() < need)
        arena.reserve(std::max(need, 2 * arena.capacity()));
    arena.resize(need);
    // Most texts are plain ASCII: copied as they are, without an encoder.
    char* end = arena.data() + start;
    const char16_t* unit = part.utf16();
    qsizetype i = 0;
    for (; i < n && unit[i] < 0x80; ++i)
        *end++ = char(unit[i]);
    if (i < n) {
        QStringEncoder utf8(QStringEncoder::Utf8);
        end = utf8.appendToBuffer(end, part.mid(i));
    }
    arena.resize(end - arena.constData());
    span[row] = {quint32(start), quint32(arena.size() - start)};
}

void ColumnStore::Column::putBytes(int row, QByteArrayView bytes) {
    span[row] = {quint32(arena.size()), quint32(bytes.size())};
    arena.append(bytes);
}

ColumnStore::ColumnStore(const QList<FieldDef>& fields) {
    columns.resize(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        columns[i].kind = fields[i].kind;
        columns[i].scale = fields[i].scale;
        columns[i].codec = &codecFor(fields[i].kind);
    }
}

int ColumnStore::addRow() {
    ranks.clear();
    for (Column& c : columns) {
        c.null.push_back(true);
        switch (c.codec->slot()) {
        case FieldCodec::Slot::Bytes:
            c.span.emplace_back(0, 0);
            break;
        case FieldCodec::Slot::Real:
            c.real.push_back(0);
            break;
        case FieldCodec::Slot::Integer:
            c.num.push_back(0);
            break;
        }
    }
    return rows++;
}

void ColumnStore::set(int row, int col, const QVariant& v, bool trimRight) {
    if (!ranks.empty())
        ranks.clear();
    Column& c = columns[col];
    const bool isNull = !v.isValid() || v.isNull();
    c.null[row] = isNull;
    if (!isNull)
        c.codec->store(c, row, v, trimRight);
}

void ColumnStore::setBytes(int row, int col, QByteArrayView bytes) {
    Column& c = columns[col];
    c.putBytes(row, bytes);
    c.null[row] = false;
}

void ColumnStore::setNumber(int row, int col, qint64 value) {
    Column& c = columns[col];
    c.num[row] = value;
    c.null[row] = false;
}

void ColumnStore::setReal(int row, int col, double value) {
    Column& c = columns[col];
    c.real[row] = value;
    c.null[row] = false;
}

QVariant ColumnStore::get(int row, int col) const {
    const Column& c = columns[col];
    return c.null[row] ? QVariant() : c.codec->value(c, row);
}

QString ColumnStore::text(int row, int col) const {
    const Column& c = columns[col];
    return c.null[row] ? QString() : c.codec->text(c, row);
}

double ColumnStore::number(int row, int col) const {
    const Column& c = columns[col];
    return c.null[row] ? 0 : c.codec->number(c, row);
}

void ColumnStore::append(ColumnStore& other) {
    ranks.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        Column& c = columns[i];
        Column& o = other.columns[i];
        c.null.insert(c.null.end(), o.null.begin(), o.null.end());
        c.num.insert(c.num.end(), o.num.begin(), o.num.end());
        c.real.insert(c.real.end(), o.real.begin(), o.real.end());
        if (!c.holdsBytes())
            continue;
        const quint32 offset = quint32(c.arena.size());
        c.arena.append(o.arena);
        c.span.reserve(c.span.size() + o.span.size());
        for (const auto& [start, length] : o.span)
            c.span.emplace_back(start + offset, length);
    }
    rows += other.rows;
}

void ColumnStore::shrink() {
    for (Column& c : columns) {
        c.num.shrink_to_fit();
        c.real.shrink_to_fit();
        c.span.shrink_to_fit();
        c.null.shrink_to_fit();
        c.arena.squeeze();
    }
}

} // namespace platform
