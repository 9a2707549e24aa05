#pragma once

#include <QMap>
#include <QString>

namespace platform {

class DataSet;
struct ReportContext;

// The placeholders of a report's texts: {Param.Name} (a parameter),
// {Reporte.Fecha} and {Reporte.Hora} (the run's date and time), the
// run's values {Reporte.Pagina}, {Reporte.Paginas} and {Reporte.Registros},
// and anything else a field of the current row.
class ReportPlaceholders {
public:
    // The run's values by lower-case name ("pagina", "paginas", "registros").
    using Extra = QMap<QString, QString>;

    // Both must outlive the placeholders.
    ReportPlaceholders(const ReportContext& context, const DataSet& data);

    // `text` with its placeholders replaced; the fields are those of `row`
    // (none when -1). A "{" without its "}" stays as it is.
    QString expand(const QString& text, int row, const Extra& extra = {}) const;

private:
    QString value(const QString& name, int row, const Extra& extra) const;

    const ReportContext& context_;
    const DataSet& data_;
};

} // namespace platform
