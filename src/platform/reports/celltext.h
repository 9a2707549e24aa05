#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

// Texts in the cells of the report grid: how many lines a value takes in a
// column, and whether the texts of a band line fit side by side.

namespace platform {

// The lines a text takes in a cell `width` characters wide: broken at the
// last blank that fits, or inside a word longer than the cell. With
// `keepBreaks` the text's own line breaks start new lines; without, they
// and every other control character become blanks.
QStringList cellLines(const QString& text, int width, bool keepBreaks);

// A text that fits its cell as it is: short enough, on one line.
bool fitsAsIs(const QString& text, int width);

// The texts of a band line (at the left, the centre or the right of a band
// `width` characters wide) fit side by side: each on one line and a blank
// at least between them.
bool sideBySide(const QList<QPair<Qt::Alignment, QString>>& texts, int width);

} // namespace platform
