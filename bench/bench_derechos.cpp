// The access-rights editor on the loopback test server, with the 727
// options of the catalogue:
// - saving a user's rights (F2): delete and inserts in one transaction;
//   target under 50 ms median;
// - opening the editor, flipping an option (which updates the line of
//   pending changes), and comparing two users (in memory, and in the
//   comparison window with its one read); target well under 10 ms for the
//   flip and the comparison.
#include "platform/data/connection.h"
#include "session/sesion.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "users/accesousuario.h"
#include "users/catalogo.h"
#include "users/diferencias.h"
#include "users/listasderechos.h"
#include "users/operaciones.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

void GrabarDerechos(benchmark::State& state) {
    ServidorPrueba& servidor = ServidorPrueba::instancia();
    platform::Connection conexion(QStringLiteral("ConMantenim"));
    conexion.setParam(QStringLiteral("Database"),
                      ServidorPrueba::ruta(servidor.crearDatos(), "001/contabil.fdb"));
    conexion.setParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    conexion.setParam(QStringLiteral("password"), servidor.claveSysdba());
    conexion.connect();

    QList<usuarios::Derecho> derechos;
    int n = 0;
    for (const catalogo::Opcion& o : catalogo::opciones())
        derechos.append({o.modulo, o.numero, ++n % 3 == 0});
    // Each save replaces the rows of the one before.
    usuarios::grabarDerechos(conexion, QStringLiteral("CAJERO"), derechos);
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        usuarios::grabarDerechos(conexion, QStringLiteral("CAJERO"), derechos, 1);
        state.SetIterationTime(double(reloj.nsecsElapsed()) / 1e9);
    }
    state.counters["filas"] = double(derechos.size());
}
BENCHMARK(GrabarDerechos)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Two users with every option stored, a third of them granted, differing
// in about one option out of five; a session logged in as SYSDBA.
struct Editor {
    QTemporaryDir carpeta;
    Sesion sesion;
    QList<usuarios::Derecho> cajero, otro;

    Editor() {
        ServidorPrueba& servidor = ServidorPrueba::instancia();
        iniciarSesion(sesion, servidor.crearDatos(), QStringLiteral("SYSDBA"),
                      servidor.claveSysdba(), QStringLiteral("001"), carpeta.path());
        int n = 0;
        for (const catalogo::Opcion& o : catalogo::opciones()) {
            ++n;
            cajero.append({o.modulo, o.numero, n % 3 == 0});
            otro.append({o.modulo, o.numero, n % 3 == 0 || n % 5 == 0});
        }
        usuarios::grabarDerechos(sesion.ConMantenim, QStringLiteral("CAJERO"), cajero);
        usuarios::grabarDerechos(sesion.ConMantenim, QStringLiteral("CAJERO2"), otro);
    }
    std::unique_ptr<Tfaccesousuario> abrir() {
        sesion.usuario_sel = QStringLiteral("CAJERO");
        sesion.compania_sel = QStringLiteral("001");
        auto w = std::make_unique<Tfaccesousuario>(sesion, nullptr);
        w->show();
        return w;
    }
};

Editor& editor() {
    static Editor e;
    return e;
}

void AbrirEditor(benchmark::State& state) {
    Editor& e = editor();
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        auto w = e.abrir();
        QApplication::processEvents();
        state.SetIterationTime(double(reloj.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(AbrirEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Selecting an option flips it and brings the pending line up to date.
void VoltearOpcion(benchmark::State& state) {
    auto w = editor().abrir();
    QTreeWidgetItem* grupo = w->TreeView1->topLevelItem(6)->child(0);
    QTreeWidgetItem* nodos[] = {grupo->child(0), grupo->child(1)};
    int i = 0;
    for (auto _ : state)
        w->TreeView1->setCurrentItem(nodos[++i % 2]);
    benchmark::DoNotOptimize(w->LPendientes->text());
}
BENCHMARK(VoltearOpcion)->Unit(benchmark::kMicrosecond);

// The pending line alone: the tree's states against the stored ones.
void LineaPendientes(benchmark::State& state) {
    auto w = editor().abrir();
    for (auto _ : state)
        benchmark::DoNotOptimize(usuarios::textoPendientes(usuarios::balance(w->pendientes())));
}
BENCHMARK(LineaPendientes)->Unit(benchmark::kMicrosecond);

// Two users' stored rows compared option by option, with the count per module.
void CompararEnMemoria(benchmark::State& state) {
    Editor& e = editor();
    const usuarios::Estados propios = usuarios::porOpcion(e.cajero);
    for (auto _ : state) {
        const auto lista = usuarios::diferencias(propios, usuarios::porOpcion(e.otro));
        benchmark::DoNotOptimize(usuarios::cuentaPorModulo(lista));
    }
}
BENCHMARK(CompararEnMemoria)->Unit(benchmark::kMicrosecond);

// The comparison window choosing the other user: its one read and the list.
void CompararVentana(benchmark::State& state) {
    auto w = editor().abrir();
    Tfcomparacion comparacion(*w, w->guardados());
    for (auto _ : state)
        comparacion.comparar(QStringLiteral("CAJERO2"));
    state.counters["filas"] = double(comparacion.Lista->rowCount());
}
BENCHMARK(CompararVentana)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
