#include "platform/reports/placeholders.h"

#include "platform/data/dataset.h"
#include "platform/reports/reportlayout.h"

#include <QLocale>

namespace platform {

ReportPlaceholders::ReportPlaceholders(const ReportContext& context, const DataSet& data)
    : context_(context)
    , data_(data) {}

QString ReportPlaceholders::value(const QString& name, int row, const Extra& extra) const {
    const QString lower = name.toLower();
    if (lower.startsWith(QLatin1String("param.")))
        return context_.params.value(lower.mid(6));
    if (lower.startsWith(QLatin1String("reporte."))) {
        const QString what = lower.mid(8);
        if (what == QLatin1String("fecha"))
            return context_.now.date().toString(context_.dateFormat);
        if (what == QLatin1String("hora"))
            // The workstation's AM/PM markers.
            return QLocale().toString(context_.now.time(), context_.timeFormat);
        return extra.value(what);
    }
    if (row >= 0) {
        const int field = data_.fieldIndex(name);
        if (field >= 0)
            return data_.textAt(row, field);
    }
    return QString();
}

QString ReportPlaceholders::expand(const QString& text, int row, const Extra& extra) const {
    if (!text.contains(QLatin1Char('{')))
        return text;
    QString out;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open);
        if (close < 0) {
            out += text.mid(from);
            break;
        }
        out += text.mid(from, open - from);
        out += value(text.mid(open + 1, close - open - 1), row, extra);
        from = close + 1;
    }
    return out;
}

} // namespace platform
