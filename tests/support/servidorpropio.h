#pragma once

#include <QString>
#include <QTemporaryDir>

// A private Firebird server of a test's own, set up as the test asks
// (fbserver's options: SYSDBA's password, the authentication methods, wire
// encryption) and holding a copy of the suite's demo databases with the
// demo users' server accounts. It is killed and removed when it goes: its
// databases are a throwaway copy.
class ServidorPropio {
public:
    struct Opciones {
        QString claveSysdba; // empty: a random one
        QString authServer;  // AuthServer; empty: Srp
        QString userManager; // UserManager; empty: Srp
        QString wireCrypt;   // WireCrypt; empty: Enabled
    };

    explicit ServidorPropio(const Opciones& opciones);
    ~ServidorPropio();
    ServidorPropio(const ServidorPropio&) = delete;
    ServidorPropio& operator=(const ServidorPropio&) = delete;

    int puerto() const { return puerto_; }
    QString claveSysdba() const { return clave_; }
    // Where its demo databases are: "127.0.0.1/port:/folder".
    QString ubicacion() const { return ubicacion_; }
    // Runs SQL through isql-fb as SYSDBA on a database of the location
    // ("general.fdb", "001/contabil.fdb"); returns isql's output.
    QString isql(const QString& base, const QString& sql, bool* ok = nullptr) const;

private:
    QTemporaryDir carpeta_;
    int puerto_ = 0;
    QString clave_;
    QString ubicacion_;
};
