#include "platform/reports/renderers.h"

#include "platform/ansi.h"
#include "platform/reports/pagedrawing.h"
#include "platform/reports/pdffile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace platform {

namespace {

QList<Renderer*>& registry() {
    static QList<Renderer*> list;
    return list;
}

// Where `text` starts in a field of `width` characters, and what of it fits.
QPair<int, QString> aligned(const QString& text, int width, Qt::Alignment align) {
    if (width <= 0)
        return {0, text};
    if (text.size() >= width)
        return {0, text.left(width)};
    if (align & Qt::AlignRight)
        return {int(width - text.size()), text};
    if (align & Qt::AlignHCenter)
        return {int(width - text.size()) / 2, text};
    return {0, text};
}

} // namespace

// ------------------------------------------------------------- Renderer

Renderer::Renderer(const QString& name, const QString& displayName, const QString& fileExtension,
                   QObject* parent)
    : QObject(parent)
    , displayName(displayName)
    , fileExtension(fileExtension) {
    setObjectName(name);
    registry().append(this);
}

Renderer::~Renderer() {
    registry().removeAll(this);
}

void Renderer::render(const ReportDocument& document, const QString& fileName) {
    DocumentPages pages(document);
    write(pages, fileName, {});
}

QList<Renderer*> Renderer::registered() {
    return registry();
}

// ------------------------------------------------------------- painting

void paintPages(QPainter& painter, QPagedPaintDevice& device, PageSource& pages, int from, int to,
                const std::function<void(int)>& progress) {
    const int count = pages.pageCount();
    if (to < 0 || to >= count)
        to = count - 1;
    from = qMax(from, 0);
    PagePainter pagePainter(painter, pages.pageLayout());
    for (int p = from; p <= to; ++p) {
        if (p > from)
            device.newPage();
        if (progress)
            progress(p + 1);
        pagePainter.paint(pages.page(p));
    }
}

// ------------------------------------------------------------- PDF

namespace {

// The pages in a PDF file of its own making, in points from the top left
// of the paper.
class PdfCanvas : public PageCanvas {
public:
    PdfCanvas(PdfFile& file, const QPageLayout& layout)
        : PageCanvas(72, 72, layout)
        , file_(file) {
        placesGlyphs_ = false; // the reader places the glyphs of the standard fonts
        regular_ = file.addFont("Helvetica", widths(ItemStyle::Detail));
        bold_ = file.addFont("Helvetica-Bold", widths(ItemStyle::Heading));
    }

    void drawPage(const ReportPage& page, const QSizeF& points) {
        file_.beginPage(points);
        QByteArray& out = file_.content();
        out += "1 0 0 -1 0 ";
        PdfFile::appendNumber(out, points.height());
        out += " cm\n";
        draw(page);
        file_.endPage();
    }

protected:
    void clipTo(const QRectF& paper) override {
        rect(paper);
        file_.content() += "W n\n";
    }

    void fill(const QRectF& area, const QColor& color) override {
        QByteArray& out = file_.content();
        for (double part : {color.redF(), color.greenF(), color.blueF()}) {
            PdfFile::appendNumber(out, part);
            out += ' ';
        }
        out += "rg ";
        rect(area);
        out += "f 0 g\n";
    }

    void line(const QPointF& from, const QPointF& to, double width) override {
        QByteArray& out = file_.content();
        PdfFile::appendNumber(out, width);
        out += " w ";
        point(from);
        out += "m ";
        point(to);
        out += "l S\n";
    }

    // Texts in the code page are set in the standard fonts.
    bool setsGlyphs(const QString& text) const override {
        for (QChar c : text) {
            const int byte = ansiByte(c.unicode());
            if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0 && c.unicode() == byte))
                return false;
        }
        return true;
    }

    void glyphText(ItemStyle style, const QString& text, const QList<quint32>&,
                   const QList<double>&, const QPointF& origin, double emX, double emY) override {
        QByteArray& out = file_.content();
        out += "BT ";
        out += fonts_.style(style).font.bold() ? bold_ : regular_;
        out += ' ';
        PdfFile::appendNumber(out, emY);
        out += " Tf ";
        PdfFile::appendNumber(out, emX / emY);
        out += " 0 0 -1 ";
        point(origin);
        out += "Tm ";
        PdfFile::appendString(out, text);
        out += " Tj ET\n";
    }

    // Anything else is drawn as the outlines of Qt's glyphs: whole and in
    // place, though a reader cannot copy it as text.
    void shapedText(const ShapedText& shaped, const QPointF& origin, double scaleX,
                    double scaleY) override {
        QByteArray& out = file_.content();
        out += "q ";
        for (double value : {scaleX, 0.0, 0.0, scaleY})
            number(value);
        point(origin);
        out += "cm\n";
        for (const QGlyphRun& run : shaped.runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size(); ++g)
                outline(run.rawFont().pathForGlyph(glyphs[g]).translated(
                    positions.value(g) - QPointF(0, shaped.ascent)));
        }
        out += "f Q\n";
    }

private:
    QList<int> widths(ItemStyle style) {
        StyleFonts::Style& font = fonts_.style(style);
        QList<int> widths;
        for (int byte = 32; byte < 256; ++byte) {
            const char16_t character = fromAnsi(QByteArray(1, char(byte))).at(0).unicode();
            widths.append(int(std::lround(fonts_.advance(font, character) * 1000)));
        }
        return widths;
    }

    void number(double value) {
        PdfFile::appendNumber(file_.content(), value);
        file_.content() += ' ';
    }
    void point(const QPointF& at) {
        number(at.x());
        number(at.y());
    }
    void rect(const QRectF& area) {
        point(area.topLeft());
        number(area.width());
        number(area.height());
        file_.content() += "re ";
    }

    void outline(const QPainterPath& path) {
        QByteArray& out = file_.content();
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.type == QPainterPath::CurveToElement && i + 2 < path.elementCount()) {
                point(e);
                point(path.elementAt(i + 1));
                point(path.elementAt(i + 2));
                out += "c\n";
                i += 2;
                continue;
            }
            if (e.type == QPainterPath::MoveToElement && i > 0)
                out += "h ";
            point(e);
            out += e.type == QPainterPath::MoveToElement ? "m\n" : "l\n";
        }
        if (path.elementCount() > 0)
            out += "h\n";
    }

    PdfFile& file_;
    QByteArray regular_, bold_;
};

} // namespace

PdfRenderer::PdfRenderer(QObject* parent, const QString& name)
    : Renderer(name, QStringLiteral("Adobe Acrobat (PDF)"), QStringLiteral("*.pdf"), parent) {}

void PdfRenderer::write(PageSource& pages, const QString& fileName,
                        const std::function<void(int)>& progress) {
    if (embedFonts) {
        writeEmbedding(pages, fileName, progress);
        return;
    }
    const int count = pages.pageCount();
    const QPageLayout layout = pages.pageLayout();
    const QSizeF points = layout.fullRect(QPageLayout::Point).size();
    PdfFile file(fileName);
    PdfCanvas canvas(file, layout);
    for (int p = 0; p < count; ++p) {
        if (progress)
            progress(p + 1);
        canvas.drawPage(pages.page(p), points);
    }
    if (count == 0)
        canvas.drawPage(ReportPage(), points);
    file.finish(pages.title(), QCoreApplication::applicationName());
}

void PdfRenderer::writeEmbedding(PageSource& pages, const QString& fileName,
                                 const std::function<void(int)>& progress) {
    {
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("No se pudo escribir el archivo \"%1\": %2")
                                  .arg(fileName, probe.errorString()));
    }
    pages.pageCount();
    QPdfWriter writer(fileName);
    writer.setResolution(metafileDpi);
    writer.setTitle(pages.title());
    writer.setCreator(QCoreApplication::applicationName());
    QPageLayout layout = pages.pageLayout();
    layout.setMargins(QMarginsF());
    writer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("No se pudo escribir el archivo \"%1\"").arg(fileName));
    paintPages(painter, writer, pages, 0, -1, progress);
    painter.end();
}

// ------------------------------------------------------------- text

TextRenderer::TextRenderer(QObject* parent, const QString& name)
    : Renderer(name, QStringLiteral("Texto plano (TXT)"), QStringLiteral("*.txt"), parent) {}

namespace {

// A position at another pitch, kept well within int.
int scaled(int cells, double factor) {
    return int(std::lround(std::clamp(cells * factor, -1e9, 1e9)));
}

// The characters of one page; nothing is written outside the page.
class TextPage {
public:
    TextPage(int columns, int lines)
        : columns_(columns)
        , lines_(lines) {}

    // Writes `text` from a cell on; `onlyOnBlanks` keeps what is there.
    void put(int line, int column, QString text, bool onlyOnBlanks) {
        if (line < 0 || line >= lines_ || column >= columns_)
            return;
        if (column < 0) {
            if (text.size() <= -qsizetype(column))
                return;
            text.remove(0, -qsizetype(column));
            column = 0;
        }
        text.truncate(columns_ - column);
        if (rows_.size() <= line)
            rows_.resize(line + 1);
        QString& target = rows_[line];
        if (target.size() < column + text.size())
            target.resize(column + text.size(), QLatin1Char(' '));
        QChar* cells = target.data() + column;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (!onlyOnBlanks || cells[i] == QLatin1Char(' '))
                cells[i] = text[i];
    }

    // Trailing blanks dropped, CR LF line ends.
    QString text() const {
        QString out;
        out.reserve(rows_.size() * 80);
        for (const QString& line : rows_) {
            qsizetype end = line.size();
            while (end > 0 && line[end - 1] == QLatin1Char(' '))
                --end;
            out.append(line.constData(), end);
            out += QLatin1String("\r\n");
        }
        return out;
    }

private:
    int columns_, lines_;
    QStringList rows_;
};

} // namespace

QString TextRenderer::pageText(const ReportPage& page, const QPageLayout& layout) const {
    const double sx = cpi / kCellsPerInchX;
    const double sy = lpi / kCellsPerInchY;
    const int columns = scaled(pageColumnsOf(layout), sx);
    TextPage out(columns, scaled(pageLinesOf(layout), sy));
    for (const PageItem& item : page.items) {
        const int line = scaled(item.line, sy);
        const int column = scaled(item.column, sx);
        const int width = scaled(item.width, sx);
        if (item.kind == PageItem::Kind::Rule) {
            const qint64 from = qMax(column, 0);
            const qint64 to = qMin(qint64(column) + width, qint64(columns));
            if (to > from)
                out.put(line, int(from), QString(to - from, QLatin1Char('-')), true);
        } else {
            const auto [offset, fitting] = aligned(item.text, width, item.align);
            out.put(line, column + offset, fitting, false);
        }
    }
    return out.text();
}

QString TextRenderer::text(const ReportDocument& document) const {
    QStringList pages;
    for (const ReportPage& page : document.pages)
        pages << pageText(page, document.layout);
    return pages.join(QLatin1Char('\f'));
}

void TextRenderer::write(PageSource& pages, const QString& fileName,
                         const std::function<void(int)>& progress) {
    const int count = pages.pageCount();
    const QPageLayout layout = pages.pageLayout();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("No se pudo escribir el archivo \"%1\": %2")
                              .arg(fileName, file.errorString()));
    for (int p = 0; p < count; ++p) {
        if (progress)
            progress(p + 1);
        QByteArray bytes = toAnsi(pageText(pages.page(p), layout));
        if (p > 0)
            bytes.prepend('\f');
        file.write(bytes);
    }
    if (!file.commit())
        throw ReportError(QStringLiteral("No se pudo escribir el archivo \"%1\"").arg(fileName));
}

} // namespace platform
