#pragma once

#include <QObject>
#include <exception>
#include <functional>

namespace platform {

// Qt's libraries are built without exception handling: an exception that
// unwinds through their frames skips their clean-up and leaves widgets
// half-done. Every event handler of the program therefore runs its work
// through guarded(), which never lets an exception out.

// Where the errors caught by guarded() go: the program's error handler,
// set by the logged-in session. Without one they are only logged.
using ErrorHandler = std::function<void(QObject* sender, const std::exception& error)>;
void setErrorHandler(ErrorHandler handler);

// Runs an event handler's work. A deliberate abort is dropped; any other
// error goes to the error handler. True when the work ended normally.
bool guarded(QObject* sender, const std::function<void()>& work);

// Connects a signal to work that runs guarded (the signal's arguments are
// not passed on).
template <typename Sender, typename Signal>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context,
                                       std::function<void()> work) {
    return QObject::connect(sender, signal, context,
                            [context, work = std::move(work)] { guarded(context, work); });
}

} // namespace platform
