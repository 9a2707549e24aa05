#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Text files of the suite are 8-bit Windows-1252 ("ANSI"). Characters
// outside the code page are written as '?'. Every byte reads back to the
// same byte: the five bytes the code page leaves undefined read as U+0081,
// U+008D, U+008F, U+0090 and U+009D, as on Windows. Qt's "windows-1252"
// converter is not used: it needs a Qt built with ICU, and it writes 0x1A
// instead of '?' for characters outside the code page.
QByteArray toAnsi(const QString& text);
// The byte of a character in the code page (the five undefined bytes read
// as themselves); -1 for a character outside it.
int ansiByte(char16_t character);
QString fromAnsi(const QByteArray& bytes);
QString fromAnsi(const char* data, qsizetype size);

} // namespace platform
