#pragma once

#include "users/seguridad/accesos.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class Sesion;

namespace seguridad {

// Reads every company's database in the background, a few at a time, each
// on an attachment of its own in a worker thread, while the window stays
// free to show how many are read. A company whose database cannot be read
// keeps its reason and the rest goes on.
class LecturaAccesos : public QObject {
    Q_OBJECT
public:
    // Starts reading the companies of `accesos` (from leerGeneral()) as the
    // session's logged-in user, `hilos` attachments at a time.
    LecturaAccesos(const Sesion& sesion, Accesos accesos, int hilos, QObject* parent = nullptr);
    // Stops the workers after the company each one has in hand, and waits.
    ~LecturaAccesos() override;

    int total() const { return int(accesos_.companias.size()); }
    // The result, once terminada() has been emitted.
    const Accesos& accesos() const { return accesos_; }

signals:
    void avance(int leidas, int total);
    void terminada();

private:
    void trabajar(int hilo);
    void leerCompania(int indice, const QString& nombreConexion);

    Accesos accesos_;
    QString usuario_;
    QString clave_; // in clear while the workers need it; wiped at the end
    QStringList rutas_;
    CompaniaAccesos* companias_ = nullptr;
    std::atomic<int> siguiente_{0};
    std::atomic<int> leidas_{0};
    std::atomic<int> vivos_{0};
    std::atomic<bool> detener_{false};
    std::vector<std::thread> hilos_;
};

// The whole read at once, waiting for it: the general database on the
// session's connection, then every company (`hilos` at a time).
Accesos leerAccesos(Sesion& sesion, int hilos);

} // namespace seguridad
