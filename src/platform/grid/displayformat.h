#pragma once

#include <QLocale>
#include <QString>

namespace platform {

// Number in a display format of the old kind: "#,###.00", "#,##0.00",
// "0.000", "#,###". The value is a plain decimal text ("-1234.5"); the
// format's "," and "." stand for the locale's group separator and decimal
// point (the workstation's, unless told otherwise).
QString formatDecimal(const QString& format, const QString& decimalText,
                      const QLocale& locale = QLocale());

} // namespace platform
