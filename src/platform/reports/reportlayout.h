#pragma once

#include "platform/reports/celltext.h"
#include "platform/reports/reportdocument.h"

#include <QDateTime>
#include <QMap>
#include <QPageSize>
#include <functional>
#include <memory>

namespace platform {

class DataSet;

// One line of a band: texts at the left, the centre and the right of the
// band. Texts may hold {FIELD} (a field of the current row), {Param.Name}
// (a parameter) and {Reporte.Fecha}, {Reporte.Hora}, {Reporte.Pagina},
// {Reporte.Paginas}, {Reporte.Registros} (rows of the group or report).
// Texts that do not fit side by side take a line each, wrapped to the
// width of the band.
struct ReportLine {
    QString left, center, right;
    ItemStyle style = ItemStyle::Detail;
};

// A column of the detail row. A value wider than its column always
// continues on further lines of the same column; with `wrap` the line
// breaks of the value start new lines too (without, they become blanks).
struct ReportColumn {
    QString field;
    QString title;
    int width = 10; // characters
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = false;
};

// A group band: a header when the field's value changes, a footer after
// the group's last row ({Registros}: rows of the group).
struct ReportGroup {
    QString field;
    QList<ReportLine> header;
    QList<ReportLine> footer;
};

// The layout of one report of a project file.
struct ReportLayout {
    QString name;
    QString description;
    QString connection;
    QPageLayout page{QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()};
    int marginLeft = 5, marginTop = 3, marginRight = 5, marginBottom = 3; // cells
    QList<ReportLine> header;                                             // top of every page
    QList<ReportColumn> columns; // the detail row, headings under the header
    QList<ReportGroup> groups;   // outermost first
    QList<ReportLine> summary;   // after the last row ({Registros}: all rows)
    QList<ReportLine> footer;    // bottom of every page
};

// What a report is generated with besides its rows.
struct ReportContext {
    QMap<QString, QString> params; // keys in lower case
    QDateTime now;
    QString dateFormat = QStringLiteral("dd/MM/yyyy");
    QString timeFormat = QStringLiteral("HH:mm");
};

// A report laid out over the rows of a data set, page by page: a row or a
// band taller than the room left continues on the next pages, a group's
// headers are repeated on the pages it continues on, and every item lies on
// the page. Counting the pages lays the report out once and keeps only
// where each page starts; a page asked for later is laid out again from
// there, so memory does not grow with the rows. The data set must outlive
// the pages and not change meanwhile.
//
// Throws ReportError for a layout that does not fit its page (see
// layoutProblem), names a field the data lack, or whose page header and
// footer, with the values of this run, leave no line for the rows.
class ReportPages : public PageSource {
public:
    ReportPages(const ReportLayout& layout, const DataSet& data, const ReportContext& context);
    ~ReportPages() override;

    QString title() const override;
    QPageLayout pageLayout() const override;
    int countPages(const std::function<void(int page)>& progress) override;
    ReportPage page(int index) override;

private:
    class Paginator;
    std::unique_ptr<Paginator> paginator_;
};

// Every page of a report in memory: for short reports and tests.
ReportDocument generateReport(const ReportLayout& layout, const DataSet& data,
                              const ReportContext& context,
                              const std::function<void(int page)>& progress = {});

// Why a layout cannot be laid out inside its page: a negative margin,
// margins that leave no room, columns wider than the room between the
// margins, or header, footer and group bands that leave no line for the
// rows. Empty when it fits; then every item of its pages is on the page.
QString layoutProblem(const ReportLayout& layout);

} // namespace platform
