#pragma once

// The command line. The console takes no arguments of its own besides
// --help and --version, which print and end the program before any window
// (or display) is needed; everything else is left to Qt.
namespace lineaordenes {

// Returns the exit code when the program must end here (help or version
// printed), or -1 to go on starting the console.
int atender(int argc, char** argv);

} // namespace lineaordenes
