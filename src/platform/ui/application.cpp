#include "platform/ui/application.h"

#include <QDebug>
#include <QFile>
#include <exception>

namespace platform {

void settleLocalTimeZone() {
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        qCritical() << "Error outside any handler:" << error.what() << "event" << event->type()
                    << "receiver" << receiver;
    } catch (...) {
        qCritical() << "Error of unknown kind outside any handler";
    }
    return false;
}

} // namespace platform
