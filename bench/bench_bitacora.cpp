// The change log and the access review on the loopback test server:
// - a rights save of the whole tree (727 options, two sets of rights in
//   turn, so that every save grants and revokes) with its row of the log,
//   beside the same save where the company keeps no log; target at most
//   5 ms more;
// - the viewer reading 100,000 rows of a log (its chain checked) into its
//   grid, in one database and spread over 50 companies' logs; target
//   <= 1 s;
// - the review's comparison of 50 companies × 500 users, the signed state
//   read back from its stored text, one right in a hundred changed since;
//   target <= 5 s.
// With BENCH_REDUCIDO set: 20,000 rows and 10 companies.
#include "common/bitacora.h"
#include "common/cadena.h"
#include "common/tablaspropias.h"
#include "juego.h"
#include "medicion.h"
#include "platform/data/connection.h"
#include "platform/data/transaction.h"
#include "session/sesion.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "tabla.h"
#include "users/catalogo.h"
#include "users/operaciones.h"
#include "users/seguridad/comparacion.h"
#include "users/seguridad/paginabitacora.h"
#include "users/seguridad/revision.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using namespace seguridad;

namespace {

constexpr int kVeces = 21;
constexpr int kUsuarios = 500;

void grabar(platform::Connection& conexion) {
    QList<usuarios::Derecho> unos, otros;
    int n = 0;
    for (const catalogo::Opcion& o : catalogo::opciones()) {
        unos.append({o.modulo, o.numero, ++n % 3 == 0});
        otros.append({o.modulo, o.numero, n % 3 == 0 || n % 7 == 0});
    }
    const bitacora::Autor autor{QStringLiteral("SYSDBA"), QStringLiteral("bench"),
                                QStringLiteral("001")};
    const auto medir = [&] {
        int vez = 0;
        usuarios::grabarDerechos(conexion, autor, QStringLiteral("CAJERO"), unos);
        return medicion::medianaMs(kVeces, [&] {
            usuarios::grabarDerechos(conexion, autor, QStringLiteral("CAJERO"),
                                     ++vez % 2 ? otros : unos);
        });
    };
    const double sinBitacora = medir();
    const comun::TablasPropias propias(QStringLiteral("compania"));
    propias.crear(conexion, propias.faltan(conexion));
    const double conBitacora = medir();
    tabla::fila(QStringLiteral("bitácora: grabar derechos (F2)"), QStringLiteral("727 opciones"),
                conBitacora, QStringLiteral("ms"), QStringLiteral("sin bitácora"), sinBitacora,
                QStringLiteral("<= sin bitácora + 5 ms"));
}

// `filas` rows chained as the console writes them, in one transaction.
void llenarBitacora(platform::Connection& conexion, int filas) {
    platform::inTransaction(conexion, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into mant_bitacora (bita_id, fecha, usuario, estacion, "
                                 "compania, tipo, afectado, objeto, antes, despues, "
                                 "hash_anterior, hash) values (?, cast(? as timestamp), ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?)"));
        bitacora::Fila f;
        for (int i = 1; i <= filas; ++i) {
            f.hashAnterior = f.hash;
            f.id = i;
            f.fecha = QStringLiteral("2026-03-%1 10:%2:%3.0000")
                          .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                          .arg(i % 60, 2, 10, QLatin1Char('0'))
                          .arg(i / 60 % 60, 2, 10, QLatin1Char('0'));
            f.usuario = QStringLiteral("SYSDBA");
            f.estacion = QStringLiteral("puesto-%1").arg(i % 7);
            f.compania = QStringLiteral("001");
            f.tipo = QStringLiteral("Derechos");
            f.afectado = QStringLiteral("U%1").arg(i % kUsuarios, 4, 10, QLatin1Char('0'));
            f.objeto = QStringLiteral("grabados");
            f.antes = QStringLiteral("%1 concedidas").arg(i % 90);
            f.despues =
                QStringLiteral("%1 concedidas; concede CAJA 1-3 · BANCOS 7").arg(i % 90 + 4);
            f.hash = bitacora::huella(f);
            const QVariantList valores{f.id,       f.fecha,   f.usuario,      f.estacion,
                                       f.compania, f.tipo,    f.afectado,     f.objeto,
                                       f.antes,    f.despues, f.hashAnterior, f.hash};
            for (int v = 0; v < valores.size(); ++v)
                q.bindValue(v, valores[v]);
            if (!q.exec())
                qFatal("insert into the log failed");
        }
        q.exec(QStringLiteral("update or insert into mant_bitacora_cabeza (unica, ultimo_id, "
                              "hash) values (1, %1, '%2') matching (unica)")
                   .arg(filas)
                   .arg(f.hash));
    });
}

void visor(Sesion& sesion, int filas) {
    const comun::TablasPropias propias(QStringLiteral("general"));
    propias.crear(sesion.orvilex, propias.faltan(sesion.orvilex));
    llenarBitacora(sesion.orvilex, filas);
    PaginaBitacora pagina(sesion, nullptr);
    pagina.resize(1180, 600);
    pagina.show();
    pagina.Desde->setDate(QDate(2026, 1, 1));
    pagina.Hasta->setDate(QDate(2026, 12, 31));
    const double ms = medicion::medianaMs(5, [&] { pagina.SBConsultarClick(); });
    if (pagina.lista.datos->rowCount() != filas || !pagina.LCadena->text().contains("íntegra"))
        qFatal("the viewer did not read the whole log");
    tabla::fila(QStringLiteral("bitácora: visor (F2, cadena comprobada)"),
                QStringLiteral("%1 filas").arg(filas), ms, QStringLiteral("ms"), {}, 0,
                QStringLiteral("<= 1 s (100.000 filas)"));
}

// The same number of rows spread over the logs of `companias` companies,
// as an installation keeps them (each company's changes in its own
// database), on a set of their own.
void visorCompanias(int companias, int filas) {
    ServidorPrueba& servidor = ServidorPrueba::instancia();
    const QString ubicacion = servidor.crearDatos(true);
    {
        const auto conexion = servidor.conexionSysdba(
            ServidorPrueba::ruta(ubicacion, QStringLiteral("001/contabil.fdb")),
            QStringLiteral("BitacoraPlantilla"));
        const comun::TablasPropias propias(QStringLiteral("compania"));
        propias.crear(*conexion, propias.faltan(*conexion));
        llenarBitacora(*conexion, filas / companias);
    }
    juego::copiarCompania(ubicacion.section(QLatin1Char(':'), 1), companias);
    juego::isql(ServidorPrueba::ruta(ubicacion, QStringLiteral("general.fdb")),
                juego::filasCompania(companias));
    QTemporaryDir aplicacion;
    Sesion sesion;
    iniciarSesion(sesion, ubicacion, QStringLiteral("SYSDBA"), servidor.claveSysdba(),
                  QStringLiteral("001"), aplicacion.path());
    QStringList codigos;
    for (int c = 1; c <= companias; ++c)
        codigos << juego::compania(c);
    PaginaBitacora pagina(sesion, nullptr);
    pagina.ponerCompanias(codigos);
    pagina.resize(1180, 600);
    pagina.show();
    pagina.Desde->setDate(QDate(2026, 1, 1));
    pagina.Hasta->setDate(QDate(2026, 12, 31));
    const double ms = medicion::medianaMs(5, [&] { pagina.SBConsultarClick(); });
    if (pagina.lista.datos->rowCount() != filas / companias * companias ||
        !pagina.LCadena->text().contains("íntegra"))
        qFatal("the viewer did not read every company's log");
    tabla::fila(QStringLiteral("bitácora: visor, una bitácora por compañía"),
                QStringLiteral("%1 compañías × %2 filas").arg(companias).arg(filas / companias), ms,
                QStringLiteral("ms"), {}, 0, QStringLiteral("<= 1 s (100.000 filas)"));
}

Accesos estadoDe(int companias) {
    Accesos a;
    auto* azar = QRandomGenerator::global();
    const qsizetype opciones = catalogo::opciones().size();
    for (int u = 0; u < kUsuarios; ++u) {
        const QString codigo = QStringLiteral("U%1").arg(u, 4, 10, QLatin1Char('0'));
        a.porCodigo.insert(codigo, u);
        a.usuarios.append({codigo, QStringLiteral("Usuario %1").arg(u), u % 50 == 0});
    }
    a.cuentas.leidas = true;
    for (int c = 1; c <= companias; ++c) {
        CompaniaAccesos cia;
        cia.codigo = QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0'));
        for (int u = 0; u < kUsuarios; ++u) {
            EnCompania en;
            en.usuario = u;
            en.codigo = a.usuarios[u].codigo;
            en.concedida = en.fila = true;
            for (qsizetype o = 0; o < opciones; ++o)
                en.derechos.set(size_t(o), azar->bounded(10) == 0);
            cia.usuarios.append(en);
            a.concedidas[en.codigo].insert(cia.codigo);
        }
        a.companias.append(cia);
    }
    return a;
}

void revision(int companias) {
    const Accesos firmado = estadoDe(companias);
    Accesos ahora = firmado;
    auto* azar = QRandomGenerator::global();
    const qsizetype opciones = catalogo::opciones().size();
    int cambiados = 0;
    for (CompaniaAccesos& c : ahora.companias)
        for (EnCompania& en : c.usuarios)
            if (azar->bounded(100) == 0) {
                en.derechos.flip(size_t(azar->bounded(int(opciones))));
                ++cambiados;
            }
    const Instantanea guardada = instantanea(firmado, {});
    qsizetype diferenciasVistas = 0;
    const double ms = medicion::medianaMs(3, [&] {
        const Accesos leido = leerInstantanea(guardada.general, guardada.companias);
        QList<Diferencia> lista = diferencias(leido, ahora, {});
        explicar(lista, {});
        diferenciasVistas = lista.size();
    });
    if (diferenciasVistas != cambiados)
        qFatal("the comparison missed changes");
    tabla::fila(QStringLiteral("revisión: cambios desde la última"),
                QStringLiteral("%1 compañías × %2 usuarios").arg(companias).arg(kUsuarios), ms,
                QStringLiteral("ms"), {}, 0, QStringLiteral("<= 5 s"));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ServidorPrueba& servidor = ServidorPrueba::instancia();
    const QString ubicacion = servidor.crearDatos();
    QTemporaryDir aplicacion;
    Sesion sesion;
    iniciarSesion(sesion, ubicacion, QStringLiteral("SYSDBA"), servidor.claveSysdba(),
                  QStringLiteral("001"), aplicacion.path());
    grabar(sesion.ConMantenim);
    visor(sesion, int(tabla::tamano(100000, 20000)));
    visorCompanias(int(tabla::tamano(50, 10)), int(tabla::tamano(100000, 20000)));
    revision(int(tabla::tamano(50, 10)));
    return 0;
}
