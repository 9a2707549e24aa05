#include "platform/reports/pagedrawing.h"

#include "platform/ansi.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>

namespace platform {

namespace {

// Characters below this code (Latin, Greek, Cyrillic) and the rest of the
// Windows ANSI code page (quotes, dashes, the euro) are set glyph by glyph
// from the font; any other text takes Qt's full text layout.
constexpr char16_t kSimpleText = 0x0590;
constexpr int kSlots = kSimpleText + 32;
constexpr quint32 kUnknown = 0, kMissing = 0xFFFFFFFF;
constexpr double kRawPixels = 1000; // pixels to the em of the measuring fonts

// Where a character is in the tables of a style; -1 for control characters,
// combining marks and whatever needs shaping.
int slotOf(char16_t code) {
    if (code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0x0300 && code < 0x0370))
        return -1;
    if (code < kSimpleText)
        return code;
    const int byte = ansiByte(code);
    return byte >= 0x80 && byte < 0xA0 ? kSimpleText + (byte - 0x80) : -1;
}

// A sans serif family whose letters stay inside the 1/10 inch cells the
// columns are measured in, with the widths of the PDF's standard Helvetica:
// Helvetica itself or a font made to its measures (Nimbus Sans, Liberation
// Sans, Arial), so that every output sets a text as wide. Qt takes "Arial"
// for found whatever the system puts in its place: it comes last.
QFont fontFor(ItemStyle style) {
    QFont font;
    font.setFamilies({QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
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

} // namespace

// ------------------------------------------------------------- fonts

StyleFonts::Style& StyleFonts::style(ItemStyle which) {
    Style& style = styles_[size_t(which)];
    if (style.glyphs.empty()) {
        style.font = fontFor(which);
        style.raw = QRawFont::fromFont(style.font);
        style.raw.setPixelSize(kRawPixels);
        style.ascent = style.raw.ascent() / kRawPixels;
        style.descent = style.raw.descent() / kRawPixels;
        style.glyphs.assign(kSlots, kUnknown);
        style.advances.assign(kSlots, 0);
    }
    return style;
}

void StyleFonts::lookUp(Style& style, char16_t code, int slot) const {
    const QList<quint32> glyph = style.raw.isValid()
                                     ? style.raw.glyphIndexesForString(QString(QChar(code)))
                                     : QList<quint32>();
    if (glyph.size() != 1 || glyph[0] == 0) {
        style.glyphs[slot] = kMissing;
        return;
    }
    style.glyphs[slot] = glyph[0] + 1;
    style.advances[slot] =
        style.raw.advancesForGlyphIndexes(glyph, QRawFont::UseDesignMetrics).value(0).x() /
        kRawPixels;
}

bool StyleFonts::measure(Style& style, const QString& text, double& width, QList<quint32>* glyphs,
                         QList<double>* offsets) {
    width = 0;
    for (QChar c : text) {
        const int slot = slotOf(c.unicode());
        if (slot < 0)
            return false;
        if (style.glyphs[slot] == kUnknown)
            lookUp(style, c.unicode(), slot);
        if (style.glyphs[slot] == kMissing)
            return false;
        if (glyphs) {
            glyphs->append(style.glyphs[slot] - 1);
            offsets->append(width);
        }
        width += style.advances[slot];
    }
    return true;
}

double StyleFonts::advance(Style& style, char16_t code) {
    const int slot = slotOf(code);
    if (slot < 0)
        return 0;
    if (style.glyphs[slot] == kUnknown)
        lookUp(style, code, slot);
    return style.advances[slot];
}

ShapedText shapeText(const QFont& font, const QString& text) {
    QFont sized(font);
    sized.setPixelSize(int(ShapedText::kPixelsPerEm));
    QString shown = text;
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    QTextLayout layout(shown, sized);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedText shaped;
    if (!line.isValid())
        return shaped;
    shaped.runs = layout.glyphRuns();
    shaped.width = line.naturalTextWidth();
    shaped.ascent = line.ascent();
    shaped.descent = line.descent();
    return shaped;
}

// ------------------------------------------------------------- canvas

PageCanvas::PageCanvas(double unitsPerInchX, double unitsPerInchY, const QPageLayout& layout)
    : unitsPerPointX_(unitsPerInchX / 72.0)
    , unitsPerPointY_(unitsPerInchY / 72.0)
    , cellX_(unitsPerInchX / kCellsPerInchX)
    , cellY_(unitsPerInchY / kCellsPerInchY)
    , paper_(0, 0, pageColumnsOf(layout) * cellX_, pageLinesOf(layout) * cellY_) {}

PageCanvas::~PageCanvas() = default;

void PageCanvas::draw(const ReportPage& page) {
    const auto rectOf = [this](const PageItem& item) {
        return QRectF(item.column * cellX_, item.line * cellY_, item.width * cellX_,
                      item.height * cellY_);
    };
    if (std::any_of(page.items.begin(), page.items.end(),
                    [&](const PageItem& item) { return !paper_.contains(rectOf(item)); }))
        clipTo(paper_);
    for (const PageItem& item : page.items) {
        const QRectF rect = rectOf(item);
        if (!rect.intersects(paper_))
            continue;
        if (item.kind == PageItem::Kind::Rule) {
            const double y = rect.top() + cellY_ / 2;
            line(QPointF(rect.left(), y), QPointF(rect.right(), y), cellY_ / 20.0); // 0.6 pt
            continue;
        }
        if (item.style == ItemStyle::Heading)
            fill(rect.adjusted(-cellX_ / 2, 0, cellX_ / 2, 0), QColor(225, 225, 225));
        if (!item.text.isEmpty() && rect.width() > 0)
            drawText(item, rect);
    }
}

void PageCanvas::drawText(const PageItem& item, const QRectF& rect) {
    StyleFonts::Style& style = fonts_.style(item.style);
    const double emX = style.font.pointSizeF() * unitsPerPointX_;
    const double emY = style.font.pointSizeF() * unitsPerPointY_;
    QList<quint32> glyphs;
    QList<double> offsets;
    double ems = 0;
    const bool simple = setsGlyphs(item.text) &&
                        fonts_.measure(style, item.text, ems, placesGlyphs_ ? &glyphs : nullptr,
                                       placesGlyphs_ ? &offsets : nullptr);
    ShapedText shaped;
    if (!simple)
        shaped = shapeText(style.font, item.text);
    const double perPixel = 1 / ShapedText::kPixelsPerEm;
    const double width = simple ? ems * emX : shaped.width * perPixel * emX;
    const double ascent = simple ? style.ascent * emY : shaped.ascent * perPixel * emY;
    const double descent = simple ? style.descent * emY : shaped.descent * perPixel * emY;
    // Wider than its cells: condensed, never cut.
    const double fit = width > rect.width() ? rect.width() / width : 1.0;
    double x = rect.left();
    if (item.align & Qt::AlignRight)
        x = rect.right() - width * fit;
    else if (item.align & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width * fit) / 2;
    const QPointF origin(x, rect.top() + (rect.height() - ascent - descent) / 2 + ascent);
    if (simple)
        glyphText(item.style, item.text, glyphs, offsets, origin, emX * fit, emY);
    else
        shapedText(shaped, origin, perPixel * emX * fit, perPixel * emY);
}

// ------------------------------------------------------------- painter

PagePainter::PagePainter(QPainter& painter, const QPageLayout& layout)
    : PageCanvas(painter.device()->logicalDpiX(), painter.device()->logicalDpiY(), layout)
    , painter_(painter) {}

void PagePainter::paint(const ReportPage& page) {
    painter_.save();
    painter_.setPen(Qt::black);
    draw(page);
    painter_.restore();
}

void PagePainter::clipTo(const QRectF& paper) {
    painter_.setClipRect(paper, Qt::IntersectClip);
}

void PagePainter::fill(const QRectF& rect, const QColor& color) {
    painter_.fillRect(rect, color);
}

void PagePainter::line(const QPointF& from, const QPointF& to, double width) {
    painter_.save();
    painter_.setPen(QPen(Qt::black, width));
    painter_.drawLine(from, to);
    painter_.restore();
}

void PagePainter::glyphText(ItemStyle style, const QString&, const QList<quint32>& glyphs,
                            const QList<double>& offsets, const QPointF& origin, double emX,
                            double emY) {
    QRawFont& font = deviceFonts_[size_t(style)];
    if (!font.isValid()) {
        font = fonts_.style(style).raw;
        font.setPixelSize(emY);
    }
    QList<QPointF> positions;
    positions.reserve(offsets.size());
    for (double offset : offsets)
        positions.append(QPointF(offset * emY, 0));
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    const double across = emX / emY;
    if (qFuzzyCompare(across, 1.0)) {
        painter_.drawGlyphRun(origin, run);
        return;
    }
    painter_.save();
    painter_.translate(origin);
    painter_.scale(across, 1);
    painter_.drawGlyphRun(QPointF(), run);
    painter_.restore();
}

void PagePainter::shapedText(const ShapedText& shaped, const QPointF& origin, double scaleX,
                             double scaleY) {
    painter_.save();
    painter_.translate(origin);
    painter_.scale(scaleX, scaleY);
    for (const QGlyphRun& run : shaped.runs)
        painter_.drawGlyphRun(QPointF(0, -shaped.ascent), run);
    painter_.restore();
}

} // namespace platform
