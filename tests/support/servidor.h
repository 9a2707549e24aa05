#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// The private Firebird server of the test run. scripts/test starts it and
// exports FB_PORT and FB_PASSWORD; a test program started by hand starts
// its own and stops it at exit.
namespace platform {
class Connection;
}

// An execute block inserting `filas` rows into `tabla`: each row's values
// are `valores`, SQL in which :i is the row number from 1.
QString insertarFilas(const QString& tabla, int filas, const QString& valores);

// A value of an environment file fbserver writes (server.env).
QString valorDeEntorno(const QString& archivo, const QString& clave);

// Runs SQL through isql-fb as SYSDBA with `clave` on a database of any
// server (none: the SQL connects on its own); returns isql's output.
QString isqlComo(const QString& clave, const QString& database, const QString& sql,
                 bool* ok = nullptr);

class ServidorPrueba {
public:
    static ServidorPrueba& instancia();

    int puerto() const { return puerto_; }
    QString claveSysdba() const { return clave_; }

    // Fresh suite databases (demo data unless `vacias`) in a new folder;
    // returns the server location to type at login ("127.0.0.1/port:/folder").
    // They are copies of a set db/create made once for the whole test run.
    QString crearDatos(bool vacias = false);
    // Copies the set of suite databases crearDatos() starts from (demo data
    // unless `vacias`) into `carpeta`/datos, for a server of a test's own.
    void copiarPlantilla(const QString& carpeta, bool vacias = false);
    // The database path of a location: location + "/datos/" + relative.
    static QString ruta(const QString& ubicacion, const QString& relativa);
    // Runs SQL through isql-fb as SYSDBA on a database (none: the SQL
    // creates or connects to its own); returns isql's output.
    QString isql(const QString& database, const QString& sql, bool* ok = nullptr);
    // Adds companies to a location made by crearDatos: each one's database
    // with the suite's schema and no rows, and its row in COMPANIA.
    void agregarCompanias(const QString& ubicacion, const QStringList& codigos);
    // Runs a script file through isql-fb as SYSDBA on a database, its output
    // to a file (QProcess::nullDevice() drops it); true when isql-fb ends well.
    bool isqlScript(const QString& database, const QString& script, const QString& salida);
    // Stops the server and starts it again on the same port: every open
    // attachment is lost, as after a restart of a real server.
    void reiniciar();
    // Kills the server at once (SIGKILL), as a crash would: open transactions
    // are lost. reiniciar() starts it again.
    void matar();
    // Starts the server again when it is not listening (a test that killed
    // it stopped half-way); a running server is left as it is.
    void asegurarArrancado();
    // A fresh empty company database with `script` run on it (a failing
    // script ends the program); returns its path.
    QString baseConScript(const QString& script);
    // An open SYSDBA connection on a database.
    std::unique_ptr<platform::Connection> conexionSysdba(const QString& database,
                                                         const QString& nombre);

    ~ServidorPrueba();

private:
    ServidorPrueba();
    // The folder of the set crearDatos copies, made on first use.
    QString plantilla(bool vacias);
    int puerto_ = 0;
    QString clave_;
    std::unique_ptr<QTemporaryDir> propio_; // a server started by this program
    std::unique_ptr<QTemporaryDir> datos_;
    int creados_ = 0;
};

// Runs `accion` on the modal dialog named `objeto` once it is open and no
// reading of the printers is under way (checked every few ms), so a test
// can answer a window shown with exec().
void alAbrirModal(const QString& objeto, std::function<void(class QWidget*)> accion);
