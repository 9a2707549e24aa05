#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QWidget;

namespace platform {

// The printer device of the report engine: the installed printers (from
// the Dialogs service, read again at each run) and the one reports go to,
// the default at first.
//
// The print system may take seconds to answer: no scheduler running and a
// search of the network instead, a printer whose description has to be
// fetched from it. startRefresh() therefore reads in a thread of its own
// and refreshed() follows on the device's thread, so that a dialog can show
// at once and fill its printer in when the answer comes; refresh() and
// waitForRefresh() wait for it.
class PrinterDevice : public QObject {
    Q_OBJECT
public:
    static PrinterDevice& instance();
    ~PrinterDevice() override;

    // Reads the installed printers again, keeping the chosen one while it
    // is still installed, else choosing the default one.
    void refresh();
    // The same in the background; a reading under way is not started again.
    void startRefresh();
    bool refreshing() const;
    // Waits for the reading under way, if any, and takes its answer.
    void waitForRefresh();

    const QStringList& printers() const { return printers_; }
    int printerIndex() const { return index_; }
    void selectPrinter(const QString& name);
    QString printerName() const;
    // Where the printer is attached: the queue's location as the print
    // system reports it (empty when it tells none).
    QString port() const;
    bool valid() const { return index_ >= 0; }
    // The operating system's printer setup for the chosen printer; the
    // printer chosen there becomes the device's printer.
    bool setup(QWidget* parent);

    struct Reading;

signals:
    void refreshed();

private:
    PrinterDevice();
    void takeReading();

    QStringList printers_;
    int index_ = -1;
    QString location_; // of printers_[index_], as read with the list
    QString locationOf_;
    std::shared_ptr<Reading> reading_;
};

} // namespace platform
