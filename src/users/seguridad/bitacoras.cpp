#include "users/seguridad/bitacoras.h"

#include "common/tablaspropias.h"
#include "platform/data/connection.h"
#include "platform/data/dberror.h"
#include "platform/secret.h"
#include "platform/ui/dialogs.h"
#include "session/sesion.h"

#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

using platform::Connection;
using platform::DbError;

namespace seguridad {

namespace {

const QStringList kTablas{bitacora::kTabla, bitacora::kCabeza};

bool contiene(const QString& valor, const QString& parte) {
    return parte.isEmpty() || valor.contains(parte.trimmed(), Qt::CaseInsensitive);
}

// The log's tables of the general database, or of a company's.
QString tipoDe(const QString& compania) {
    return compania.isEmpty() ? QStringLiteral("general") : QStringLiteral("compania");
}

} // namespace

qint64 segundoDe(QStringView fecha) {
    qint64 segundo = 0;
    for (QChar c : fecha.left(19))
        if (c.isDigit())
            segundo = segundo * 10 + c.digitValue();
    return segundo;
}

bool FiltroBitacora::pasa(const bitacora::Fila& fila, qint64 segundo) const {
    const qint64 ymd = segundo / 1000000;
    const QDate dia(int(ymd / 10000), int(ymd / 100 % 100), int(ymd % 100));
    if ((desde.isValid() && dia < desde) || (hasta.isValid() && dia > hasta))
        return false;
    if (!compania.isEmpty() && fila.compania.trimmed() != compania)
        return false;
    if (!tipo.isEmpty() && fila.tipo != tipo)
        return false;
    return contiene(fila.usuario, quien) && contiene(fila.afectado, afectado);
}

QString nombreBase(const QString& compania) {
    return compania.isEmpty() ? QStringLiteral("la BD general")
                              : QStringLiteral("la compañía ") + compania;
}

namespace {

// Company logs read at once, each on an attachment of its own, besides the
// general database's on the session's: with many companies, attaching to
// one and the server's work on another overlap.
constexpr int kALaVez = 3;

void leerUna(BitacoraDe& b, Connection& conexion, const QDate& desde) {
    try {
        b.lectura = bitacora::leer(conexion, desde);
    } catch (const DbError& error) {
        b.error = error.text();
    }
}

} // namespace

QList<BitacoraDe> leerBitacoras(Sesion& sesion, const QStringList& companias, const QDate& desde,
                                const std::function<void(int, int)>& avance) {
    const int total = int(companias.size()) + 1;
    QList<BitacoraDe> bitacoras(total);
    // The workers reach their places through this pointer: the list is not
    // touched (nor detached) while they run.
    BitacoraDe* lugares = bitacoras.data();
    QStringList rutas;
    for (const QString& cia : companias)
        rutas << sesion.rutaCompania(cia);
    const QString usuario = sesion.usuario_actual;
    QString clave = sesion.clave();
    std::atomic<int> siguiente{0};
    std::atomic<int> leidas{0};
    const auto trabajar = [&] {
        static std::atomic<int> numero{0};
        for (int i = siguiente++; i < companias.size(); i = siguiente++) {
            BitacoraDe& b = lugares[i + 1];
            b.compania = companias[i];
            // Attached on the first statement, inside leerUna.
            Connection conexion(QStringLiteral("CBitacoraCompania%1").arg(++numero));
            conexion.setTarget(rutas[i], usuario, clave);
            leerUna(b, conexion, desde);
            ++leidas;
        }
    };
    std::vector<std::future<void>> hilos;
    // Whatever ends the read, the workers are waited for before the
    // password they use goes.
    const auto alTerminar = qScopeGuard([&] {
        for (std::future<void>& h : hilos)
            if (h.valid())
                h.wait();
        platform::wipe(clave);
    });
    for (int h = 0; h < std::min(kALaVez, total - 1); ++h)
        hilos.push_back(std::async(std::launch::async, trabajar));
    leerUna(lugares[0], sesion.orvilex, desde);
    ++leidas;
    for (std::future<void>& h : hilos) {
        while (h.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            if (avance)
                avance(leidas, total);
        h.get();
    }
    return bitacoras;
}

QString textoCadenas(const QList<BitacoraDe>& bitacoras, const QString& usuario) {
    QStringList rotas;
    QStringList sinLeer;
    QStringList sinPermiso;
    int integras = 0;
    for (const BitacoraDe& b : bitacoras) {
        if (comun::sinPermiso(b.error)) {
            sinPermiso << nombreBase(b.compania);
            continue;
        }
        if (!b.error.isEmpty()) {
            sinLeer << QStringLiteral("%1 (%2)").arg(nombreBase(b.compania), b.error);
            continue;
        }
        if (!b.lectura.cabeza.hay)
            continue;
        // A few breaks of a database are told in full; the rest are marked
        // in the list, so that a log broken everywhere stays readable.
        constexpr qsizetype kALaVista = 3;
        const QList<bitacora::Rotura>& roturas = b.lectura.roturas;
        for (qsizetype i = 0; i < std::min(roturas.size(), kALaVista); ++i)
            rotas << QStringLiteral("Cadena rota en %1 en la fila %2: %3.")
                         .arg(nombreBase(b.compania))
                         .arg(roturas[i].id)
                         .arg(roturas[i].motivo);
        if (roturas.size() > kALaVista)
            rotas << QStringLiteral("Cadena rota en %1 en %2 puntos más, marcados «rota aquí» en "
                                    "la lista.")
                         .arg(nombreBase(b.compania))
                         .arg(roturas.size() - kALaVista);
        if (b.lectura.roturas.isEmpty())
            ++integras;
    }
    QStringList lineas = rotas;
    const bool todasLeidas = sinLeer.isEmpty() && sinPermiso.isEmpty();
    if (rotas.isEmpty() && integras > 0)
        lineas << QStringLiteral("Cadena íntegra en las %1 bitácoras leídas.").arg(integras);
    else if (rotas.isEmpty() && todasLeidas)
        lineas << QStringLiteral("Ninguna base de datos guarda bitácora todavía.");
    if (!sinLeer.isEmpty())
        lineas << QStringLiteral("No se pudieron leer: ") + sinLeer.join(QStringLiteral("; ")) +
                      QLatin1Char('.');
    if (!sinPermiso.isEmpty())
        lineas << comun::textoSinLectura(usuario, QStringLiteral("la bitácora de cambios"),
                                         {bitacora::kTabla, bitacora::kCabeza}, sinPermiso);
    return lineas.join(QLatin1Char('\n'));
}

QStringList sinBitacora(Sesion& sesion, const QStringList& companias) {
    QStringList bases;
    const auto falta = [](const QString& compania, Connection& conexion) {
        const QStringList faltan = comun::TablasPropias(tipoDe(compania)).faltan(conexion);
        return faltan.contains(bitacora::kTabla) || faltan.contains(bitacora::kCabeza);
    };
    if (falta({}, sesion.orvilex))
        bases << QString();
    for (const QString& cia : companias) {
        try {
            if (falta(cia, *sesion.conexionCompania(cia)))
                bases << cia;
        } catch (const DbError&) {
            // A database that cannot be opened is told when the log is read.
        }
    }
    return bases;
}

bool activarBitacora(QWidget* ventana, Sesion& sesion, const QStringList& bases,
                     QStringList& fallos) {
    QStringList nombres;
    for (const QString& b : bases)
        nombres << nombreBase(b);
    const QString pregunta =
        QStringLiteral("La consola guarda la bitácora de cambios en tablas propias (%1) que aún "
                       "no existen en %2. ¿Crearlas ahora? No se modifica ninguna tabla de la "
                       "suite y no se da permiso a nadie más sobre ellas.")
            .arg(kTablas.join(QStringLiteral(", ")), nombres.join(QStringLiteral(", ")));
    if (!platform::Dialogs::instance().confirm(ventana, pregunta))
        return false;
    for (const QString& b : bases) {
        try {
            const comun::TablasPropias propias(tipoDe(b));
            if (b.isEmpty()) {
                propias.crear(sesion.orvilex, kTablas);
            } else {
                const std::unique_ptr<Connection> conexion = sesion.conexionCompania(b);
                propias.crear(*conexion, kTablas);
            }
        } catch (const DbError& error) {
            fallos << QStringLiteral("%1: %2").arg(nombreBase(b), error.text());
        }
    }
    return true;
}

} // namespace seguridad
