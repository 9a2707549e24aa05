#include "platform/ui/guard.h"

#include "platform/data/dberror.h"

#include <QDebug>

namespace platform {

namespace {
ErrorHandler& handler() {
    static ErrorHandler h;
    return h;
}
} // namespace

void setErrorHandler(ErrorHandler h) {
    handler() = std::move(h);
}

bool guarded(QObject* sender, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const SilentAbort&) {
    } catch (const std::exception& error) {
        if (!handler()) {
            qWarning() << "Unhandled error:" << error.what();
            return false;
        }
        // The handler shows a message box: an error of its own stops here too.
        try {
            handler()(sender, error);
        } catch (const std::exception& again) {
            qWarning() << "Error while reporting an error:" << again.what();
        }
    } catch (...) {
        qWarning() << "Unhandled error of unknown kind";
    }
    return false;
}

} // namespace platform
