#pragma once

#include "platform/reports/printerdevice.h"
#include "platform/reports/reportdocument.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QPrinter;
class QWidget;

namespace platform {

class Renderer;

// The report system: how a report run is set up, where it goes and what
// the run shows on the way (setup dialog, status window, preview).
class ReportSystem : public QObject {
    Q_OBJECT
public:
    enum Setup {
        AllowCopies = 0x01,
        AllowCollate = 0x02,
        AllowDuplex = 0x04,
        AllowDestPreview = 0x08,
        AllowDestPrinter = 0x10,
        AllowDestFile = 0x20,
        AllowPrinterSetup = 0x40,
        AllowSetup = 0x80,
        AllowAll = 0xFF,
    };
    enum class Destination { Preview, Printer, File };
    enum Option {
        UseFiler = 0x1,              // no effect: the pages are always counted before output
        ShowStatus = 0x2,            // the status window shows the page being generated/printed
        AllowPrintFromPreview = 0x4, // no effect: the preview always has its print button
        PreviewModal = 0x8,          // no effect: the preview is always modal
    };
    enum class Duplex { Simplex, Vertical, Horizontal };
    enum class SetupStep { Create, Show, Wait, Free };

    struct PrinterSettings {
        int copies = 1;
        bool collate = false;
        Duplex duplex = Duplex::Simplex;
    };

    explicit ReportSystem(QObject* parent, const QString& name = QStringLiteral("RvSystem"));

    int systemSetups = AllowAll;
    Destination defaultDest = Destination::Preview;
    // What the setup chose for this run.
    Destination reportDest = Destination::Preview;
    QString outputFileName;
    bool doNativeOutput = false;      // the printer driver's output to the file
    Renderer* renderObject = nullptr; // none: the page snapshot
    PrinterSettings systemPrinter;
    bool aborted = false;

    int systemOptions = UseFiler | ShowStatus | AllowPrintFromPreview | PreviewModal;
    QString titleSetup = QStringLiteral("Opciones de impresión");
    QString titleStatus = QStringLiteral("Estado");
    QString titlePreview = QStringLiteral("Vista preliminar");
    QString statusGenerating = QStringLiteral("Generando página %p"); // %p: page number
    QString statusPrinting = QStringLiteral("Imprimiendo página %p");
    QString jobTitle;
    bool previewMaximized = true;
    int previewZoom = 100;      // percent
    double printerScaleX = 100; // percent
    double printerScaleY = 100;
    double unitsFactor = 1; // no effect: positions are always cells of the 10 cpi, 6 lpi grid

    // Replaces the default setup dialog. Called with create, show, wait and
    // free in that order (free also after an error); the handler hands its
    // dialog back through the reference and sets `aborted` when cancelled.
    std::function<void(SetupStep step, QDialog*& form)> onOverrideSetup;

    using Generator = std::function<std::unique_ptr<PageSource>()>;
    // One run: setup dialog (when allowed), the pages counted with the
    // status window ("Generando página"), then preview, printer or file as
    // chosen, written page by page ("Imprimiendo página"). An aborted run
    // produces nothing.
    void execute(const Generator& generate);

    // Output of the pages to the chosen destination.
    void output(PageSource& pages);
    void print(PageSource& pages);
    void preview(PageSource& pages);
    void writeFile(PageSource& pages);

    // The last status text shown during a run.
    QString lastStatus() const { return lastStatus_; }

signals:
    void statusChanged(const QString& text);

private:
    void runSetup();
    void showStatus(const QString& format, int page);
    void preparePrinter(QPrinter& printer, PageSource& pages) const;
    void paintOn(QPrinter& printer, PageSource& pages, int from = 0, int to = -1);
    // Printing from the preview: the system's print dialog, then its pages.
    void printFromPreview(QWidget* preview, PageSource& pages);

    class StatusWindow;
    StatusWindow* status_ = nullptr;
    QString lastStatus_;
};

} // namespace platform
