#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Writes `lines` on A4 pages in Courier (a standard font every PDF reader
// has, not embedded), 10 points, `title` above in bold: a plain document
// to keep. A line longer than the page is wide goes on over the next ones,
// cut at blanks where it has any: nothing is cut off. Characters outside
// the Windows ANSI code page are written as '?'. Throws ReportError when
// the file cannot be written.
void writeTextPdf(const QString& fileName, const QString& title, const QStringList& lines);

// The lines of `text` as writeTextPdf() sets them, `width` characters
// each at most.
QStringList wrapText(const QString& text, int width);

} // namespace platform
