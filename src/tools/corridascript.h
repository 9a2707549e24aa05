#pragma once

#include "tools/herramientas.h"

#include <QObject>
#include <QProcess>

// A run of the script through the server's command-line tool on the main
// database of one company after another, each run a process of its own.
// The tool writes into the result file, emptied before each company; what
// it wrote, with whatever it said outside the file, is kept per company
// with the state its exit status and output tell. The run stops at the
// first company with errors when asked to, and can be stopped after the
// company in hand or at once (the tool is killed). While it is held (a
// question about it is open) no company starts and the run does not end:
// what follows a company that ends then waits until it is let go, so that
// the answer applies to the company the question named. Destroying the run
// kills a tool still running.
class CorridaScript : public QObject {
    Q_OBJECT
public:
    struct Parametros {
        QString programa; // the tool; empty when it is not there
        QString carpetaHerramienta;
        QString script;    // script.sql
        QString resultado; // resultado.txt
        QString servidor;  // the server location of the session
        QString usuario;
        QString clave;
        bool detenerseEnError = true;
    };

    CorridaScript(Parametros parametros, QList<herramientas::Compania> companias,
                  QObject* parent = nullptr);
    ~CorridaScript() override;

    // Starts the first company; terminada() follows, with `arranco` false
    // when the tool could not be started at all.
    void iniciar();
    bool enCurso() const { return actual_ >= 0; }
    // The company whose run is in hand (valid while enCurso()).
    const herramientas::Compania& actual() const { return resultados_[actual_].compania; }
    int posicion() const { return actual_; }
    int total() const { return int(resultados_.size()); }
    QProcess* proceso() const { return proceso_; }

    void detenerDespuesDeLaActual();
    // Kills the tool of the company in hand; when that company has already
    // ended (the run was held), no other company starts.
    void detenerYa();
    void retener();
    void soltar();

    const QList<herramientas::ResultadoCompania>& resultados() const { return resultados_; }

signals:
    void companiaIniciada(int posicion);
    void terminada(bool arranco);

private:
    void lanzar(int posicion);
    void companiaTerminada(bool normal, int codigo);
    void seguir();
    void finalizar(bool arranco);
    QString salidaDeLaHerramienta() const;
    QString vaciarResultado() const;

    Parametros parametros_;
    QList<herramientas::ResultadoCompania> resultados_;
    QProcess* proceso_ = nullptr;
    int actual_ = -1;
    bool detenerDespues_ = false;
    bool detenidoPorUsuario_ = false;
    bool retenida_ = false;
    bool pendiente_ = false; // a company ended while the run was held
};
