#include "platform/reports/reportlayout.h"

namespace platform {

namespace {

int linesOf(const QList<ReportLine>& bands) {
    int total = 0;
    for (const ReportLine& band : bands)
        total += band.style == ItemStyle::Title ? 2 : 1;
    return total;
}

} // namespace

QString layoutProblem(const ReportLayout& layout) {
    ReportDocument paper;
    paper.layout = layout.page;
    const qint64 columns = paper.pageColumns();
    const qint64 lines = paper.pageLines();
    const QString name = layout.name;
    const QList<QPair<const char*, int>> margins = {{"izquierdo", layout.marginLeft},
                                                    {"superior", layout.marginTop},
                                                    {"derecho", layout.marginRight},
                                                    {"inferior", layout.marginBottom}};
    for (const auto& [side, margin] : margins)
        if (margin < 0)
            return QStringLiteral("el margen %1 de \"%2\" es negativo (%3)")
                .arg(QLatin1String(side), name)
                .arg(margin);
    const qint64 width = columns - layout.marginLeft - layout.marginRight;
    if (width < 1)
        return QStringLiteral("los márgenes izquierdo (%1) y derecho (%2) de \"%3\" no dejan "
                              "lugar en una página de %4 columnas")
            .arg(layout.marginLeft)
            .arg(layout.marginRight)
            .arg(name)
            .arg(columns);
    if (layout.marginTop + qint64(layout.marginBottom) >= lines)
        return QStringLiteral("los márgenes superior (%1) e inferior (%2) de \"%3\" no dejan "
                              "lugar en una página de %4 líneas")
            .arg(layout.marginTop)
            .arg(layout.marginBottom)
            .arg(name)
            .arg(lines);
    qint64 used = -1; // a blank between columns
    for (const ReportColumn& column : layout.columns) {
        if (column.width < 1)
            return QStringLiteral("una columna de \"%1\" no tiene ancho").arg(name);
        used += qint64(column.width) + 1;
    }
    if (used > width)
        return QStringLiteral("las columnas de \"%1\" ocupan %2 caracteres y entre los márgenes "
                              "caben %3")
            .arg(name)
            .arg(used)
            .arg(width);
    // Under the page header and the column headings, above the page footer
    // and its rule: the headers of every group, then a row or the tallest
    // group footer or summary.
    qint64 body = lines - layout.marginTop - layout.marginBottom - linesOf(layout.header) -
                  (layout.columns.isEmpty() ? 0 : 3) -
                  (layout.footer.isEmpty() ? 0 : linesOf(layout.footer) + 1);
    qint64 closing = qMax(1, linesOf(layout.summary));
    for (const ReportGroup& group : layout.groups) {
        body -= linesOf(group.header);
        closing = qMax<qint64>(closing, linesOf(group.footer));
    }
    if (body < closing)
        return QStringLiteral("el encabezado, el pie y los grupos de \"%1\" no dejan lugar para "
                              "el detalle en una página de %2 líneas")
            .arg(name)
            .arg(lines);
    return QString();
}

} // namespace platform
