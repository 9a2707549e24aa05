#pragma once

#include <QString>
#include <QStringView>

// Exact decimals held as integers scaled by a power of ten: NUMERIC values
// and their sums, which a double would round.

namespace platform {

// 10^n for 0 <= n <= 18.
qint64 pow10(int n);

// A decimal text ("-1234.56", "1.5E-3", " 12 ") as an integer scaled by
// 10^scale; extra decimals are rounded half away from zero.
qint64 textToScaled(QStringView text, int scale);

// Exact decimal text of a scaled integer ("-12.05" for -1205, scale 2).
QString scaledToText(qint64 scaled, int scale);

// A sum of scaled integers that cannot overflow: high × 10^18 + low.
class ExactSum {
public:
    void add(qint64 value);
    // The sum as a plain decimal text with `scale` decimals.
    QString text(int scale) const;

private:
    static constexpr qint64 kBase = 1000000000000000000LL;
    qint64 high_ = 0;
    qint64 low_ = 0;
};

} // namespace platform
