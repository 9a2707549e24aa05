#pragma once

#include <QByteArray>
#include <QList>
#include <QSaveFile>
#include <QSizeF>
#include <QString>

namespace platform {

// A PDF file written as its pages come: each page's drawing is compressed
// and written before the next one is drawn, so a file may hold any number
// of pages. Texts are set in standard fonts that every PDF reader has
// (Helvetica, Helvetica-Bold), not embedded, in the Windows ANSI encoding.
// The file replaces an older one only when it is complete.
class PdfFile {
public:
    // Throws ReportError when the file cannot be written.
    explicit PdfFile(const QString& fileName);

    // A standard font with the widths of the codes 32 to 255 in thousandths
    // of the em; returns its resource name ("/F1"). Before the first page.
    QByteArray addFont(const QByteArray& baseFont, const QList<int>& widths);

    void beginPage(const QSizeF& points);
    // The drawing operators of the page under way.
    QByteArray& content() { return content_; }
    void endPage();

    // The page tree, the document information and the cross-reference
    // table; then the file takes its name. Throws ReportError on failure.
    void finish(const QString& title, const QString& creator);

    // Numbers as PDF writes them: at most two decimals, no exponent.
    static void appendNumber(QByteArray& out, double value);
    // A literal string of a text in the Windows ANSI code page (whose
    // characters must all be in it): ( ) and \ escaped.
    static void appendString(QByteArray& out, const QString& text);

private:
    int reserveObject();
    void beginObject(int number);
    void write(const QByteArray& bytes);
    void writeStream(const QByteArray& data);

    QString fileName_;
    QSaveFile file_;
    qint64 offset_ = 0;
    QList<qint64> offsets_; // of each object, by number - 1
    QList<int> pages_;
    QList<QPair<QByteArray, int>> fonts_; // resource name, object
    QByteArray content_;
    QSizeF pageSize_;
    bool failed_ = false;
};

} // namespace platform
