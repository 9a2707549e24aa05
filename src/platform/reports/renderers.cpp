#include "platform/reports/renderers.h"

#include "platform/ansi.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPainter>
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

// Fonts of the painter: a sans serif family whose letters stay inside the
// 1/10 inch cells the columns are measured in.
QFont fontFor(ItemStyle style) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    switch (style) {
    case ItemStyle::Title:
        font.setPointSizeF(14);
        font.setBold(true);
        break;
    case ItemStyle::Subtitle:
        font.setPointSizeF(10);
        font.setBold(true);
        break;
    case ItemStyle::Heading:
    case ItemStyle::Group:
    case ItemStyle::Summary:
        font.setPointSizeF(9);
        font.setBold(true);
        break;
    case ItemStyle::Info:
    case ItemStyle::Footer:
        font.setPointSizeF(8);
        break;
    case ItemStyle::Detail:
        font.setPointSizeF(9);
        break;
    }
    return font;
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

namespace {
// Characters below this code (Latin, Greek, Cyrillic) are drawn glyph by
// glyph from the font; beyond it, and for combining marks, a text takes
// Qt's full text layout (shaping, fallback fonts).
constexpr char16_t kSimpleText = 0x0590;
constexpr quint32 kUnknown = 0, kMissing = 0xFFFFFFFF;

bool needsShaping(char16_t code) {
    return code >= kSimpleText || (code >= 0x0300 && code < 0x0370) || code < 0x20;
}
} // namespace

// The fonts of the styles at the device's resolution, with the glyph and
// advance of each character looked up once.
class PagePainter::Fonts {
public:
    struct Style {
        QFont font;
        QRawFont raw;
        double ascent = 0, descent = 0; // device units
        std::vector<quint32> glyphs;    // by character code: kUnknown, kMissing or glyph + 1
        std::vector<double> advances;   // device units across
    };

    Fonts(double dpiX, double dpiY)
        : dpiY_(dpiY)
        , across_(dpiX / dpiY) {}

    Style& style(ItemStyle which) {
        Style& style = styles_[size_t(which)];
        if (style.glyphs.empty()) {
            style.font = fontFor(which);
            style.raw = QRawFont::fromFont(style.font);
            style.raw.setPixelSize(style.font.pointSizeF() * dpiY_ / 72.0);
            style.ascent = style.raw.ascent();
            style.descent = style.raw.descent();
            style.glyphs.assign(kSimpleText, kUnknown);
            style.advances.assign(kSimpleText, 0);
        }
        return style;
    }

    // The glyphs of a text and their positions from its start; false when
    // the text needs the full text layout.
    bool layOut(Style& style, const QString& text, QGlyphRun& run, double& width) {
        if (!style.raw.isValid())
            return false;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(text.size());
        positions.reserve(text.size());
        width = 0;
        for (QChar c : text) {
            const char16_t code = c.unicode();
            if (needsShaping(code))
                return false;
            if (style.glyphs[code] == kUnknown)
                lookUp(style, code);
            if (style.glyphs[code] == kMissing)
                return false;
            glyphs.append(style.glyphs[code] - 1);
            positions.append(QPointF(width / across_, 0));
            width += style.advances[code];
        }
        run.setRawFont(style.raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        return true;
    }

    double across() const { return across_; }

private:
    void lookUp(Style& style, char16_t code) const {
        const QList<quint32> glyph = style.raw.glyphIndexesForString(QString(QChar(code)));
        if (glyph.size() != 1 || glyph[0] == 0) {
            style.glyphs[code] = kMissing;
            return;
        }
        style.glyphs[code] = glyph[0] + 1;
        style.advances[code] =
            style.raw.advancesForGlyphIndexes(glyph, QRawFont::UseDesignMetrics).value(0).x() *
            across_;
    }

    double dpiY_;
    double across_; // device units across per unit down
    std::array<Style, size_t(ItemStyle::Footer) + 1> styles_;
};

PagePainter::PagePainter(QPainter& painter, const QPageLayout& layout)
    : painter_(painter) {
    const QPaintDevice* device = painter.device();
    cellX_ = device->logicalDpiX() / kCellsPerInchX;
    cellY_ = device->logicalDpiY() / kCellsPerInchY;
    paper_ = QRectF(0, 0, pageColumnsOf(layout) * cellX_, pageLinesOf(layout) * cellY_);
    fonts_ = std::make_unique<Fonts>(device->logicalDpiX(), device->logicalDpiY());
}

PagePainter::~PagePainter() = default;

namespace {

// Where a text of `width` starts in its rectangle.
double startOf(const QRectF& rect, double width, Qt::Alignment align) {
    if (align & Qt::AlignRight)
        return rect.right() - width;
    if (align & Qt::AlignHCenter)
        return rect.left() + (rect.width() - width) / 2;
    return rect.left();
}

} // namespace

void PagePainter::paint(const ReportPage& page) {
    const QPen rule(Qt::black, cellY_ / 20.0); // 0.6 pt
    const auto rectOf = [this](const PageItem& item) {
        return QRectF(item.column * cellX_, item.line * cellY_, item.width * cellX_,
                      item.height * cellY_);
    };
    // Only pages made elsewhere (a snapshot) may reach past the paper.
    const bool clip = std::any_of(page.items.begin(), page.items.end(), [&](const PageItem& item) {
        return !paper_.contains(rectOf(item));
    });
    painter_.save();
    if (clip)
        painter_.setClipRect(paper_);
    painter_.setPen(Qt::black);
    for (const PageItem& item : page.items) {
        const QRectF rect = rectOf(item);
        if (!rect.intersects(paper_))
            continue;
        if (item.kind == PageItem::Kind::Rule) {
            painter_.setPen(rule);
            const double y = rect.top() + cellY_ / 2;
            painter_.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
            painter_.setPen(Qt::black);
            continue;
        }
        if (item.style == ItemStyle::Heading)
            painter_.fillRect(rect.adjusted(-cellX_ / 2, 0, cellX_ / 2, 0), QColor(225, 225, 225));
        if (!item.text.isEmpty())
            drawText(item, rect);
    }
    painter_.restore();
}

void PagePainter::drawText(const PageItem& item, const QRectF& rect) {
    Fonts::Style& style = fonts_->style(item.style);
    QGlyphRun run;
    double width = 0, ascent = style.ascent, descent = style.descent;
    const bool glyphs = fonts_->layOut(style, item.text, run, width);
    if (!glyphs) {
        const QFontMetricsF metrics(style.font, painter_.device());
        width = metrics.horizontalAdvance(item.text);
        ascent = metrics.ascent();
        descent = metrics.descent();
    }
    // Wider than its cells: condensed, never cut.
    const double fit = width > rect.width() ? rect.width() / width : 1.0;
    const QPointF origin(startOf(rect, width * fit, item.align),
                         rect.top() + (rect.height() - ascent - descent) / 2 + ascent);
    const double across = fit * (glyphs ? fonts_->across() : 1.0);
    const bool scaled = !qFuzzyCompare(across, 1.0);
    if (scaled) {
        painter_.save();
        painter_.translate(origin);
        painter_.scale(across, 1);
    }
    const QPointF at = scaled ? QPointF() : origin;
    if (glyphs) {
        painter_.drawGlyphRun(at, run);
    } else {
        painter_.setFont(style.font);
        painter_.drawText(at, item.text);
    }
    if (scaled)
        painter_.restore();
}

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

PdfRenderer::PdfRenderer(QObject* parent, const QString& name)
    : Renderer(name, QStringLiteral("Adobe Acrobat (PDF)"), QStringLiteral("*.pdf"), parent) {}

void PdfRenderer::write(PageSource& pages, const QString& fileName,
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
        while (rows_.size() <= line)
            rows_.append(QString());
        QString& target = rows_[line];
        if (target.size() < column + text.size())
            target = target.leftJustified(column + text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            if (!onlyOnBlanks || target[column + i] == QLatin1Char(' '))
                target[column + i] = text[i];
    }

    // Trailing blanks dropped, CR LF line ends.
    QString text() const {
        QString out;
        for (QString line : rows_) {
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out += line + QLatin1String("\r\n");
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
