#pragma once

// Renders a generated or read report the ways a user can ask for: plain
// text, and PDF for documents of a sensible length (drawing hundreds of
// pages for every input would only slow the search down).
#include "platform/reports/renderers.h"
#include "qtfuzz.h"

#include <QTemporaryDir>

inline void renderAll(const platform::ReportDocument& document) {
    static QTemporaryDir folder;
    platform::TextRenderer text(nullptr);
    (void)text.text(document);
    if (document.pages.size() > 20)
        return;
    platform::PdfRenderer pdf(nullptr);
    pdf.metafileDpi = 72; // what is drawn does not change with the resolution
    pdf.render(document, folder.filePath(QStringLiteral("fuzz.pdf")));
}

// Every item of a document the readers accept or the generator makes lies
// on the page.
inline void checkInsidePage(const platform::ReportDocument& document) {
    for (const platform::ReportPage& page : document.pages)
        for (const platform::PageItem& item : page.items)
            FUZZ_CHECK(platform::itemProblem(item, document.pageColumns(), document.pageLines())
                           .isEmpty());
}
