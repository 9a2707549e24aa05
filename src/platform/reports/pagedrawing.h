#pragma once

#include "platform/reports/reportdocument.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QRectF>
#include <array>
#include <vector>

class QPainter;

namespace platform {

// The font of each style and what its characters measure, each character
// looked up once, so that every drawn output places a text the same way
// without laying it out again.
class StyleFonts {
public:
    struct Style {
        QFont font;
        QRawFont raw;                   // one pixel per thousandth of the em
        double ascent = 0, descent = 0; // ems
        std::vector<quint32> glyphs;    // by character: unknown, missing or glyph + 1
        std::vector<double> advances;   // ems
    };

    Style& style(ItemStyle which);
    // The width of a text in ems and, when asked, its glyphs and the offset
    // of each from its start; false when the text needs Qt's full text
    // layout: characters that combine or need shaping, control characters,
    // or characters the font lacks.
    bool measure(Style& style, const QString& text, double& width, QList<quint32>* glyphs = nullptr,
                 QList<double>* offsets = nullptr);
    // The advance of a character in ems; 0 when the font lacks it or the
    // character takes Qt's full text layout.
    double advance(Style& style, char16_t character);

private:
    void lookUp(Style& style, char16_t character, int slot) const;
    std::array<Style, size_t(ItemStyle::Footer) + 1> styles_;
};

// A text laid out by Qt (shaping, fallback fonts) at 100 pixels to the em.
struct ShapedText {
    QList<QGlyphRun> runs; // positions from the line's top left
    double width = 0, ascent = 0, descent = 0;
    static constexpr double kPixelsPerEm = 100;
};
ShapedText shapeText(const QFont& font, const QString& text);

// Draws report pages on a surface whose unit is `unitsPerInch`: what every
// drawn output shares. Texts are set in their style's font, condensed when
// wider than their cells (never cut), and pages made elsewhere (a snapshot)
// are clipped to the paper.
class PageCanvas {
public:
    PageCanvas(double unitsPerInchX, double unitsPerInchY, const QPageLayout& layout);
    virtual ~PageCanvas();
    void draw(const ReportPage& page);

protected:
    virtual void clipTo(const QRectF& paper) = 0;
    virtual void fill(const QRectF& rect, const QColor& color) = 0;
    virtual void line(const QPointF& from, const QPointF& to, double width) = 0;
    // Whether the surface sets this text from the font's glyphs.
    virtual bool setsGlyphs(const QString& text) const = 0;
    // A text from the font's glyphs; `origin` is the start of its baseline,
    // `emX` and `emY` the units an em takes across and down.
    virtual void glyphText(ItemStyle style, const QString& text, const QList<quint32>& glyphs,
                           const QList<double>& offsets, const QPointF& origin, double emX,
                           double emY) = 0;
    // A text laid out by Qt, scaled by `scaleX` and `scaleY` from its pixels.
    virtual void shapedText(const ShapedText& shaped, const QPointF& origin, double scaleX,
                            double scaleY) = 0;

    StyleFonts fonts_;
    double unitsPerPointX_, unitsPerPointY_;
    bool placesGlyphs_ = true; // glyphText gets the glyphs and their offsets

private:
    void drawText(const PageItem& item, const QRectF& rect);

    double cellX_, cellY_;
    QRectF paper_;
};

// A page canvas on a painter whose device is already begun, in the
// device's pixels; the painter's own transform (a preview's zoom) applies
// on top.
class PagePainter : public PageCanvas {
public:
    PagePainter(QPainter& painter, const QPageLayout& layout);
    void paint(const ReportPage& page);

protected:
    void clipTo(const QRectF& paper) override;
    void fill(const QRectF& rect, const QColor& color) override;
    void line(const QPointF& from, const QPointF& to, double width) override;
    bool setsGlyphs(const QString&) const override { return true; }
    void glyphText(ItemStyle style, const QString& text, const QList<quint32>& glyphs,
                   const QList<double>& offsets, const QPointF& origin, double emX,
                   double emY) override;
    void shapedText(const ShapedText& shaped, const QPointF& origin, double scaleX,
                    double scaleY) override;

private:
    QPainter& painter_;
    std::array<QRawFont, size_t(ItemStyle::Footer) + 1> deviceFonts_; // at the device's size
};

} // namespace platform
