#include "users/seguridad/lecturarevision.h"

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/dberror.h"
#include "platform/data/fbclient.h"
#include "platform/secret.h"
#include "session/canal.h"
#include "session/sesion.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using platform::Connection;
using platform::DataSet;
using platform::DbError;

namespace seguridad {

namespace {

// The server's answers that tell a refused login apart from the rest.
constexpr long kUsuarioOClave = 335544472; // isc_login: user name or password not defined
// isc_login_error: no method of the server took the login (also what a server
// without wire encryption says of an unknown name by the legacy method).
constexpr long kSinMetodo = 335545106;

// Every method the client knows, newest first: an attachment the way any
// client of the suite may make it.
const QString kTodosLosMetodos = QStringLiteral("AuthClient = Srp256, Srp, Legacy_Auth");

Prueba sinRespuesta(const platform::fbclient::AttachAttempt& intento) {
    if (intento.noClient)
        return {Intento::NoSeSabe, QStringLiteral("No se pudo cargar la biblioteca cliente de "
                                                  "Firebird.")};
    return {Intento::NoSeSabe, QStringLiteral("El servidor respondió: ") + intento.text};
}

// A name no account has: one more failed login for the server to count,
// never the same twice.
QString cuentaInexistente() {
    return QStringLiteral("REVISION_%1")
        .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
        .toUpper();
}

QString claveCualquiera() {
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

// Runs trabajo(indice, hilo) for each index below `total`, `hilos` at a
// time, each thread taking the next index left; joined when destroyed.
class EnHilos {
public:
    EnHilos(int total, int hilos, std::function<void(int, int)> trabajo)
        : total_(total)
        , trabajo_(std::move(trabajo)) {
        for (int h = 0; h < std::min(hilos, total); ++h)
            hilos_.emplace_back([this, h] {
                for (int i = siguiente_++; i < total_; i = siguiente_++) {
                    trabajo_(i, h);
                    std::lock_guard<std::mutex> cierre(mutex_);
                    ++hechos_;
                    aviso_.notify_one();
                }
            });
    }
    ~EnHilos() {
        for (std::thread& h : hilos_)
            h.join();
    }

    // Waits for every index, telling avance(hechos) each time more are done.
    void esperar(const std::function<void(int)>& avance) {
        std::unique_lock<std::mutex> cierre(mutex_);
        for (int dichos = 0; dichos < total_;) {
            aviso_.wait(cierre, [&] { return hechos_ != dichos; });
            dichos = hechos_;
            cierre.unlock();
            avance(dichos);
            cierre.lock();
        }
    }

private:
    int total_;
    std::function<void(int, int)> trabajo_;
    std::atomic<int> siguiente_{0};
    std::mutex mutex_;
    std::condition_variable aviso_;
    int hechos_ = 0;
    std::vector<std::thread> hilos_;
};

// Who may write the guarded tables, on a connection already attached to
// the database.
void leerPermisos(Connection& conexion, BaseRevisada& base) {
    try {
        DataSet filas(QStringLiteral("CPermisos"), &conexion);
        filas.setCommandText(sentenciaPermisos());
        filas.open();
        for (int r = 0; r < filas.rowCount(); ++r) {
            const QString clase = filas.textAt(r, 0).trimmed();
            const QString titular = filas.textAt(r, 1).trimmed();
            const QString objeto = filas.textAt(r, 3).trimmed();
            if (clase == QLatin1String("E")) {
                const QString privilegio = filas.textAt(r, 4).trimmed();
                base.escrituras.append({titular, filas.valueAt(r, 2).toInt() == 13, objeto,
                                        privilegio.isEmpty() ? char(0) : privilegio[0].toLatin1(),
                                        filas.textAt(r, 5).trimmed()});
            } else if (clase == QLatin1String("M")) {
                base.miembros[objeto].append(titular);
            } else if (clase == QLatin1String("C")) {
                base.permisosPorCuenta[titular] = filas.valueAt(r, 6).toInt();
            } else if (clase == QLatin1String("O")) {
                base.duenos[objeto] = titular;
            }
        }
    } catch (const std::exception& error) {
        base.error = usuarios::textoDeError(error);
        base.escrituras.clear();
    }
}

// What a company's database tells the review and the reconciliation, on
// one attachment of its own: who may write there, and its users' codes.
void leerCompania(BaseRevisada& base, usuarios::CompaniaLeida& compania, const QString& ruta,
                  const QString& usuario, const QString& clave, const QString& nombreConexion) {
    Connection conexion(nombreConexion);
    try {
        conexion.setTarget(ruta, usuario, clave);
        conexion.connect();
    } catch (const std::exception& error) {
        base.error = compania.error = usuarios::textoDeError(error);
        return;
    }
    leerPermisos(conexion, base);
    try {
        usuarios::leerCodigosCompania(conexion, compania);
    } catch (const std::exception& error) {
        compania.error = usuarios::textoDeError(error);
        compania.usuarios.clear();
        compania.conDerechos.clear();
    }
}

void leerCuentas(Connection& general, DatosRevision& datos) {
    try {
        DataSet cuentas(QStringLiteral("CCuentas"), &general);
        cuentas.setCommandText(QStringLiteral(
            "select trim(sec$user_name) as cuenta, iif(sec$active is false, 'N', 'S') as activa, "
            "iif(sec$admin, 'S', 'N') as administrador from sec$users"));
        cuentas.open();
        for (int r = 0; r < cuentas.rowCount(); ++r)
            datos.cuentas.append({cuentas.textAt(r, 0).trimmed(),
                                  cuentas.textAt(r, 1) == QLatin1String("S"),
                                  cuentas.textAt(r, 2) == QLatin1String("S")});
    } catch (const DbError&) {
        // The reconciliation's inventory says why the accounts were not read.
        datos.cuentas.clear();
    }
}

void leerCifrado(Connection& general, DatosRevision& datos) {
    try {
        datos.cifrada = conexionCifrada(general);
        datos.cifradaLeida = true;
    } catch (const DbError& error) {
        datos.sinCifrado = error.text();
    }
}

} // namespace

QString sentenciaPermisos() {
    QStringList tablas;
    for (const QString& t : tablasVigiladas())
        tablas << QLatin1Char('\'') + t + QLatin1Char('\'');
    const QString lista = tablas.join(QStringLiteral(", "));
    // User type 8 is an account (or PUBLIC), 13 a role; 'M' is a role's
    // member. Every column is named: a data set keeps one field per name.
    return QStringLiteral(
               "select 'E' as clase, trim(p.rdb$user) as titular, p.rdb$user_type as tipo,\n"
               "       trim(p.rdb$relation_name) as objeto, p.rdb$privilege as privilegio,\n"
               "       trim(p.rdb$field_name) as columna, 0 as cuantos\n"
               "  from rdb$user_privileges p\n"
               " where p.rdb$relation_name in (%1) and p.rdb$object_type = 0\n"
               "   and p.rdb$privilege in ('I', 'U', 'D') and p.rdb$user_type in (8, 13)\n"
               "union all\n"
               "select 'M', trim(p.rdb$user), p.rdb$user_type, trim(p.rdb$relation_name),\n"
               "       null, null, 0\n"
               "  from rdb$user_privileges p where p.rdb$privilege = 'M'\n"
               "union all\n"
               "select 'C', trim(p.rdb$user), 8, null, null, null, count(*)\n"
               "  from rdb$user_privileges p\n"
               " where p.rdb$user_type = 8 and p.rdb$user <> 'PUBLIC'\n"
               " group by p.rdb$user\n"
               "union all\n"
               "select 'O', trim(r.rdb$owner_name), 8, trim(r.rdb$relation_name), null, null, 0\n"
               "  from rdb$relations r where r.rdb$relation_name in (%1)")
        .arg(lista);
}

Prueba probarClave(const QString& base, const QString& cuenta, const QString& clave) {
    const auto intento = platform::fbclient::tryAttach(base, cuenta, clave, kTodosLosMetodos);
    if (intento.attached)
        return {Intento::Entra, {}};
    if (intento.has(kUsuarioOClave))
        return {Intento::NoEntra, {}};
    return sinRespuesta(intento);
}

Prueba probarClaveSysdba(const QString& base) {
    return probarClave(base, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
}

Prueba probarLegacy(const QString& base, bool cifrada, const QString& usuario,
                    const QString& clave) {
    static const QString soloLegacy = QStringLiteral("AuthClient = Legacy_Auth");
    QString cualquiera = claveCualquiera();
    const auto intento =
        platform::fbclient::tryAttach(base, cuentaInexistente(), cualquiera, soloLegacy);
    platform::wipe(cualquiera);
    if (intento.attached || intento.has(kUsuarioOClave))
        return {Intento::Entra, {}};
    if (!intento.has(kSinMetodo))
        return sinRespuesta(intento);
    if (cifrada)
        return {Intento::NoEntra, {}};
    const auto propia = platform::fbclient::tryAttach(base, usuario, clave, soloLegacy);
    if (propia.attached)
        return {Intento::Entra, {}};
    if (!propia.has(kSinMetodo))
        return sinRespuesta(propia);
    return {Intento::NoSeSabe,
            QStringLiteral("La conexión de la consola no va cifrada, y así el servidor contesta "
                           "lo mismo tenga o no la autenticación antigua; %1 no entró con ella "
                           "(puede que su cuenta no tenga clave antigua). Mire AuthServer en "
                           "firebird.conf del servidor.")
                .arg(usuario.toUpper())};
}

DatosRevision leerRevision(Sesion& sesion, int hilos,
                           const std::function<void(const QString&)>& estado) {
    DatosRevision datos;
    estado(QStringLiteral("Probando el servidor..."));
    // The client library's loader belongs to this thread, not to a worker's.
    platform::fbclient::load();
    const QString general = sesion.rutaGeneral();
    {
        // Both trials run beside the rest, joined at the end of the block.
        Prueba sysdba;
        std::thread pruebas([&sysdba, general] { sysdba = probarClaveSysdba(general); });
        auto esperarPruebas = qScopeGuard([&] {
            pruebas.join();
            datos.claveSysdba = sysdba;
        });
        // The general database lists the companies; without it none are
        // read, and the reconciliation is not made.
        try {
            datos.inventario = usuarios::leerInventarioGeneral(sesion, estado);
        } catch (const DbError& error) {
            datos.sinGeneral = usuarios::textoDeError(error);
            datos.inventario = {};
        }
        datos.bases.append({QStringLiteral("general"), {}, {}, {}, {}, {}});
        QStringList rutas;
        for (const usuarios::CompaniaLeida& c : datos.inventario.companias) {
            datos.bases.append({c.codigo, {}, {}, {}, {}, {}});
            rutas << sesion.rutaCompania(c.codigo);
        }
        const QString usuario = sesion.usuario_actual;
        QString clave = sesion.clave();
        auto borrarClave = qScopeGuard([&clave] { platform::wipe(clave); });
        // Neither list is touched (nor detached) while the workers run.
        BaseRevisada* bases = datos.bases.data();
        usuarios::CompaniaLeida* companias = datos.inventario.companias.data();
        const int total = int(rutas.size());
        // Each company on one attachment of its own, `hilos` at a time,
        // while the general database is read here on the session's
        // connection.
        EnHilos lectura(total, hilos, [&](int i, int hilo) {
            leerCompania(bases[i + 1], companias[i], rutas[i], usuario, clave,
                         QStringLiteral("Revision%1-%2").arg(hilo).arg(i));
        });
        estado(QStringLiteral("Leyendo los permisos de las bases..."));
        leerPermisos(sesion.orvilex, bases[0]);
        leerCifrado(sesion.orvilex, datos);
        datos.legacy = probarLegacy(general, datos.cifradaLeida && datos.cifrada, usuario, clave);
        leerCuentas(sesion.orvilex, datos);
        lectura.esperar([&](int leidas) {
            estado(QStringLiteral("Leyendo las compañías: %1 de %2...").arg(leidas).arg(total));
        });
    }
    datos.cuentasLeidas = datos.inventario.cuentasLeidas;
    if (!datos.cuentasLeidas)
        datos.cuentas.clear();
    return datos;
}

} // namespace seguridad
