#include "platform/secret.h"

#include <cstddef>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

namespace platform {

namespace {
// Written through a volatile pointer: the compiler may not drop the stores
// as dead although the memory is freed right after.
void zero(void* data, size_t size) {
    auto* byte = static_cast<volatile unsigned char*>(data);
    while (size--)
        *byte++ = 0;
}
} // namespace

void wipe(QString& secret) {
    if (secret.isDetached())
        zero(secret.data(), size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}

void wipe(QByteArray& secret) {
    if (secret.isDetached())
        zero(secret.data(), size_t(secret.size()));
    secret.clear();
}

void forbidCoreDumps() {
#ifdef Q_OS_LINUX
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
#endif
}

} // namespace platform
