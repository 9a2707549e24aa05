#pragma once
// The summary table of the benchmarks. Each benchmark program, besides its
// own output, prints one line per figure:
//   tabla|<benchmark>|<size>|<figure>|<anchor>|<ratio>|<target>
// scripts/bench gathers those lines of every program into one table. With
// BENCH_REDUCIDO set in the environment a program runs its reduced sizes, so
// that the whole set takes a few minutes.
#include <QByteArray>
#include <QString>
#include <cstdio>

namespace tabla {

inline bool reducido() { return !qEnvironmentVariableIsEmpty("BENCH_REDUCIDO"); }

// The size to run: `completo` normally, `reducida` with BENCH_REDUCIDO.
inline long long tamano(long long completo, long long reducida) {
    return reducido() ? reducida : completo;
}

// A figure beside its anchor (what an administrator would otherwise use, or
// the obvious design), with the ratio figure/anchor. Empty anchor texts and
// a zero anchor value print "-" for the anchor and the ratio.
inline void fila(const QString& benchmark, const QString& tamano, double cifra,
                 const QString& unidad, const QString& ancla, double valorAncla,
                 const QString& objetivo) {
    const QString figura = QString::number(cifra, 'f', cifra < 10 ? 2 : 0) + u' ' + unidad;
    QString textoAncla = QStringLiteral("-");
    QString razon = QStringLiteral("-");
    if (!ancla.isEmpty() && valorAncla > 0) {
        textoAncla = ancla + u' ' + QString::number(valorAncla, 'f', valorAncla < 10 ? 2 : 0) +
                     u' ' + unidad;
        razon = QString::number(cifra / valorAncla, 'f', 2) + u'x';
    }
    const QByteArray linea = QStringLiteral("tabla|%1|%2|%3|%4|%5|%6\n")
                                 .arg(benchmark, tamano, figura, textoAncla, razon, objetivo)
                                 .toUtf8();
    std::fputs(linea.constData(), stdout);
    std::fflush(stdout);
}

} // namespace tabla
