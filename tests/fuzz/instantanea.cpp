// The page snapshot ("ndr"): read, then rendered to text and PDF.
#include "platform/reports/reportdocument.h"
#include "reportes.h"

#include <QBuffer>

using namespace platform;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startQt();
    return 0;
}

// The fuzzer's bytes are read in place without a copy. Input that readSnapshot rejects with
// ReportError ends the run quietly, so only documents that read are checked against the page and
// rendered.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    ReportDocument document;
    try {
        document = readSnapshot(file, QStringLiteral("reporte.ndr"));
    } catch (const ReportError&) {
        return 0;
    }
    checkInsidePage(document);
    renderAll(document);
    return 0;
}
