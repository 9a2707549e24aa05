#include "platform/reports/celltext.h"

namespace platform {

namespace {

bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Line breaks (CR LF, LF or CR) as LF, or as blanks; other control
// characters as blanks.
QString cleaned(const QString& text, bool keepBreaks) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        out += lineBreak && keepBreaks ? QChar(QLatin1Char('\n'))
               : isControl(c)          ? QChar(QLatin1Char(' '))
                                       : c;
    }
    return out;
}

// Where to cut a line `width` characters wide: at the last blank that fits,
// else inside the word, never between the halves of a surrogate pair.
qsizetype cutAt(const QString& text, int width) {
    qsizetype cut = text.lastIndexOf(QLatin1Char(' '), width);
    if (cut > 0)
        return cut;
    cut = width;
    if (cut > 1 && text[cut - 1].isHighSurrogate())
        --cut;
    return cut;
}

void wrapParagraph(QString rest, int width, QStringList& lines) {
    rest = rest.trimmed();
    while (rest.size() > width) {
        const qsizetype cut = cutAt(rest, width);
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    lines << rest;
}

} // namespace

bool fitsAsIs(const QString& text, int width) {
    if (text.size() > width)
        return false;
    for (QChar c : text)
        if (isControl(c))
            return false;
    return true;
}

QStringList cellLines(const QString& text, int width, bool keepBreaks) {
    width = qMax(width, 1);
    if (!keepBreaks && fitsAsIs(text, width))
        return {text};
    const QString clean = cleaned(text, keepBreaks);
    QStringList lines;
    if (!keepBreaks) {
        wrapParagraph(clean, width, lines);
        return lines;
    }
    for (const QString& paragraph : clean.split(QLatin1Char('\n')))
        wrapParagraph(paragraph, width, lines);
    return lines;
}

bool sideBySide(const QList<QPair<Qt::Alignment, QString>>& texts, int width) {
    int leftEnd = 0, centerStart = -1, centerEnd = -1, rightStart = width;
    for (const auto& [align, text] : texts) {
        if (!fitsAsIs(text, width))
            return false;
        const int size = int(text.size());
        if (align & Qt::AlignRight)
            rightStart = width - size;
        else if (align & Qt::AlignHCenter)
            centerStart = (width - size) / 2, centerEnd = centerStart + size;
        else
            leftEnd = size;
    }
    const bool left = leftEnd > 0, right = rightStart < width;
    if (centerStart < 0)
        return !left || !right || leftEnd < rightStart;
    return (!left || leftEnd < centerStart) && (!right || centerEnd < rightStart);
}

} // namespace platform
