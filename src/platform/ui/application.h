#pragma once

#include <QApplication>

namespace platform {

// The application object. Errors are handled where they arise, inside the
// handlers' guard (guard.h); notify() only keeps a last-resort net that logs
// what slipped through, so the event loop goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Called once at start, before any thread: names the local time zone for
// the C library when nothing else does, so that it stops checking the zone
// file at every local-time conversion (the driver makes one for every
// timestamp it reads, which made long reads twice as slow). The zone stays
// the system's own.
void settleLocalTimeZone();

} // namespace platform
