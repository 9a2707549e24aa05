#pragma once

#include "users/conciliacion.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The server's weak points: what the security review reads from the server
// and the databases, and the findings it draws from that, each with its
// severity, what it means and what to do. The reading is in
// lecturarevision.h, the password trial in pruebaclaves.h.
namespace seguridad {

enum class Severidad { Alta, Media, Baja, Informacion };
// "Alta", "Media", "Baja", "Información".
QString textoSeveridad(Severidad severidad);

// What each finding is about, in the order the list shows them.
enum class Comprobacion {
    ClaveSysdba,
    ClaveCodigo,
    Escritura,
    Legacy,
    Cifrado,
    Inactivas,
    Conciliacion,
    Administradores,
    Lectura, // a database or the server's accounts could not be read
};

struct Hallazgo {
    Severidad severidad = Severidad::Informacion;
    Comprobacion comprobacion = Comprobacion::Lectura;
    QString titulo;    // "SYSDBA entra con la clave conocida", "PUBLIC puede escribir en ..."
    QString sujeto;    // the account, grantee or database it names; empty for the server
    QString donde;     // the databases it was found in: "general, 001, 002"
    QString significa; // what it means
    QString hacer;     // what to do
};

// ---------------------------------------------------------------- what is read

// The outcome of a trial attachment.
enum class Intento { Entra, NoEntra, NoSeSabe };

struct Prueba {
    Intento intento = Intento::NoSeSabe;
    QString motivo; // NoSeSabe: why
};

struct CuentaServidor {
    QString nombre;
    bool activa = true; // SEC$ACTIVE; an account of the old user manager has none
    bool administrador = false;
};

// A privilege to write (insert, update or delete) one of the guarded tables.
struct PermisoEscritura {
    QString titular;
    bool rol = false;
    QString tabla;
    char privilegio = 0; // 'I', 'U' or 'D'
    QString columna;     // an update of one column only
};

// What one database says about who may write there.
struct BaseRevisada {
    QString nombre;                        // "general" or the company's code
    QString error;                         // why it could not be read; empty when it was
    QHash<QString, QString> duenos;        // guarded table -> its owner
    QList<PermisoEscritura> escrituras;    // on the guarded tables
    QHash<QString, QStringList> miembros;  // role -> accounts granted it
    QHash<QString, int> permisosPorCuenta; // account -> privileges held (any object)
    bool leida() const { return error.isEmpty(); }
};

struct DatosRevision {
    Prueba claveSysdba; // an attachment as SYSDBA with the installations' default password
    Prueba legacy;      // Entra: the server takes the legacy authentication
    bool cifradaLeida = false;
    bool cifrada = true;
    QString sinCifrado; // why the encryption could not be asked
    bool cuentasLeidas = false;
    QList<CuentaServidor> cuentas;
    QList<BaseRevisada> bases; // the general database first, then each company
    usuarios::Inventario inventario;
    QString sinGeneral; // why the general database could not be read; empty when it was
};

// The tables that decide who enters and what they may do.
const QStringList& tablasVigiladas();

// The server's administrators: SYSDBA and the accounts with the
// administrator's attribute.
QSet<QString> administradoresServidor(const DatosRevision& datos);

// Every finding of a review, in the order of the list.
QList<Hallazgo> hallazgos(const DatosRevision& datos);

// ---------------------------------------------------------------- the passwords

// The outcome of trying each account with its user's code as password.
struct ResultadoClaves {
    bool hecha = false;    // the trial ran (or ran in part)
    bool detenida = false; // stopped before the end
    int total = 0;         // accounts to try
    int probadas = 0;      // accounts tried
    QStringList conCodigo; // accounts that let their code in
    QStringList sinProbar; // accounts the server gave no answer about
    QString motivo;        // why, for the first of them
};

QList<Hallazgo> hallazgosClaves(const ResultadoClaves& resultado);

// Findings in the list's order: severity, kind, subject.
void ordenar(QList<Hallazgo>& lista);

// "2 altos, 1 medio y 3 de información", or "ningún hallazgo".
QString cuentaPorSeveridad(const QList<Hallazgo>& lista);

// A row of the administrators' list: an account that is the server's
// administrator, a user who is the suite's, or both.
struct Administrador {
    QString codigo;
    QString nombre;
    bool servidor = false;
    bool suite = false;
    QString activa; // "Sí", "No", or empty when the server's accounts were not read
};
QList<Administrador> administradores(const DatosRevision& datos);

} // namespace seguridad
