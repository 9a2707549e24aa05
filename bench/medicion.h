#pragma once
// Timing of the benchmarks: a figure is the median of several runs, each
// taken with a monotonic clock around the measured step only.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <ctime>
#include <vector>

namespace medicion {

inline double mediana(std::vector<double> muestras) {
    if (muestras.empty())
        return 0;
    std::sort(muestras.begin(), muestras.end());
    const size_t n = muestras.size();
    return n % 2 ? muestras[n / 2] : (muestras[n / 2 - 1] + muestras[n / 2]) / 2;
}

inline double ms(const QElapsedTimer& reloj) {
    return double(reloj.nsecsElapsed()) / 1e6;
}

// Median, in milliseconds, of `veces` runs of `accion`; `antes` runs before
// each one, outside the time.
template <typename Antes, typename Accion> double medianaMs(int veces, Antes antes, Accion accion) {
    std::vector<double> muestras;
    for (int i = 0; i < veces; ++i) {
        antes();
        QElapsedTimer reloj;
        reloj.start();
        accion();
        muestras.push_back(ms(reloj));
    }
    return mediana(muestras);
}

template <typename Accion> double medianaMs(int veces, Accion accion) {
    return medianaMs(
        veces, [] {}, accion);
}

// CPU time used so far by this process, in milliseconds.
inline double cpuPropioMs() {
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// CPU time used so far by the Firebird server processes of this machine,
// in milliseconds (Linux: from /proc; elsewhere 0).
inline double cpuServidorMs() {
    double ms = 0;
#ifdef __linux__
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> campos = stat.readAll().split(' ');
        // utime and stime, in clock ticks of 10 ms.
        if (campos.size() > 14 && campos[1] == "(firebird)")
            ms += (campos[13].toDouble() + campos[14].toDouble()) * 10;
    }
#endif
    return ms;
}

// Milliseconds from the call of `abrir` to the widget named `nombre`
// painted: its first paint event and the rest of that pass, which paints its
// children. A modal window (shown with exec) is closed then, so that `abrir`
// returns; any other is left open.
template <typename Abrir> double hastaPintada(const QString& nombre, Abrir abrir) {
    class Vigia : public QObject {
    public:
        QString nombre;
        QElapsedTimer reloj;
        double ms = -1;
        bool visto = false;

    protected:
        bool eventFilter(QObject* objeto, QEvent* evento) override {
            if (visto || evento->type() != QEvent::Paint || objeto->objectName() != nombre)
                return false;
            visto = true;
            auto* ventana = static_cast<QWidget*>(objeto);
            // Runs once the pass that paints the window and its children ends.
            QTimer::singleShot(0, ventana, [this, ventana] {
                ms = medicion::ms(reloj);
                if (ventana->isModal())
                    ventana->close();
            });
            return false;
        }
    } vigia;
    vigia.nombre = nombre;
    QCoreApplication::instance()->installEventFilter(&vigia);
    vigia.reloj.start();
    abrir();
    while (vigia.ms < 0 && vigia.reloj.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::instance()->removeEventFilter(&vigia);
    return vigia.ms;
}

} // namespace medicion
