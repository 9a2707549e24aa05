#include "users/seguridad/bitacoras.h"

#include "common/tablaspropias.h"
#include "platform/data/connection.h"
#include "platform/data/dberror.h"
#include "platform/ui/dialogs.h"
#include "session/sesion.h"

#include <algorithm>
#include <memory>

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

QList<BitacoraDe> leerBitacoras(Sesion& sesion, const QStringList& companias, const QDate& desde,
                                const std::function<void(const QString&)>& avance) {
    QList<BitacoraDe> bitacoras;
    const auto leerUna = [&](const QString& compania, Connection& conexion) {
        BitacoraDe b{compania, {}, {}};
        try {
            b.lectura = bitacora::leer(conexion, desde);
        } catch (const DbError& error) {
            b.error = error.text();
        }
        bitacoras.append(b);
    };
    if (avance)
        avance(nombreBase({}));
    leerUna({}, sesion.orvilex);
    for (const QString& cia : companias) {
        if (avance)
            avance(nombreBase(cia));
        try {
            const std::unique_ptr<Connection> conexion = sesion.conexionCompania(cia);
            leerUna(cia, *conexion);
        } catch (const DbError& error) {
            bitacoras.append({cia, error.text(), {}});
        }
    }
    return bitacoras;
}

QString textoCadenas(const QList<BitacoraDe>& bitacoras) {
    QStringList rotas;
    QStringList sinLeer;
    int integras = 0;
    for (const BitacoraDe& b : bitacoras) {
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
    if (rotas.isEmpty())
        lineas
            << (integras == 0
                    ? QStringLiteral("Ninguna base de datos guarda bitácora todavía.")
                    : QStringLiteral("Cadena íntegra en las %1 bitácoras leídas.").arg(integras));
    if (!sinLeer.isEmpty())
        lineas << QStringLiteral("No se pudieron leer: ") + sinLeer.join(QStringLiteral("; ")) +
                      QLatin1Char('.');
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
