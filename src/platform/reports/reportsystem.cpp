#include "platform/reports/reportsystem.h"

#include "platform/reports/renderers.h"
#include "platform/reports/reportpreview.h"
#include "platform/reports/setupdialog.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>

namespace platform {

// ------------------------------------------------------------- status window

class ReportSystem::StatusWindow : public QDialog {
public:
    StatusWindow(const QString& title, QWidget* parent)
        : QDialog(parent) {
        setObjectName(QStringLiteral("EstadoReporte"));
        setWindowTitle(title);
        setModal(false);
        label_ = new QLabel(this);
        label_->setObjectName(QStringLiteral("StatusLabel"));
        label_->setMinimumWidth(260);
        label_->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label_);
    }
    void show(const QString& text) {
        // A long run tells every page; the window shows a few a second.
        if (isVisible() && shown_.isValid() && shown_.elapsed() < 100)
            return;
        shown_.start();
        label_->setText(text);
        if (!isVisible())
            QDialog::show();
        // Lets the window paint without taking clicks meant for the run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QLabel* label_;
    QElapsedTimer shown_;
};

// ------------------------------------------------------------- report system

ReportSystem::ReportSystem(QObject* parent, const QString& name)
    : QObject(parent) {
    setObjectName(name);
}

void ReportSystem::execute(const Generator& generate) {
    // The setup dialog shows at once and takes the printers when they come.
    PrinterDevice::instance().startRefresh();
    aborted = false;
    reportDest = defaultDest;
    if (systemSetups & AllowSetup)
        runSetup();
    if (aborted)
        return;
    std::unique_ptr<StatusWindow> status;
    if ((systemOptions & ShowStatus) && qobject_cast<QApplication*>(QCoreApplication::instance()))
        status = std::make_unique<StatusWindow>(titleStatus, QApplication::activeWindow());
    status_ = status.get();
    try {
        const std::unique_ptr<PageSource> pages = generate();
        pages->countPages([this](int page) { showStatus(statusGenerating, page); });
        if (status && reportDest == Destination::Preview)
            status->hide();
        output(*pages);
    } catch (...) {
        status_ = nullptr;
        throw;
    }
    status_ = nullptr;
}

void ReportSystem::runSetup() {
    if (onOverrideSetup) {
        QDialog* form = nullptr;
        try {
            onOverrideSetup(SetupStep::Create, form);
            onOverrideSetup(SetupStep::Show, form);
            onOverrideSetup(SetupStep::Wait, form);
        } catch (...) {
            onOverrideSetup(SetupStep::Free, form);
            throw;
        }
        onOverrideSetup(SetupStep::Free, form);
        return;
    }
    ReportSetupDialog dialog(*this, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        aborted = true;
}

void ReportSystem::showStatus(const QString& format, int page) {
    lastStatus_ = QString(format).replace(QLatin1String("%p"), QString::number(page));
    if (status_)
        status_->show(lastStatus_);
    emit statusChanged(lastStatus_);
}

void ReportSystem::output(PageSource& pages) {
    switch (reportDest) {
    case Destination::Preview:
        preview(pages);
        break;
    case Destination::Printer:
        print(pages);
        break;
    case Destination::File:
        writeFile(pages);
        break;
    }
}

void ReportSystem::preparePrinter(QPrinter& printer, PageSource& pages) const {
    PrinterDevice& device = PrinterDevice::instance();
    device.waitForRefresh();
    if (device.valid())
        printer.setPrinterName(device.printerName());
    printer.setDocName(jobTitle.isEmpty() ? pages.title() : jobTitle);
    printer.setCopyCount(qMax(1, systemPrinter.copies));
    printer.setCollateCopies(systemPrinter.collate);
    switch (systemPrinter.duplex) {
    case Duplex::Simplex:
        printer.setDuplex(QPrinter::DuplexNone);
        break;
    case Duplex::Vertical:
        printer.setDuplex(QPrinter::DuplexLongSide);
        break;
    case Duplex::Horizontal:
        printer.setDuplex(QPrinter::DuplexShortSide);
        break;
    }
    const QPageLayout layout = pages.pageLayout();
    printer.setFullPage(true);
    printer.setPageSize(layout.pageSize());
    printer.setPageOrientation(layout.orientation());
    printer.setPageMargins(QMarginsF(), QPageLayout::Point);
}

void ReportSystem::paintOn(QPrinter& printer, PageSource& pages, int from, int to) {
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("No se pudo imprimir en \"%1\"")
                              .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                      : printer.outputFileName()));
    painter.scale(printerScaleX / 100.0, printerScaleY / 100.0);
    paintPages(painter, printer, pages, from, to,
               [this](int page) { showStatus(statusPrinting, page); });
    painter.end();
}

void ReportSystem::print(PageSource& pages) {
    PrinterDevice::instance().waitForRefresh();
    if (!PrinterDevice::instance().valid())
        throw ReportError(QStringLiteral("No hay impresoras instaladas."));
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, pages);
    paintOn(printer, pages);
}

void ReportSystem::preview(PageSource& pages) {
    ReportPreviewDialog dialog(pages, QApplication::activeWindow());
    dialog.setWindowTitle(titlePreview);
    dialog.preview()->setZoomFactor(previewZoom / 100.0);
    dialog.onPrint = [this, &pages](QWidget* parent) { printFromPreview(parent, pages); };
    if (previewMaximized)
        dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

void ReportSystem::printFromPreview(QWidget* preview, PageSource& pages) {
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, pages);
    if (!Dialogs::instance().printerSetup(preview, printer))
        return;
    const bool range = printer.printRange() == QPrinter::PageRange;
    paintOn(printer, pages, range ? printer.fromPage() - 1 : 0, range ? printer.toPage() - 1 : -1);
    // The status window told the pages printed; the preview stays.
    if (status_)
        status_->hide();
}

void ReportSystem::writeFile(PageSource& pages) {
    if (outputFileName.trimmed().isEmpty())
        throw ReportError(QStringLiteral("No se indicó el archivo de salida del reporte."));
    const auto progress = [this](int page) { showStatus(statusPrinting, page); };
    if (doNativeOutput) {
        // The printer driver's output: on CUPS Qt hands the queue a PDF
        // stream; with an output file the same engine writes it there.
        {
            QFile probe(outputFileName);
            if (!probe.open(QIODevice::WriteOnly))
                throw ReportError(QStringLiteral("No se pudo escribir el archivo \"%1\": %2")
                                      .arg(outputFileName, probe.errorString()));
        }
        QPrinter printer(QPrinter::HighResolution);
        preparePrinter(printer, pages);
        printer.setOutputFileName(outputFileName);
        paintOn(printer, pages);
        return;
    }
    if (renderObject && Renderer::registered().contains(renderObject)) {
        renderObject->write(pages, outputFileName, progress);
        return;
    }
    saveSnapshot(pages, outputFileName, progress);
}

} // namespace platform
