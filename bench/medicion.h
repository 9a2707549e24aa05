#pragma once
// Timing of the benchmarks: a figure is the median of several runs, each
// taken with a monotonic clock around the measured step only.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <algorithm>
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

// Waits until `ventana` has been painted (its first paint event after the
// call), processing events meanwhile: "painted" in a figure means this.
class EsperaPintado : public QObject {
public:
    explicit EsperaPintado(QWidget* ventana)
        : ventana_(ventana) {
        ventana_->installEventFilter(this);
    }
    ~EsperaPintado() override {
        if (ventana_)
            ventana_->removeEventFilter(this);
    }
    bool pintado() const { return pintado_; }
    void esperar() {
        QElapsedTimer limite;
        limite.start();
        while (!pintado_ && limite.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (objeto == ventana_ && evento->type() == QEvent::Paint)
            pintado_ = true;
        return false;
    }

private:
    QWidget* ventana_;
    bool pintado_ = false;
};

} // namespace medicion
