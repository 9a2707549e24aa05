#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Overwrites a password's characters before its memory goes back to the
// heap, so that no clear copy lingers there, and empties the string. A
// copy that shares the buffer is left to its owner, who wipes it too.
void wipe(QString& secret);
void wipe(QByteArray& secret);

// Stops the process from writing a core file (it would hold what the
// process holds in clear for an instant, such as a password being sent).
void forbidCoreDumps();

} // namespace platform
