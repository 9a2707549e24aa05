#include "platform/grid/displayformat.h"

#include <QRegularExpression>

namespace platform {

namespace {

// Adds one unit to the last digit of a string of decimal digits.
QString incremented(QString digits) {
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            continue;
        }
        digits[i] = QChar(digits[i].unicode() + 1);
        return digits;
    }
    return QLatin1Char('1') + digits;
}

QString groupThousands(const QString& digits, const QString& separator) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

} // namespace

QString formatDecimal(const QString& format, const QString& decimalText, const QLocale& locale) {
    const QString pattern = format.section(QLatin1Char(';'), 0, 0);
    const qsizetype dotAt = pattern.indexOf(QLatin1Char('.'));
    const QString intPattern = dotAt < 0 ? pattern : pattern.left(dotAt);
    const QString fracPattern = dotAt < 0 ? QString() : pattern.mid(dotAt + 1);
    const bool thousands = intPattern.contains(QLatin1Char(','));
    const int minInt = int(intPattern.count(QLatin1Char('0')));
    const int minDecimals = int(fracPattern.count(QLatin1Char('0')));
    const int decimals = minDecimals + int(fracPattern.count(QLatin1Char('#')));

    QString t = decimalText.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? t : t.left(dot);
    QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    // Round half away from zero on the decimal digits themselves.
    const bool roundUp = fraction.size() > decimals && fraction.at(decimals) >= QLatin1Char('5');
    fraction = fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    if (roundUp) {
        const QString all = incremented(whole + fraction);
        whole = all.left(all.size() - decimals);
        fraction = all.right(decimals);
    }
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    const bool zero =
        whole.isEmpty() && !fraction.contains(QRegularExpression(QStringLiteral("[1-9]")));
    whole = whole.rightJustified(minInt, QLatin1Char('0'));
    if (thousands)
        whole = groupThousands(whole, locale.groupSeparator());
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out = whole;
    if (!fraction.isEmpty())
        out += locale.decimalPoint() + fraction;
    if (out.isEmpty())
        out = QStringLiteral("0");
    return negative && !zero ? QLatin1Char('-') + out : out;
}

} // namespace platform
