#include "platform/data/decimal.h"

#include <algorithm>

namespace platform {

qint64 pow10(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

namespace {

// "1e+05" or "1.5E-3" as a plain decimal text, exactly (the driver gives
// whole hundreds of thousands in exponent form).
QString withoutExponent(const QString& unsignedText) {
    const qsizetype e = unsignedText.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e < 0)
        return unsignedText;
    const int exponent = unsignedText.mid(e + 1).toInt();
    const QString mantissa = unsignedText.left(e);
    const qsizetype dot = mantissa.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? mantissa : mantissa.left(dot);
    const QString digits = whole + (dot < 0 ? QString() : mantissa.mid(dot + 1));
    qsizetype point = whole.size() + exponent;
    QString padded = digits;
    if (point <= 0) {
        padded = QString(-point + 1, QLatin1Char('0')) + padded;
        point = 1;
    }
    if (point > padded.size())
        padded += QString(point - padded.size(), QLatin1Char('0'));
    return padded.left(point) + QLatin1Char('.') + padded.mid(point);
}

// "123.4" with scale 2 gives 12340; extra decimals are rounded half up.
qint64 parseScaled(const QString& text, int scale) {
    QString t = text.trimmed();
    bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    t = withoutExponent(t);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    bool roundUp = fraction.size() > scale && fraction.at(scale) >= QLatin1Char('5');
    fraction = fraction.left(scale).leftJustified(scale, QLatin1Char('0'));
    qint64 value = whole.toLongLong() * pow10(scale) + (scale > 0 ? fraction.toLongLong() : 0);
    if (roundUp)
        ++value;
    return negative ? -value : value;
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// Without temporaries for the plain decimal texts the driver gives
// ("-1234.56"); anything else takes the general path.
qint64 textToScaled(QStringView t, int scale) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n && t[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    qint64 value = 0;
    int digits = 0;
    for (; i < n && isAsciiDigit(t[i]); ++i, ++digits)
        value = value * 10 + (t[i].unicode() - '0');
    int decimals = 0;
    bool roundUp = false;
    if (i < n && t[i] == QLatin1Char('.')) {
        for (++i; i < n && isAsciiDigit(t[i]); ++i) {
            if (decimals < scale) {
                value = value * 10 + (t[i].unicode() - '0');
                ++decimals;
            } else if (decimals == scale) {
                roundUp = t[i] >= QLatin1Char('5');
                ++decimals;
            }
        }
    }
    while (i < n && t[i] == QLatin1Char(' '))
        ++i;
    if (i < n || digits > 18)
        return parseScaled(t.toString(), scale); // exponent form, long numbers
    for (int d = std::min(decimals, scale); d < scale; ++d)
        value *= 10;
    if (roundUp)
        ++value;
    return negative ? -value : value;
}

QString scaledToText(qint64 scaled, int scale) {
    if (scale <= 0)
        return QString::number(scaled);
    const bool negative = scaled < 0;
    const quint64 magnitude = negative ? quint64(-(scaled + 1)) + 1 : quint64(scaled);
    const quint64 p = quint64(pow10(scale));
    QString text = QString::number(magnitude / p) + QLatin1Char('.') +
                   QString::number(magnitude % p).rightJustified(scale, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

void ExactSum::add(qint64 value) {
    high_ += value / kBase;
    low_ += value % kBase;
    if (low_ >= kBase) {
        low_ -= kBase;
        ++high_;
    } else if (low_ <= -kBase) {
        low_ += kBase;
        --high_;
    }
}

QString ExactSum::text(int scale) const {
    qint64 h = high_;
    qint64 l = low_;
    if (h > 0 && l < 0) {
        --h;
        l += kBase;
    } else if (h < 0 && l > 0) {
        ++h;
        l -= kBase;
    }
    if (h == 0)
        return scaledToText(l, scale);
    // Both parts have the same sign: the digits of |h| then |l|.
    QString digits = QString::number(h < 0 ? -h : h) +
                     QString::number(l < 0 ? -l : l).rightJustified(18, QLatin1Char('0'));
    if (scale > 0)
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    return h < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace platform
