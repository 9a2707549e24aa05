#pragma once

#include <QThread>

class CorteTrabajo;

// A loopback relay in front of the test server: connections made to its
// port are passed to the server's, until cortar() drops every one of them
// at once, as a network cut would (the server stays up, new connections
// pass again). It runs in a thread of its own, so it keeps relaying while
// the test's thread waits in a blocking database call.
class Corte {
public:
    explicit Corte(int puertoServidor);
    ~Corte();
    Corte(const Corte&) = delete;
    Corte& operator=(const Corte&) = delete;

    int puerto() const { return puerto_; }
    // Drops every connection through the relay now.
    void cortar();

private:
    QThread hilo_;
    CorteTrabajo* trabajo_ = nullptr;
    int puerto_ = 0;
};
