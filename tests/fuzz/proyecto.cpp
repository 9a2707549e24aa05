// The report project file: read, every report laid out over a few rows
// like the audit's, the pages rendered to text and PDF.
#include "platform/data/dataset.h"
#include "platform/reports/reportproject.h"
#include "reportes.h"

using namespace platform;

namespace {

// Rows with the fields of the shipped reports: groups that change, empty
// values, a line break and a long annulment reason.
const DataSet& rows() {
    static DataSet* data = [] {
        auto* d = new DataSet(QStringLiteral("RAuditor"), nullptr);
        QList<FieldDef> fields;
        for (const char* name :
             {"USUARIO", "FECHA", "HORA", "DOCUMENTO", "NUMERODOC", "OPERACION", "EQUIPO",
              "RAZONANULA", "CODUSER", "MODULO", "CODOPC", "OPCION", "SINO"})
            fields << FieldDef{QString::fromLatin1(name), FieldKind::String, 2000};
        d->setFields(fields);
        d->createDataSet();
        const QString reason = QStringLiteral("Anulado por error de digitación en el valor del "
                                              "documento, ")
                                   .repeated(6);
        for (int r = 0; r < 12; ++r) {
            d->append();
            const QStringList values = {
                r < 5 ? QStringLiteral("GERENTE") : QStringLiteral("CAJERO"),
                QStringLiteral("%1/12/2026").arg(10 + r / 4),
                QStringLiteral("10:%1:00").arg(r, 2, 10, QLatin1Char('0')),
                r % 3 ? QStringLiteral("Factura de venta") : QStringLiteral("Nota de crédito"),
                QString::number(1001 + r),
                QStringLiteral("Anulación"),
                r == 7 ? QString() : QStringLiteral("CAJA%1").arg(r % 2),
                r % 4 == 0 ? reason
                : r == 3   ? QStringLiteral("línea uno\nlínea dos")
                           : QString(),
                r < 6 ? QStringLiteral("GERENTE") : QStringLiteral("CAJERO"),
                QStringLiteral("Ventas"),
                QString::number(r),
                QStringLiteral("Opción %1").arg(r),
                r % 2 ? QStringLiteral("Sí") : QStringLiteral("No")};
            for (int f = 0; f < values.size(); ++f)
                d->setValue(f, values[f]);
            d->post();
        }
        return d;
    }();
    return *data;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startQt();
    rows();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QList<ReportLayout> layouts;
    try {
        layouts = parseProjectFile(
            QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)),
            QStringLiteral("auditoria.rav"));
    } catch (const ReportError&) {
        return 0;
    }
    ReportContext context;
    context.params.insert(QStringLiteral("compania"), QStringLiteral("Compañía de Prueba"));
    context.now = QDateTime(QDate(2026, 12, 11), QTime(16, 30));
    for (const ReportLayout& layout : layouts.mid(0, 4)) {
        FUZZ_CHECK(layoutProblem(layout).isEmpty());
        try {
            const ReportDocument document = generateReport(layout, rows(), context);
            checkInsidePage(document);
            renderAll(document);
        } catch (const ReportError&) {
            // A field the rows lack.
        }
    }
    return 0;
}
