#pragma once

// The command line. The console takes no arguments of its own besides
// --help and --version, which print and end the program before any window
// (or display) is needed; Qt's own options are left to Qt, and any other
// is refused.
namespace lineaordenes {

// Returns the exit code when the program must end here (help or version
// printed), or -1 to go on starting the console.
int atender(int argc, char** argv);

// Once Qt has taken its own options (-platform, -style, ...) from the
// command line: anything left is an option the console does not know. It
// is said on the error output, in Spanish, and the exit code is 2; -1 when
// nothing is left.
int sobrantes(int argc, char** argv);

} // namespace lineaordenes
