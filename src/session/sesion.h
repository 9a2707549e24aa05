#pragma once

#include "platform/data/connection.h"
#include "platform/data/dataset.h"

#include <QObject>
#include <exception>
#include <functional>
#include <memory>

// A query or table that windows' client datasets read through their
// providers: its component name, connection and text.
struct Fuente {
    QString nombre;
    platform::Connection* conexion = nullptr;
    QString tabla; // a table component: all rows of this table
    QString sql;   // a query component: its fixed text (may be empty)
};

// The logged-in session: who is logged in and where, the three
// connections, the shared sources of the windows' datasets, the
// configuration look-up and the error handler with its guard. Windows get
// it through their constructors; it knows nothing of windows.
class Sesion : public QObject {
    Q_OBJECT
public:
    explicit Sesion(QObject* parent = nullptr);
    ~Sesion() override;

    // Login state.
    QString usuario_actual;
    QString servidor;
    QString compania_actual;
    QString dir_aplicacion;
    // The program is closing (its main window closes the children): windows
    // stop what they are doing without asking.
    bool cerrandoPrograma = false;

    // The password is held once, scrambled. clave() gives it in clear for a
    // moment: whoever asks wipes it (platform::wipe) once it has been used.
    void setClave(const QString& clave);
    QString clave() const;
    // Makes a connection ask for the password at each attachment instead of
    // keeping it.
    void usarClave(platform::Connection& conexion) const;
    QByteArray clave_cifrada;

    // Connections: the general database through two components, and the
    // working company's database.
    platform::Connection orvilex{QStringLiteral("orvilex")};
    platform::Connection ConMantenim{QStringLiteral("ConMantenim")};
    platform::Connection ConGeneral{QStringLiteral("ConGeneral")};

    // The configuration look-up's query; each subsystem owns its own.
    Fuente QConfiguracion;

    // A client dataset of `owner` reading `fuente`.
    platform::DataSet* cliente(const Fuente& fuente, const QString& nombre,
                               const QList<platform::FieldDef>& campos, QObject* owner) const;
    // The same source on another connection (another company's database).
    static Fuente en(const Fuente& fuente, platform::Connection& conexion);

    QString Diraplicacion() const { return dir_aplicacion; }
    QString ubicaciondb() const { return servidor; }
    QString rutaGeneral() const;
    QString rutaCompania(const QString& codigo) const;

    // Re-points a connection: disconnect, set the database and the logged-in
    // credentials, connect.
    void apuntar(platform::Connection& conexion, const QString& database);
    // The working company's connection on `compania_actual`.
    void conectarCompaniaDeTrabajo();
    // A connection of its own on another company's database, opened as the
    // logged-in user; the working company's connection is never moved.
    std::unique_ptr<platform::Connection> conexionCompania(const QString& codigo);
    // A connection of its own, not yet pointed anywhere.
    std::unique_ptr<platform::Connection> nuevaConexion();

    // One configuration parameter of the working company (or of the company
    // database `conexion` is on). A missing one is reported and read as empty.
    QString configuracion(const QString& modulo, const QString& categoria,
                          const QString& propiedad);
    QString configuracion(platform::Connection& conexion, const QString& modulo,
                          const QString& categoria, const QString& propiedad);
    // The status-bar warning: a beep and `advertencia` for as long as the
    // configuration says.
    void mostrar_advertencia(const QString& texto);

    // Error handling.
    void ConfigurarProviders(QObject* form);
    void ManejarError(QObject* sender, platform::DataSet* datos, const QString& texto,
                      bool esErrorDeBase = true);
    // An error a window reports itself, in a list of outcomes: written to the
    // error log and the status bar, without a message box.
    void anotarError(const QString& texto);
    void ManejarClientError(platform::DataSet& datos, const platform::DbError& error,
                            platform::DataAction& accion);
    void ENoManejada(QObject* sender, const std::exception& error);

    // The handler guard: runs a handler's work; an error goes to ENoManejada
    // and never leaves. True when the work ended normally.
    bool proteger(QObject* sender, const std::function<void()>& trabajo);

signals:
    // The text of the status bar's message panel.
    void mensaje(const QString& texto);
    // A warning in the status bar, shown for `milisegundos`.
    void advertencia(const QString& texto, int milisegundos);

private:
    platform::DataSet* CConfiguracion = nullptr;
    int conexiones_ = 0;
};
