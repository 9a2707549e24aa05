#pragma once

#include "platform/reports/reportdocument.h"

#include <QObject>
#include <QRectF>
#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;

namespace platform {

// A component that turns a generated report into a file format. Renderers
// register with the engine when they are created and leave when they are
// destroyed, so the setup dialogs offer those of every window alive.
class Renderer : public QObject {
    Q_OBJECT
public:
    Renderer(const QString& name, const QString& displayName, const QString& fileExtension,
             QObject* parent);
    ~Renderer() override;

    bool active = true;
    QString displayName;
    QString fileExtension; // pattern, "*.pdf"

    // Writes the pages one at a time; `progress` hears each page number.
    virtual void write(PageSource& pages, const QString& fileName,
                       const std::function<void(int page)>& progress) = 0;
    void render(PageSource& pages, const QString& fileName) { write(pages, fileName, {}); }
    void render(const ReportDocument& document, const QString& fileName);

    // The live renderers in registration order.
    static QList<Renderer*> registered();
};

// PDF through QPdfWriter.
class PdfRenderer : public Renderer {
    Q_OBJECT
public:
    explicit PdfRenderer(QObject* parent, const QString& name = QStringLiteral("RvRenderPDF"));

    bool embedFonts = false; // no effect: Qt always embeds subsets of the fonts it uses
    int imageQuality = 90;   // no effect: the pages hold no pictures
    int metafileDpi = 300;   // the resolution the pages are drawn at
    QString fontEncoding = QStringLiteral("WinAnsi"); // no effect: Qt writes Unicode fonts

    void write(PageSource& pages, const QString& fileName,
               const std::function<void(int page)>& progress) override;
};

// Plain text: each page cell becomes a character at `cpi` characters and
// `lpi` lines per inch. Windows-1252, CR LF line ends, a form feed between
// pages, trailing blanks dropped.
class TextRenderer : public Renderer {
    Q_OBJECT
public:
    explicit TextRenderer(QObject* parent, const QString& name = QStringLiteral("RvRenderText"));

    int cpi = 10;
    int lpi = 6;

    QString text(const ReportDocument& document) const;
    void write(PageSource& pages, const QString& fileName,
               const std::function<void(int page)>& progress) override;

private:
    QString pageText(const ReportPage& page, const QPageLayout& layout) const;
};

// Draws report pages with a painter whose device is already begun, in the
// device's units: each text in the font of its style, laid out from the
// font's glyphs without shaping where its characters allow (each character
// is looked up once), a text wider than its cells condensed to fit them,
// and nothing outside the paper. The painter's own transform (a preview's
// zoom) applies on top.
class PagePainter {
public:
    PagePainter(QPainter& painter, const QPageLayout& layout);
    ~PagePainter();
    void paint(const ReportPage& page);

private:
    class Fonts;
    void drawText(const PageItem& item, const QRectF& rect);

    QPainter& painter_;
    double cellX_, cellY_;
    QRectF paper_;
    std::unique_ptr<Fonts> fonts_;
};

// Draws the pages from..to (0-based, inclusive; -1: the last) on a paged
// device begun by the painter; `progress` hears each page number (1-based).
void paintPages(QPainter& painter, QPagedPaintDevice& device, PageSource& pages, int from = 0,
                int to = -1, const std::function<void(int page)>& progress = {});

} // namespace platform
