#include "platform/reports/textpdf.h"

#include "platform/ansi.h"
#include "platform/reports/pdffile.h"

#include <QCoreApplication>

namespace platform {

namespace {

constexpr double kPageWidth = 595.28; // A4 in points
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 56.7; // 2 cm
constexpr double kFontSize = 10;
constexpr double kLineHeight = 13;
constexpr double kCharWidth = 0.6 * kFontSize; // Courier: 600 thousandths of the em

// Characters the Windows ANSI code page cannot write become '?' (a pair
// of surrogates, one '?').
QString inAnsi(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        kept += ansiByte(c.unicode()) < 0 ? QChar(u'?') : c;
    }
    return kept;
}

void textAt(QByteArray& out, const QByteArray& font, double x, double y, const QString& text) {
    out += "BT " + font + ' ';
    PdfFile::appendNumber(out, kFontSize);
    out += " Tf ";
    PdfFile::appendNumber(out, x);
    out += ' ';
    PdfFile::appendNumber(out, y);
    out += " Td ";
    PdfFile::appendString(out, text);
    out += " Tj ET\n";
}

} // namespace

QStringList wrapText(const QString& text, int width) {
    QStringList lines;
    for (QString rest : text.split(QLatin1Char('\n'))) {
        while (rest.size() > width) {
            qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), width);
            if (cut <= 0)
                cut = width;
            lines << rest.left(cut);
            rest = rest.mid(cut).trimmed();
        }
        lines << rest;
    }
    return lines;
}

void writeTextPdf(const QString& fileName, const QString& title, const QStringList& lines) {
    PdfFile file(fileName);
    const QList<int> widths(224, 600);
    const QByteArray regular = file.addFont("Courier", widths);
    const QByteArray bold = file.addFont("Courier-Bold", widths);
    const int perLine = int((kPageWidth - 2 * kMargin) / kCharWidth);
    QStringList all;
    for (const QString& line : lines)
        all += wrapText(inAnsi(line), perLine);
    const int perPage = int((kPageHeight - 2 * kMargin) / kLineHeight) - 2;
    qsizetype next = 0;
    do {
        file.beginPage(QSizeF(kPageWidth, kPageHeight));
        QByteArray& out = file.content();
        double y = kPageHeight - kMargin;
        for (const QString& part : wrapText(inAnsi(title), perLine)) {
            textAt(out, bold, kMargin, y, part);
            y -= kLineHeight;
        }
        y -= kLineHeight;
        for (int n = 0; n < perPage && next < all.size(); ++n, ++next) {
            textAt(out, regular, kMargin, y, all[next]);
            y -= kLineHeight;
        }
        file.endPage();
    } while (next < all.size());
    file.finish(title, QCoreApplication::applicationName());
}

} // namespace platform
