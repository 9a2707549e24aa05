#include "users/seguridad/comparacion.h"

#include "common/cadena.h"
#include "platform/data/connection.h"
#include "platform/data/dberror.h"
#include "session/sesion.h"
#include "users/catalogo.h"
#include "users/registro.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <memory>

using platform::Connection;

namespace seguridad {

namespace {

const QString kS = QStringLiteral("S");
const QString kN = QStringLiteral("N");

QString sn(bool si) {
    return si ? kS : kN;
}

// The keys of what a difference is about and a log row changes.
QString clave(const QStringList& partes) {
    return partes.join(QChar(0x1f));
}
QString claveUsuario(const QString& codigo) {
    return clave({QStringLiteral("U"), codigo});
}
QString claveNombre(const QString& codigo) {
    return clave({QStringLiteral("N"), codigo});
}
QString claveAdmin(const QString& codigo) {
    return clave({QStringLiteral("A"), codigo});
}
QString claveAcceso(const QString& cia, const QString& codigo) {
    return clave({QStringLiteral("G"), cia, codigo});
}
QString claveFila(const QString& cia, const QString& codigo) {
    return clave({QStringLiteral("F"), cia, codigo});
}
QString claveSucursal(const QString& cia, const QString& codigo) {
    return clave({QStringLiteral("B"), cia, codigo});
}
QString claveDerecho(const QString& cia, const QString& codigo, int opcion) {
    return clave({QStringLiteral("D"), cia, codigo, QString::number(opcion)});
}
QString claveCuenta(const QString& cuenta) {
    return clave({QStringLiteral("K"), cuenta});
}

Diferencia diferencia(const QString& compania, const QString& usuario, const QString& que,
                      const QString& detalle, const QString& antes, const QString& ahora,
                      const QString& k, const QString& valor) {
    return {compania, usuario, que, detalle, antes, ahora, k, valor, kSinRegistro, true};
}

// A row that tells something not compared, with why.
Diferencia aviso(const QString& compania, const QString& que, const QString& texto) {
    return {compania, {}, que, texto, {}, {}, {}, {}, texto, false};
}

QString existe(bool si) {
    return si ? QStringLiteral("existe") : QStringLiteral("no existe");
}

void usuariosGenerales(const Accesos& antes, const Accesos& ahora, QList<Diferencia>& lista) {
    QMap<QString, const Usuario*> a, b;
    for (const Usuario& u : antes.usuarios)
        a.insert(u.codigo, &u);
    for (const Usuario& u : ahora.usuarios)
        b.insert(u.codigo, &u);
    QStringList codigos = a.keys() + b.keys();
    codigos.sort();
    codigos.removeDuplicates();
    for (const QString& c : codigos) {
        const Usuario* x = a.value(c);
        const Usuario* y = b.value(c);
        if (!x || !y) {
            lista << diferencia({}, c, QStringLiteral("Usuario"), (x ? x : y)->nombre,
                                existe(x != nullptr), existe(y != nullptr), claveUsuario(c),
                                sn(y != nullptr));
            if (y && y->administrador)
                lista << diferencia({}, c, registro::kAdministrador, y->nombre, {}, kS,
                                    claveAdmin(c), kS);
            continue;
        }
        if (x->nombre != y->nombre)
            lista << diferencia({}, c, registro::kNombre, {}, x->nombre, y->nombre, claveNombre(c),
                                y->nombre);
        if (x->administrador != y->administrador)
            lista << diferencia({}, c, registro::kAdministrador, y->nombre, sn(x->administrador),
                                sn(y->administrador), claveAdmin(c), sn(y->administrador));
    }
}

QSet<QPair<QString, QString>> concesiones(const Accesos& estado, const QString& alcance) {
    QSet<QPair<QString, QString>> pares;
    for (auto it = estado.concedidas.cbegin(); it != estado.concedidas.cend(); ++it)
        for (const QString& cia : it.value())
            if (enAlcance(alcance, cia))
                pares.insert({cia, it.key()});
    return pares;
}

void concedidas(const Accesos& antes, const Accesos& ahora, const QString& alcance,
                QList<Diferencia>& lista) {
    const QSet<QPair<QString, QString>> a = concesiones(antes, alcance);
    const QSet<QPair<QString, QString>> b = concesiones(ahora, alcance);
    QList<QPair<QString, QString>> cambiadas((a - b).cbegin(), (a - b).cend());
    cambiadas += QList<QPair<QString, QString>>((b - a).cbegin(), (b - a).cend());
    std::sort(cambiadas.begin(), cambiadas.end());
    for (const auto& [cia, codigo] : cambiadas) {
        const bool tiene = b.contains({cia, codigo});
        lista << diferencia(cia, codigo, registro::kAcceso, {}, registro::textoAcceso(!tiene),
                            registro::textoAcceso(tiene), claveAcceso(cia, codigo), sn(tiene));
    }
}

// What gives an account power, changed since the sign-off (the console
// never changes it: the server's tools did). An account signed before these
// were kept is not compared.
void poderes(const QHash<QString, QString>& antes, const QHash<QString, QString>& ahora,
             const QSet<QString>& ambas, QList<Diferencia>& lista) {
    static const QString que[] = {QStringLiteral("administrador del servidor (RDB$ADMIN)"),
                                  QStringLiteral("cuenta activa"),
                                  QStringLiteral("gestor de usuarios")};
    QStringList orden(ambas.cbegin(), ambas.cend());
    orden.sort();
    for (const QString& c : orden) {
        if (!antes.contains(c) || !ahora.contains(c))
            continue;
        const QStringList x = antes.value(c).split(QLatin1Char('\t'));
        const QStringList y = ahora.value(c).split(QLatin1Char('\t'));
        for (int i = 0; i < 3; ++i)
            if (x.value(i) != y.value(i))
                lista << diferencia({}, c, registro::kCuenta, que[i], x.value(i), y.value(i),
                                    clave({QStringLiteral("P"), c, QString::number(i)}),
                                    y.value(i));
    }
}

void cuentas(const Accesos& antes, const Accesos& ahora, QList<Diferencia>& lista) {
    if (!antes.cuentas.leidas || !ahora.cuentas.leidas) {
        lista << aviso({}, registro::kCuenta,
                       QStringLiteral("No se compararon las cuentas del servidor: ") +
                           (antes.cuentas.leidas ? ahora.cuentas.motivo : antes.cuentas.motivo));
        return;
    }
    const QSet<QString>& a = antes.cuentas.nombres;
    const QSet<QString>& b = ahora.cuentas.nombres;
    QStringList cambiadas = QStringList((a - b).cbegin(), (a - b).cend()) +
                            QStringList((b - a).cbegin(), (b - a).cend());
    cambiadas.sort();
    for (const QString& c : cambiadas)
        lista << diferencia({}, c, registro::kCuenta, {}, existe(a.contains(c)),
                            existe(b.contains(c)), claveCuenta(c), sn(b.contains(c)));
    poderes(antes.cuentas.poderes, ahora.cuentas.poderes, a & b, lista);
}

QString textoOpcion(int opcion) {
    const catalogo::Opcion& o = catalogo::opciones()[opcion];
    return QStringLiteral("%1 %2: %3").arg(o.modulo).arg(o.numero).arg(catalogo::descripcion(o));
}

QString concedido(bool si) {
    return si ? QStringLiteral("concedido") : QStringLiteral("no concedido");
}

QString conUsuario(bool si) {
    return si ? QStringLiteral("con usuario") : QStringLiteral("sin usuario");
}

void enUnaCompania(const QString& cia, const CompaniaAccesos* a, const CompaniaAccesos* b,
                   bool derechos, QList<Diferencia>& lista) {
    for (const CompaniaAccesos* c : {a, b})
        if (c && !c->leida()) {
            lista << aviso(cia, QStringLiteral("Compañía"),
                           QStringLiteral("No se comparó la compañía %1: su base de datos no se "
                                          "pudo leer %2 (%3).")
                               .arg(cia,
                                    c == a ? QStringLiteral("al firmar") : QStringLiteral("ahora"),
                                    c->error));
            return;
        }
    QMap<QString, const EnCompania*> x, y;
    if (a)
        for (const EnCompania& en : a->usuarios)
            x.insert(en.codigo, &en);
    if (b)
        for (const EnCompania& en : b->usuarios)
            y.insert(en.codigo, &en);
    QStringList codigos = x.keys() + y.keys();
    codigos.sort();
    codigos.removeDuplicates();
    static const EnCompania nadie;
    const qsizetype opciones = catalogo::opciones().size();
    for (const QString& codigo : codigos) {
        const EnCompania& p = x.contains(codigo) ? *x[codigo] : nadie;
        const EnCompania& q = y.contains(codigo) ? *y[codigo] : nadie;
        if (p.fila != q.fila)
            lista << diferencia(cia, codigo, registro::kFilaCompania, {}, conUsuario(p.fila),
                                conUsuario(q.fila), claveFila(cia, codigo), sn(q.fila));
        else if (p.fila && p.sucursal != q.sucursal)
            lista << diferencia(cia, codigo, QStringLiteral("Sucursal"), {},
                                QString::number(p.sucursal), QString::number(q.sucursal),
                                claveSucursal(cia, codigo), QString::number(q.sucursal));
        if (!derechos)
            continue;
        const Opciones cambiadas = p.derechos ^ q.derechos;
        if (cambiadas.none())
            continue;
        for (qsizetype o = 0; o < opciones; ++o)
            if (cambiadas.test(size_t(o))) {
                const bool tiene = q.derechos.test(size_t(o));
                lista << diferencia(cia, codigo, QStringLiteral("Derecho"), textoOpcion(int(o)),
                                    concedido(!tiene), concedido(tiene),
                                    claveDerecho(cia, codigo, int(o)), sn(tiene));
            }
    }
}

} // namespace

QList<Diferencia> diferencias(const Accesos& antes, const Accesos& ahora, const QString& alcance,
                              bool derechos) {
    QList<Diferencia> lista;
    usuariosGenerales(antes, ahora, lista);
    concedidas(antes, ahora, alcance, lista);
    cuentas(antes, ahora, lista);
    QMap<QString, QPair<const CompaniaAccesos*, const CompaniaAccesos*>> companias;
    for (const CompaniaAccesos& c : antes.companias)
        if (enAlcance(alcance, c.codigo))
            companias[c.codigo].first = &c;
    for (const CompaniaAccesos& c : ahora.companias)
        if (enAlcance(alcance, c.codigo))
            companias[c.codigo].second = &c;
    for (auto it = companias.cbegin(); it != companias.cend(); ++it)
        enUnaCompania(it.key(), it.value().first, it.value().second, derechos, lista);
    return lista;
}

// ---------------------------------------------------------------- the log's rows

namespace {

using Efecto = QPair<QString, QString>; // a key and the value a row leaves it

// What a log row of the general database (compania empty) or of a company
// changes, as the keys of the differences.
QList<Efecto> efectos(const QString& compania, const bitacora::Fila& f) {
    const QString& u = f.afectado;
    if (compania.isEmpty()) {
        if (f.tipo == registro::kUsuarioNuevo)
            return {{claveUsuario(u), kS}, {claveNombre(u), f.despues}};
        if (f.tipo == registro::kUsuarioBorrado)
            return {{claveUsuario(u), kN}};
        if (f.tipo == registro::kCodigo)
            return {{claveUsuario(f.antes), kN}, {claveUsuario(f.despues), kS}};
        if (f.tipo == registro::kNombre)
            return {{claveNombre(u), f.despues}};
        if (f.tipo == registro::kAdministrador)
            return {{claveAdmin(u), sn(f.despues == kS)}};
        if (f.tipo == registro::kAcceso)
            return {{claveAcceso(f.compania, u), sn(f.despues == registro::textoAcceso(true))}};
        if (f.tipo == registro::kCuenta && f.despues == QLatin1String("hecho")) {
            if (f.objeto == QLatin1String("crear"))
                return {{claveCuenta(u), kS}};
            if (f.objeto == QLatin1String("borrar"))
                return {{claveCuenta(u), kN}};
        }
        return {};
    }
    if (f.tipo == registro::kFilaCompania) {
        QList<Efecto> lista{{claveFila(compania, u), sn(!f.despues.isEmpty())}};
        static const QRegularExpression sucursal(QStringLiteral("sucursal (\\d+)"));
        if (const auto m = sucursal.match(f.despues); m.hasMatch())
            lista.append({claveSucursal(compania, u), m.captured(1)});
        return lista;
    }
    if (f.tipo == registro::kPerfil && f.objeto == QLatin1String("SUCU_ID"))
        return {{claveSucursal(compania, u), f.despues}};
    if (f.tipo == registro::kDerechos) {
        QList<Efecto> lista;
        const registro::CambioDerechos cambio = registro::cambioDeTexto(f.despues);
        for (const auto& [lado, valor] :
             {QPair<const QList<registro::Clave>*, QString>{&cambio.concede, kS},
              QPair<const QList<registro::Clave>*, QString>{&cambio.retira, kN}})
            for (const registro::Clave& c : *lado)
                for (int o : opcionesDe(c.first, c.second))
                    lista.append({claveDerecho(compania, u, o), valor});
        return lista;
    }
    return {};
}

QString textoFila(const QString& compania, const bitacora::Fila& f) {
    return QStringLiteral("%1 %2 en %3: %4 %5 (fila %6 de la bitácora de %7)")
        .arg(f.fecha.left(19), f.usuario, f.estacion, f.tipo, f.objeto)
        .arg(f.id)
        .arg(compania.isEmpty() ? QStringLiteral("la BD general")
                                : QStringLiteral("la compañía ") + compania);
}

} // namespace

void explicar(QList<Diferencia>& lista, const QList<LogDe>& logs) {
    struct Ultima {
        QString valor;
        const bitacora::Fila* fila;
        QString compania;
        bool rota;
    };
    QHash<QString, Ultima> ultimas;
    for (const LogDe& log : logs)
        for (const bitacora::Fila& f : log.filas)
            for (const Efecto& e : efectos(log.compania, f))
                ultimas.insert(e.first, {e.second, &f, log.compania, log.rotas.contains(f.id)});
    for (Diferencia& d : lista) {
        if (d.clave.isEmpty())
            continue;
        const auto u = ultimas.constFind(d.clave);
        if (u == ultimas.constEnd()) {
            d.sinRegistro = true;
            d.explicacion = kSinRegistro;
        } else if (u->rota) {
            d.sinRegistro = true;
            d.explicacion = kSinRegistro +
                            QStringLiteral("; la fila de la bitácora que lo explicaría está rota "
                                           "(se tocó fuera de la consola): ") +
                            textoFila(u->compania, *u->fila);
        } else if (u->valor == d.valor) {
            d.sinRegistro = false;
            d.explicacion = textoFila(u->compania, *u->fila);
        } else {
            d.sinRegistro = true;
            d.explicacion = kSinRegistro +
                            QStringLiteral("; la última fila de la bitácora que lo "
                                           "toca dejó otro valor: ") +
                            textoFila(u->compania, *u->fila);
        }
    }
}

// ---------------------------------------------------------------- the whole comparison

namespace {

QString nombreBase(const QString& compania) {
    return compania.isEmpty() ? QStringLiteral("BD general")
                              : QStringLiteral("compañía ") + compania;
}

// The log of one database since the signed head: its rows after it, the
// breaks of its chain among them, and the signed head's row if it changed.
void logDesde(Connection& conexion, const QString& compania, const bitacora::Cabeza& firmada,
              QList<LogDe>& logs, QList<Diferencia>& avisos) {
    const QString base = nombreBase(compania);
    const auto roto = [&](const QString& texto) {
        Diferencia d = aviso(compania, QStringLiteral("Bitácora"), texto);
        d.sinRegistro = true;
        avisos << d;
    };
    const qint64 desde = firmada.hay ? firmada.id : 0;
    // The whole chain: a break from before the sign-off stays in sight.
    const bitacora::Lectura lectura = bitacora::leer(conexion);
    if (!lectura.cabeza.hay) {
        if (firmada.hay)
            roto(QStringLiteral("La bitácora de la %1 ya no existe: sus tablas se borraron fuera "
                                "de la consola.")
                     .arg(base));
        return;
    }
    if (desde > 0) {
        const bitacora::Fila* fila = nullptr;
        for (const bitacora::Fila& f : lectura.filas)
            if (f.id == desde)
                fila = &f;
        if (!fila || fila->hash != firmada.hash)
            roto(QStringLiteral("La bitácora de la %1 se reescribió desde la revisión: su fila "
                                "%2, la última al firmar, %3.")
                     .arg(base)
                     .arg(desde)
                     .arg(fila ? QStringLiteral("ya no es la que se firmó")
                               : QStringLiteral("ya no existe")));
    }
    LogDe log{compania, {}, {}};
    for (const bitacora::Rotura& r : lectura.roturas) {
        roto(QStringLiteral("Cadena de la bitácora de la %1 rota: %2.").arg(base, r.motivo));
        log.rotas.insert(r.id);
    }
    for (const bitacora::Fila& f : lectura.filas)
        if (f.id > desde)
            log.filas.append(f);
    logs.append(log);
}

} // namespace

QList<Diferencia> cambiosDesde(Sesion& sesion, const Firmada& firmada, const Accesos& ahora) {
    const QString& alcance = firmada.revision.alcance;
    const bool mismoCatalogo = firmada.catalogo == huellaCatalogo();
    QList<Diferencia> avisos;
    if (!mismoCatalogo)
        avisos << aviso({}, QStringLiteral("Catálogo"),
                        QStringLiteral("El catálogo de opciones cambió desde la revisión: los "
                                       "derechos no se comparan."));
    QList<Diferencia> lista = diferencias(firmada.estado, ahora, alcance, mismoCatalogo);
    // Every log in scope is read whole, so a break stays in sight.
    QList<LogDe> logs;
    logDesde(sesion.orvilex, {}, firmada.estado.cabeza, logs, avisos);
    for (const CompaniaAccesos& c : ahora.companias) {
        if (!enAlcance(alcance, c.codigo) || !c.leida())
            continue;
        bitacora::Cabeza antes;
        for (const CompaniaAccesos& f : firmada.estado.companias)
            if (f.codigo == c.codigo)
                antes = f.cabeza;
        try {
            const std::unique_ptr<Connection> conexion = sesion.conexionCompania(c.codigo);
            logDesde(*conexion, c.codigo, antes, logs, avisos);
        } catch (const platform::DbError& error) {
            avisos << aviso(c.codigo, QStringLiteral("Bitácora"),
                            QStringLiteral("No se pudo leer la bitácora de la compañía %1: %2")
                                .arg(c.codigo, error.text()));
        }
    }
    explicar(lista, logs);
    return avisos + lista;
}

} // namespace seguridad
