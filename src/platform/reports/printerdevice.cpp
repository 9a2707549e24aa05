#include "platform/reports/printerdevice.h"

#include "platform/ui/dialogs.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {
struct Answer {
    QStringList printers;
    int index = -1;
    QString location;
};

// The installed printers, the chosen one (kept while installed, else the
// default, else the first) and where it is attached.
Answer readPrinters(const QString& chosen) {
    Answer answer;
    answer.printers = Dialogs::instance().printers();
    answer.index = int(answer.printers.indexOf(chosen));
    if (answer.index < 0)
        answer.index = int(answer.printers.indexOf(Dialogs::instance().defaultPrinter()));
    if (answer.index < 0 && !answer.printers.isEmpty())
        answer.index = 0;
    if (answer.index >= 0)
        answer.location = QPrinterInfo::printerInfo(answer.printers[answer.index]).location();
    return answer;
}
} // namespace

// A reading shared by the device and the thread that makes it: the thread
// may outlive the device (a print system that never answers at exit).
struct PrinterDevice::Reading {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    PrinterDevice* device = nullptr; // null once the device is gone
    Answer answer;
};

PrinterDevice::PrinterDevice() {
    startRefresh();
}

PrinterDevice::~PrinterDevice() {
    if (!reading_)
        return;
    const std::lock_guard lock(reading_->mutex);
    reading_->device = nullptr;
}

PrinterDevice& PrinterDevice::instance() {
    static PrinterDevice device;
    return device;
}

void PrinterDevice::refresh() {
    // A reading under way may have started before the printers changed:
    // it is taken, and the printers are read anew.
    waitForRefresh();
    startRefresh();
    waitForRefresh();
}

void PrinterDevice::startRefresh() {
    if (reading_)
        return;
    reading_ = std::make_shared<Reading>();
    reading_->device = this;
    std::thread([reading = reading_, chosen = printerName()] {
        Answer answer = readPrinters(chosen);
        const std::lock_guard lock(reading->mutex);
        reading->answer = std::move(answer);
        reading->done = true;
        if (reading->device)
            QMetaObject::invokeMethod(
                reading->device, [device = reading->device] { device->takeReading(); },
                Qt::QueuedConnection);
        reading->ended.notify_all();
    }).detach();
}

bool PrinterDevice::refreshing() const {
    return reading_ != nullptr;
}

void PrinterDevice::waitForRefresh() {
    if (!reading_)
        return;
    {
        std::unique_lock lock(reading_->mutex);
        reading_->ended.wait(lock, [this] { return reading_->done; });
    }
    takeReading();
}

void PrinterDevice::takeReading() {
    if (!reading_)
        return; // taken already by a wait
    {
        const std::lock_guard lock(reading_->mutex);
        if (!reading_->done)
            return;
        printers_ = reading_->answer.printers;
        index_ = reading_->answer.index;
        location_ = reading_->answer.location;
        locationOf_ = printerName();
        reading_->device = nullptr;
    }
    reading_.reset();
    emit refreshed();
}

void PrinterDevice::selectPrinter(const QString& name) {
    const int found = int(printers_.indexOf(name));
    if (found >= 0)
        index_ = found;
}

QString PrinterDevice::printerName() const {
    return valid() ? printers_[index_] : QString();
}

QString PrinterDevice::port() const {
    if (!valid())
        return {};
    // Read with the list; another printer chosen since is asked now.
    return printerName() == locationOf_ ? location_
                                        : QPrinterInfo::printerInfo(printerName()).location();
}

bool PrinterDevice::setup(QWidget* parent) {
    if (!valid())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName());
    if (!Dialogs::instance().printerSetup(parent, printer))
        return false;
    selectPrinter(printer.printerName());
    return true;
}

} // namespace platform
