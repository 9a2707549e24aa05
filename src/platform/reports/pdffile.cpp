#include "platform/reports/pdffile.h"

#include "platform/ansi.h"
#include "platform/reports/reportdocument.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr int kCatalog = 1, kPageTree = 2, kResources = 3;

QString cannotWrite(const QString& fileName, const QString& reason) {
    return QStringLiteral("No se pudo escribir el archivo \"%1\": %2").arg(fileName, reason);
}

// A text string of the document information: UTF-16 with its byte order mark.
QByteArray textString(const QString& text) {
    QByteArray hex("<FEFF");
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    return hex + '>';
}
} // namespace

PdfFile::PdfFile(const QString& fileName)
    : fileName_(fileName)
    , file_(fileName) {
    if (!file_.open(QIODevice::WriteOnly))
        throw ReportError(cannotWrite(fileName, file_.errorString()));
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // The catalog, the page tree and the shared resources come last, under
    // the first numbers.
    while (offsets_.size() < kResources)
        reserveObject();
}

int PdfFile::reserveObject() {
    offsets_.append(-1);
    return int(offsets_.size());
}

void PdfFile::beginObject(int number) {
    offsets_[number - 1] = offset_;
    write(QByteArray::number(number) + " 0 obj\n");
}

void PdfFile::write(const QByteArray& bytes) {
    if (file_.write(bytes) != bytes.size())
        failed_ = true;
    offset_ += bytes.size();
}

void PdfFile::writeStream(const QByteArray& data) {
    // qCompress puts the length before the zlib stream that FlateDecode reads.
    const QByteArray packed = qCompress(data).mid(4);
    write("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode >>\nstream\n");
    write(packed);
    write("\nendstream\nendobj\n");
}

QByteArray PdfFile::addFont(const QByteArray& baseFont, const QList<int>& widths) {
    const bool bold = baseFont.contains("Bold");
    const int descriptor = reserveObject();
    beginObject(descriptor);
    // The standard fonts' own figures, for readers that substitute them.
    write("<< /Type /FontDescriptor /FontName /" + baseFont +
          " /Flags 32 /ItalicAngle 0 /Ascent 718 /Descent -207 /CapHeight 718" +
          (bold ? " /FontBBox [-170 -228 1003 962] /StemV 140"
                : " /FontBBox [-166 -225 1000 931] /StemV 88") +
          " >>\nendobj\n");
    const int font = reserveObject();
    beginObject(font);
    QByteArray list;
    for (int width : widths)
        list += QByteArray::number(width) + ' ';
    write("<< /Type /Font /Subtype /Type1 /BaseFont /" + baseFont +
          " /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar " +
          QByteArray::number(31 + widths.size()) + " /Widths [" + list.trimmed() +
          "] /FontDescriptor " + QByteArray::number(descriptor) + " 0 R >>\nendobj\n");
    const QByteArray name = "/F" + QByteArray::number(fonts_.size() + 1);
    fonts_.append({name, font});
    return name;
}

void PdfFile::beginPage(const QSizeF& points) {
    pageSize_ = points;
    content_.resize(0);
}

void PdfFile::endPage() {
    const int stream = reserveObject();
    beginObject(stream);
    writeStream(content_);
    const int page = reserveObject();
    beginObject(page);
    QByteArray box;
    appendNumber(box, pageSize_.width());
    box += ' ';
    appendNumber(box, pageSize_.height());
    write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] /Resources 3 0 R /Contents " +
          QByteArray::number(stream) + " 0 R >>\nendobj\n");
    pages_.append(page);
    content_.resize(0); // keeps its room for the next page
}

void PdfFile::finish(const QString& title, const QString& creator) {
    beginObject(kResources);
    QByteArray fonts;
    for (const auto& [name, object] : fonts_)
        fonts += name + ' ' + QByteArray::number(object) + " 0 R ";
    write("<< /ProcSet [/PDF /Text] /Font << " + fonts + ">> >>\nendobj\n");
    beginObject(kPageTree);
    write("<< /Type /Pages /Count " + QByteArray::number(pages_.size()) + " /Kids [");
    QByteArray kids;
    for (int p = 0; p < pages_.size(); ++p) {
        kids += QByteArray::number(pages_[p]) + " 0 R" + ((p + 1) % 8 ? " " : "\n");
        if (kids.size() > 65536) {
            write(kids);
            kids.clear();
        }
    }
    write(kids + "] >>\nendobj\n");
    beginObject(kCatalog);
    write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    const int info = reserveObject();
    beginObject(info);
    write("<< /Title " + textString(title) + " /Creator " + textString(creator) +
          " /CreationDate (D:" +
          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
          ") >>\nendobj\n");
    const qint64 table = offset_;
    QByteArray xref =
        "xref\n0 " + QByteArray::number(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : offsets_)
        xref += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    write(xref);
    write("trailer\n<< /Size " + QByteArray::number(offsets_.size() + 1) + " /Root 1 0 R /Info " +
          QByteArray::number(info) + " 0 R >>\nstartxref\n" + QByteArray::number(table) +
          "\n%%EOF\n");
    if (failed_ || !file_.commit())
        throw ReportError(cannotWrite(fileName_, file_.errorString()));
}

void PdfFile::appendNumber(QByteArray& out, double value) {
    if (!std::isfinite(value))
        value = 0;
    long long hundredths = std::llround(std::clamp(value, -1e12, 1e12) * 100);
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    const bool negative = hundredths < 0;
    if (negative)
        hundredths = -hundredths;
    if (const int decimals = int(hundredths % 100); decimals != 0) {
        if (decimals % 10)
            *--at = char('0' + decimals % 10);
        *--at = char('0' + decimals / 10);
        *--at = '.';
    }
    long long whole = hundredths / 100;
    do {
        *--at = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (negative)
        *--at = '-';
    out.append(at, end - at);
}

void PdfFile::appendString(QByteArray& out, const QString& text) {
    out += '(';
    for (QChar c : text) {
        const int byte = ansiByte(c.unicode());
        if (byte == '(' || byte == ')' || byte == '\\')
            out += '\\';
        out += char(byte);
    }
    out += ')';
}

} // namespace platform
