#pragma once

#include <QList>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <stdexcept>

class QIODevice;

namespace platform {

// A failure of the report engine (missing project file, unknown report,
// a file that cannot be written). The text is for people: Spanish.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& text)
        : std::runtime_error(text.toStdString())
        , text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// How an item of a page looks; each renderer decides the font.
enum class ItemStyle : quint8 { Title, Subtitle, Info, Heading, Group, Detail, Summary, Footer };

// Positions on a page are counted in the cells of a grid of 10 characters
// per inch and 6 lines per inch from the paper's top left corner. The
// plain-text renderer writes the cells one to one; the painter renders them
// at any resolution with proportional fonts that fit in the cells.
struct PageItem {
    enum class Kind : quint8 { Text, Rule };
    Kind kind = Kind::Text;
    ItemStyle style = ItemStyle::Detail;
    Qt::Alignment align = Qt::AlignLeft;
    int column = 0;
    int line = 0;
    int width = 0;  // characters
    int height = 1; // lines
    QString text;
};

struct ReportPage {
    QList<PageItem> items;
};

constexpr double kCellsPerInchX = 10.0;
constexpr double kCellsPerInchY = 6.0;

// The paper in grid cells.
int pageColumnsOf(const QPageLayout& layout);
int pageLinesOf(const QPageLayout& layout);

// The pages of a report as the renderers take them: one at a time, so that
// a report of any length is never held whole in memory. A generated report
// lays each page out when it is asked for.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual QString title() const = 0;
    virtual QPageLayout pageLayout() const = 0;
    // The number of pages. The first count may lay the whole report out;
    // `progress` hears each page number on the way.
    virtual int countPages(const std::function<void(int page)>& progress) = 0;
    int pageCount() { return countPages({}); }
    // Page `index`, 0-based, below the count.
    virtual ReportPage page(int index) = 0;

    int pageColumns() const { return pageColumnsOf(pageLayout()); }
    int pageLines() const { return pageLinesOf(pageLayout()); }
};

// A report whose pages are all in memory: made in code or read from a
// page snapshot.
struct ReportDocument {
    QString title;
    QPageLayout layout{QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()};
    QList<ReportPage> pages;

    // The page in grid cells.
    int pageColumns() const { return pageColumnsOf(layout); }
    int pageLines() const { return pageLinesOf(layout); }
};

// The pages of a document in memory as a page source.
class DocumentPages : public PageSource {
public:
    explicit DocumentPages(const ReportDocument& document)
        : document_(document) {}
    QString title() const override { return document_.title; }
    QPageLayout pageLayout() const override { return document_.layout; }
    int countPages(const std::function<void(int)>&) override { return int(document_.pages.size()); }
    ReportPage page(int index) override { return document_.pages.at(index); }

private:
    const ReportDocument& document_;
};

// Every page of a source in memory (for short reports and tests).
ReportDocument collectPages(PageSource& pages);

// The page snapshot ("ndr"): the generated pages serialised with
// QDataStream, so a saved report can be previewed, printed or rendered to
// any format later exactly as it was generated.
// Written page by page.
void saveSnapshot(PageSource& pages, const QString& fileName,
                  const std::function<void(int page)>& progress = {});
void saveSnapshot(const ReportDocument& document, const QString& fileName);
// Reading checks everything a renderer relies on (known page size and
// orientation, known kinds and styles, every item inside the page) and
// refuses a file that fails with a ReportError naming it. readSnapshot
// reads from a device; `fileName` is the name the errors give.
ReportDocument loadSnapshot(const QString& fileName);
ReportDocument readSnapshot(QIODevice& device, const QString& fileName);

// Why an item does not fit the page (empty when it does).
QString itemProblem(const PageItem& item, int pageColumns, int pageLines);

} // namespace platform
