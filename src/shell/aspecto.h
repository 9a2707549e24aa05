#pragma once

class QApplication;

// The console's look: Qt's Fusion style. On a light desktop, a calm
// blue-grey palette of the console's own, complete in every role, so that
// no colour of the desktop mixes in; on a dark desktop, the desktop's own
// palette everywhere (the header band keeps its colours, with its own text
// colour).
void aplicarAspecto(QApplication& app);
