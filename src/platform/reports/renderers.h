#pragma once

#include "platform/reports/reportdocument.h"

#include <QObject>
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

// PDF. Without embedded fonts (the default) the file is written page by
// page by the engine itself, its texts in the standard fonts Helvetica and
// Helvetica-Bold in the Windows ANSI encoding, which every reader has;
// texts with characters outside that code page are drawn as the outlines
// of their glyphs. With embedded fonts Qt's QPdfWriter writes it, with
// subsets of the fonts, at about a fifth of the speed.
class PdfRenderer : public Renderer {
    Q_OBJECT
public:
    explicit PdfRenderer(QObject* parent, const QString& name = QStringLiteral("RvRenderPDF"));

    bool embedFonts = false;
    int imageQuality = 90; // no effect: the pages hold no pictures
    int metafileDpi = 300; // the resolution QPdfWriter draws at (embedded fonts only)
    QString fontEncoding = QStringLiteral("WinAnsi"); // no effect: the only one

    void write(PageSource& pages, const QString& fileName,
               const std::function<void(int page)>& progress) override;

private:
    void writeEmbedding(PageSource& pages, const QString& fileName,
                        const std::function<void(int page)>& progress);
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

// Draws the pages from..to (0-based, inclusive; -1: the last) on a paged
// device begun by the painter; `progress` hears each page number (1-based).
void paintPages(QPainter& painter, QPagedPaintDevice& device, PageSource& pages, int from = 0,
                int to = -1, const std::function<void(int page)>& progress = {});

} // namespace platform
