#include "platform/data/fieldcodec.h"

#include "platform/data/dberror.h"
#include "platform/data/decimal.h"
#include "platform/data/fbclient.h"

#include <cmath>

namespace platform {

using fbclient::kMsecsPerDay;

qint64 toStamp(const QDateTime& dt) {
    return dt.date().toJulianDay() * kMsecsPerDay + dt.time().msecsSinceStartOfDay();
}

QDateTime fromStamp(qint64 stamp) {
    return QDateTime(QDate::fromJulianDay(stamp / kMsecsPerDay),
                     QTime::fromMSecsSinceStartOfDay(int(stamp % kMsecsPerDay)));
}

QVariant FieldCodec::parse(const QString&, const QString& typed, bool& ok) const {
    ok = true;
    return typed;
}

QString withoutTrailingBlanks(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

namespace {

// Texts, as UTF-8; a CHAR field (`fixed`) always without its trailing blanks.
class TextCodec : public FieldCodec {
public:
    explicit TextCodec(bool fixed)
        : fixed_(fixed) {}
    Slot slot() const override { return Slot::Bytes; }
    void store(ColumnStore::Column& c, int row, const QVariant& v, bool padded) const override {
        if (v.typeId() == QMetaType::QString)
            c.putText(row, *static_cast<const QString*>(v.constData()), padded || fixed_);
        else
            c.putText(row, v.toString(), padded || fixed_);
    }
    QVariant value(const ColumnStore::Column& c, int row) const override { return text(c, row); }
    QString text(const ColumnStore::Column& c, int row) const override {
        const QByteArrayView bytes = c.bytes(row);
        return QString::fromUtf8(bytes.data(), bytes.size());
    }

private:
    bool fixed_;
};

class BlobCodec : public FieldCodec {
public:
    Slot slot() const override { return Slot::Bytes; }
    void store(ColumnStore::Column& c, int row, const QVariant& v, bool) const override {
        c.putBytes(row, v.toByteArray());
    }
    QVariant value(const ColumnStore::Column& c, int row) const override {
        return c.bytes(row).toByteArray();
    }
    QString text(const ColumnStore::Column&, int) const override {
        return QStringLiteral("(BLOB)");
    }
};

// Whole numbers; an Integer field gives an int, a LargeInt a 64-bit one.
class IntegerCodec : public FieldCodec {
public:
    explicit IntegerCodec(bool large)
        : large_(large) {}
    Slot slot() const override { return Slot::Integer; }
    void store(ColumnStore::Column& c, int row, const QVariant& v, bool padded) const override {
        c.num[row] = padded ? withoutTrailingBlanks(v.toString()).toLongLong() : v.toLongLong();
    }
    QVariant value(const ColumnStore::Column& c, int row) const override {
        return large_ ? QVariant(c.num[row]) : QVariant(int(c.num[row]));
    }
    QString text(const ColumnStore::Column& c, int row) const override {
        return QString::number(c.num[row]);
    }
    double number(const ColumnStore::Column& c, int row) const override {
        return double(c.num[row]);
    }
    QVariant parse(const QString& trimmed, const QString&, bool& ok) const override {
        return trimmed.toLongLong(&ok);
    }

private:
    bool large_;
};

class FloatCodec : public FieldCodec {
public:
    Slot slot() const override { return Slot::Real; }
    void store(ColumnStore::Column& c, int row, const QVariant& v, bool padded) const override {
        c.real[row] = padded ? withoutTrailingBlanks(v.toString()).toDouble() : v.toDouble();
    }
    QVariant value(const ColumnStore::Column& c, int row) const override { return c.real[row]; }
    QString text(const ColumnStore::Column& c, int row) const override {
        return QString::number(c.real[row], 'g', 15);
    }
    double number(const ColumnStore::Column& c, int row) const override { return c.real[row]; }
    QVariant parse(const QString& trimmed, const QString&, bool& ok) const override {
        return trimmed.toDouble(&ok);
    }
};

// Exact decimals: integers scaled by 10^scale, given and shown as their
// decimal text (a double keeps only 15 significant digits).
class NumericCodec : public FieldCodec {
public:
    Slot slot() const override { return Slot::Integer; }
    void store(ColumnStore::Column& c, int row, const QVariant& v, bool) const override {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            c.num[row] = std::llround(v.toDouble() * double(pow10(c.scale)));
        else if (v.typeId() == QMetaType::QString)
            c.num[row] = textToScaled(*static_cast<const QString*>(v.constData()), c.scale);
        else
            c.num[row] = textToScaled(v.toString(), c.scale);
    }
    QVariant value(const ColumnStore::Column& c, int row) const override { return text(c, row); }
    QString text(const ColumnStore::Column& c, int row) const override {
        return scaledToText(c.num[row], c.scale);
    }
    double number(const ColumnStore::Column& c, int row) const override {
        return double(c.num[row]) / double(pow10(c.scale));
    }
    QString textOf(const QVariant& v, int scale) const override {
        return scaledToText(textToScaled(v.toString(), scale), scale);
    }
    QVariant parse(const QString& trimmed, const QString&, bool& ok) const override {
        trimmed.toDouble(&ok);
        return trimmed;
    }
};

// Days of the Julian calendar.
class DateCodec : public FieldCodec {
public:
    Slot slot() const override { return Slot::Integer; }
    void store(ColumnStore::Column& c, int row, const QVariant& v, bool) const override {
        c.num[row] = v.toDate().toJulianDay();
    }
    QVariant value(const ColumnStore::Column& c, int row) const override {
        return QDate::fromJulianDay(c.num[row]);
    }
    QString text(const ColumnStore::Column& c, int row) const override {
        return QDate::fromJulianDay(c.num[row]).toString(fieldDateFormat());
    }
    double number(const ColumnStore::Column& c, int row) const override {
        return double(c.num[row]);
    }
    QString textOf(const QVariant& v, int) const override {
        return v.toDate().toString(fieldDateFormat());
    }
    QVariant parse(const QString& trimmed, const QString&, bool& ok) const override {
        const QDate d = QDate::fromString(trimmed, fieldDateFormat());
        ok = d.isValid();
        return d;
    }
};

// Milliseconds since midnight.
class TimeCodec : public FieldCodec {
public:
    Slot slot() const override { return Slot::Integer; }
    void store(ColumnStore::Column& c, int row, const QVariant& v, bool) const override {
        c.num[row] = v.toTime().msecsSinceStartOfDay();
    }
    QVariant value(const ColumnStore::Column& c, int row) const override {
        return QTime::fromMSecsSinceStartOfDay(int(c.num[row]));
    }
    QString text(const ColumnStore::Column& c, int row) const override {
        return QTime::fromMSecsSinceStartOfDay(int(c.num[row])).toString(fieldTimeFormat());
    }
    double number(const ColumnStore::Column& c, int row) const override {
        return double(c.num[row]);
    }
};

// Timestamps as stamps (see toStamp).
class DateTimeCodec : public FieldCodec {
public:
    Slot slot() const override { return Slot::Integer; }
    void store(ColumnStore::Column& c, int row, const QVariant& v, bool) const override {
        c.num[row] = toStamp(v.toDateTime());
    }
    QVariant value(const ColumnStore::Column& c, int row) const override {
        return fromStamp(c.num[row]);
    }
    QString text(const ColumnStore::Column& c, int row) const override {
        return fromStamp(c.num[row])
            .toString(fieldDateFormat() + QLatin1Char(' ') + fieldTimeFormat());
    }
    double number(const ColumnStore::Column& c, int row) const override {
        return double(c.num[row]) / double(kMsecsPerDay);
    }
};

} // namespace

const FieldCodec& codecFor(FieldKind kind) {
    static const TextCodec text(false), fixedText(true);
    static const BlobCodec blob;
    static const IntegerCodec integer(false), largeInteger(true);
    static const FloatCodec real;
    static const NumericCodec numeric;
    static const DateCodec date;
    static const TimeCodec time;
    static const DateTimeCodec dateTime;
    switch (kind) {
    case FieldKind::String:
    case FieldKind::Memo:
        return text;
    case FieldKind::FixedString:
        return fixedText;
    case FieldKind::Blob:
        return blob;
    case FieldKind::Integer:
        return integer;
    case FieldKind::LargeInt:
        return largeInteger;
    case FieldKind::Float:
        return real;
    case FieldKind::Numeric:
        return numeric;
    case FieldKind::Date:
        return date;
    case FieldKind::Time:
        return time;
    case FieldKind::DateTime:
        return dateTime;
    }
    return text;
}

QVariant fieldValueFromText(const FieldDef& f, const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() && !f.isText())
        return QVariant();
    bool ok = true;
    const QVariant v = codecFor(f.kind).parse(t, text, ok);
    if (!ok)
        throw DbError(DbError::Kind::Client,
                      QStringLiteral("'%1' is not a valid value for field '%2'").arg(text, f.name));
    return v;
}

} // namespace platform
