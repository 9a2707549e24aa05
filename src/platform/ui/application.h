#pragma once

#include <QApplication>
#include <functional>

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

// Qt's own dialogs, buttons and print preview speak the workstation's
// language Spanish: Qt's Spanish translations, from Qt's translation folder.
// False when they are not installed (the texts then stay in English).
bool installSpanishTranslations();

// SIGTERM, SIGINT and SIGHUP run `onSignal` in the event loop (on Unix),
// where the program closes its windows and ends as on exit. Called again
// once the database client library is in use: it installs handlers of its
// own that would otherwise swallow the signals.
void watchTerminationSignals(std::function<void()> onSignal);

} // namespace platform
