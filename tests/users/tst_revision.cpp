// The security review: its rules over data made by hand, its reading of
// the real test server, and servers of the tests' own set up weak (SYSDBA
// on the installations' default password, the legacy authentication, an
// account whose password is its code, PUBLIC writing the rights; or no
// wire encryption), each yielding exactly its findings, while a normal
// server yields none of them.
#include "apoyo.h"
#include "platform/data/fbclient.h"
#include "session/canal.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/servidorpropio.h"
#include "support/sesion/sesionprueba.h"
#include "support/testmain.h"
#include "users/cuentas.h"
#include "users/seguridad/hallazgos.h"
#include "users/seguridad/lecturarevision.h"
#include "users/seguridad/paginarevision.h"
#include "users/seguridad/pruebaclaves.h"
#include "users/seguridad/ventana.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace seguridad;

Q_DECLARE_METATYPE(ResultadoClaves)

namespace {

// "Alta|PUBLIC puede escribir en ACCESO_USUARIO|001" for each finding of
// the given severities, in the list's order.
QStringList claves(const QList<Hallazgo>& lista, QList<Severidad> severidades) {
    QStringList salida;
    for (const Hallazgo& h : lista)
        if (severidades.contains(h.severidad))
            salida
                << QStringLiteral("%1|%2|%3").arg(textoSeveridad(h.severidad), h.titulo, h.donde);
    return salida;
}

const QList<Severidad> kGraves{Severidad::Alta, Severidad::Media};

const Hallazgo* buscar(const QList<Hallazgo>& lista, const QString& titulo) {
    for (const Hallazgo& h : lista)
        if (h.titulo == titulo)
            return &h;
    return nullptr;
}

// The suite's schema lets PUBLIC write the guarded tables; a server set up
// with care does not.
void quitarPermisosPublicos(const std::function<void(const QString&, const QString&)>& sql) {
    sql("general.fdb", "revoke all on usuario from public; revoke all on compania_usuario from "
                       "public; commit;");
    for (const char* cia : {"001", "002", "003"})
        sql(QString(cia) + "/contabil.fdb",
            "revoke all on usuario from public; revoke all on acceso_usuario from public;"
            "revoke all on configuracion from public; commit;");
}

// The window on a session, read and turned to the review's page.
std::unique_ptr<Tfseguridad> ventanaEnRevision(Sesion& sesion) {
    auto w = std::make_unique<Tfseguridad>(sesion, nullptr);
    QSignalSpy leido(w.get(), &Tfseguridad::leido);
    w->show();
    if (!leido.wait(20000))
        return nullptr;
    w->Paginas->setCurrentWidget(w->revision);
    return w;
}

// A review and the password trial through the page's keys, as the
// administrator runs them, agreeing to the trial.
QList<Hallazgo> revisarConClaves(Tfseguridad& w) {
    QSignalSpy revisada(w.revision, &PaginaRevision::revisada);
    QTest::keyClick(&w, Qt::Key_F9);
    if (revisada.count() != 1)
        return {};
    FakeDialogs::actual().respuestas.enqueue(true);
    QTest::keyClick(&w, Qt::Key_F7);
    if (!revisada.wait(60000))
        return {};
    return w.revision->hallazgos();
}

} // namespace

// ---------------------------------------------------------------- rules

class TstRevisionReglas : public QObject {
    Q_OBJECT

    static DatosRevision datos() {
        DatosRevision d;
        d.claveSysdba.intento = Intento::NoEntra;
        d.legacy.intento = Intento::NoEntra;
        d.cifradaLeida = true;
        d.cuentasLeidas = true;
        d.cuentas = {{"SYSDBA", true, true},     {"ADMREV", true, true},   {"INACT", false, false},
                     {"OLVIDADA", false, false}, {"GERENTE", true, false}, {"CAJERO", true, false}};
        BaseRevisada general{"general", {}, {}, {}, {}, {}};
        general.duenos = {{"USUARIO", "SYSDBA"}, {"COMPANIA_USUARIO", "SYSDBA"}};
        general.escrituras = {{"PUBLIC", false, "COMPANIA_USUARIO", 'I', {}},
                              {"SYSDBA", false, "USUARIO", 'D', {}},
                              {"ADMREV", false, "USUARIO", 'U', {}}};
        BaseRevisada c1{"001", {}, {}, {}, {}, {}};
        c1.duenos = {{"ACCESO_USUARIO", "DUENO"}, {"CONFIGURACION", "DUENO"}};
        c1.escrituras = {{"DUENO", false, "ACCESO_USUARIO", 'I', {}},
                         {"CAJERO", false, "CONFIGURACION", 'U', "CONF_VALOR"},
                         {"CAJERO", false, "CONFIGURACION", 'D', {}},
                         {"CONTADOR", true, "ACCESO_USUARIO", 'I', {}}};
        c1.miembros = {{"CONTADOR", {"VENDE01", "BODEGA"}}};
        c1.permisosPorCuenta = {{"INACT", 2}, {"CAJERO", 3}};
        BaseRevisada c2{"002", "no se pudo abrir", {}, {}, {}, {}};
        d.bases = {general, c1, c2};
        d.inventario.cuentasLeidas = true;
        d.inventario.usuarioActual = "SYSDBA";
        d.inventario.usuarios = {{"SYSDBA", "Administrador", true},
                                 {"GERENTE", "Gerencia", true},
                                 {"CAJERO", "Caja", false}};
        d.inventario.cuentas = {"SYSDBA", "ADMREV", "INACT", "OLVIDADA", "GERENTE", "CAJERO"};
        return d;
    }

private slots:
    // Owners and the server's administrators may write; anyone else is a
    // finding, PUBLIC the gravest; a role names its members; an inactive
    // account with privileges is noted, one without none.
    void quienPuedeEscribir() {
        const QList<Hallazgo> lista = hallazgos(datos());
        QCOMPARE(claves(lista, {Severidad::Alta, Severidad::Media, Severidad::Baja}),
                 (QStringList{"Alta|PUBLIC puede escribir en COMPANIA_USUARIO|general",
                              "Media|CAJERO puede escribir en CONFIGURACION|001",
                              "Media|El rol CONTADOR puede escribir en ACCESO_USUARIO|001",
                              "Baja|Cuenta inactiva con permisos: INACT|001",
                              "Baja|Conciliación de usuarios y cuentas: 3 hallazgos|"}));
        const Hallazgo* cajero = buscar(lista, "CAJERO puede escribir en CONFIGURACION");
        QVERIFY(cajero->significa.contains("modificar (columnas CONF_VALOR) y borrar en 001"));
        QVERIFY(cajero->hacer.contains("FROM CAJERO"));
        const Hallazgo* rol = buscar(lista, "El rol CONTADOR puede escribir en ACCESO_USUARIO");
        QVERIFY(rol->significa.contains("Miembros del rol: VENDE01, BODEGA (001)"));
        QVERIFY(rol->hacer.contains("FROM ROLE CONTADOR"));
        QVERIFY(buscar(lista, "No se pudo leer la base 002"));
        QVERIFY(buscar(lista, "Administradores: 2 del servidor y 2 de la suite"));
    }

    // The reconciliation's count is that of its breakdown and of its list,
    // a company that could not be opened included.
    void cuentaDeLaConciliacion() {
        DatosRevision d = datos();
        d.inventario.companias = {{"009", "Nueve", "I/O error", {}, {}}};
        const QList<Hallazgo> lista = hallazgos(d);
        QVERIFY(buscar(lista, "Conciliación de usuarios y cuentas: 4 hallazgos"));
        const int filas = int(usuarios::conciliar(d.inventario, false).size());
        QCOMPARE(filas, 4);
    }

    void administradoresDeAmbos() {
        QStringList filas;
        for (const Administrador& a : administradores(datos()))
            filas << QStringLiteral("%1|%2|%3|%4")
                         .arg(a.codigo)
                         .arg(int(a.servidor))
                         .arg(int(a.suite))
                         .arg(a.activa);
        QCOMPARE(filas, (QStringList{"ADMREV|1|0|Sí", "GERENTE|0|1|Sí", "SYSDBA|1|1|Sí"}));
    }

    void pruebasDelServidor_data() {
        QTest::addColumn<int>("sysdba");
        QTest::addColumn<int>("legacy");
        QTest::addColumn<bool>("cifrada");
        QTest::addColumn<QStringList>("esperadas");
        const int entra = int(Intento::Entra), no = int(Intento::NoEntra),
                  nose = int(Intento::NoSeSabe);
        QTest::newRow("todo bien") << no << no << true << QStringList{};
        QTest::newRow("clave de fábrica")
            << entra << no << true
            << QStringList{"Alta|SYSDBA entra con la clave de fábrica (masterkey)|"};
        QTest::newRow("autenticación antigua")
            << no << entra << true
            << QStringList{"Media|El servidor acepta la autenticación antigua (Legacy_Auth)|"};
        QTest::newRow("sin cifrar")
            << no << no << false << QStringList{"Media|La conexión de la consola no va cifrada|"};
        QTest::newRow("sin respuesta")
            << nose << nose << true
            << QStringList{"Información|No se pudo comprobar la clave de SYSDBA|",
                           "Información|No se pudo comprobar la autenticación antigua|"};
    }
    void pruebasDelServidor() {
        QFETCH(int, sysdba);
        QFETCH(int, legacy);
        QFETCH(bool, cifrada);
        QFETCH(QStringList, esperadas);
        DatosRevision d;
        d.claveSysdba.intento = Intento(sysdba);
        d.legacy.intento = Intento(legacy);
        d.cifradaLeida = true;
        d.cifrada = cifrada;
        QStringList obtenidas = claves(hallazgos(d), kGraves);
        for (const QString& c : claves(hallazgos(d), {Severidad::Informacion}))
            if (c.contains("comprobar"))
                obtenidas << c;
        QCOMPARE(obtenidas, esperadas);
    }

    void resultadosDeLaPrueba_data() {
        QTest::addColumn<ResultadoClaves>("resultado");
        QTest::addColumn<QStringList>("esperadas");
        QTest::newRow("sin probar")
            << ResultadoClaves{}
            << QStringList{"Información|Claves iguales al código: sin probar (F7)|"};
        QTest::newRow("dos entran")
            << ResultadoClaves{true, false, 9, 9, {"ANA", "LUIS"}, {}, {}}
            << QStringList{"Alta|Clave igual al código: ANA|", "Alta|Clave igual al código: LUIS|"};
        QTest::newRow("ninguna")
            << ResultadoClaves{true, false, 9, 9, {}, {}, {}}
            << QStringList{"Información|Ninguna cuenta entra con su código (9 probadas)|"};
        QTest::newRow("detenida") << ResultadoClaves{true, true, 9, 4, {"ANA"}, {}, {}}
                                  << QStringList{
                                         "Alta|Clave igual al código: ANA|",
                                         "Información|Prueba de claves detenida: 4 de 9 cuentas|"};
        QTest::newRow("sin respuesta")
            << ResultadoClaves{true, false, 2, 2, {}, {"ANA"}, "se cayó la red"}
            << QStringList{"Información|1 cuenta sin respuesta del servidor|"};
    }
    void resultadosDeLaPrueba() {
        QFETCH(ResultadoClaves, resultado);
        QFETCH(QStringList, esperadas);
        QList<Hallazgo> lista = hallazgosClaves(resultado);
        ordenar(lista);
        QCOMPARE(claves(lista, {Severidad::Alta, Severidad::Informacion}), esperadas);
    }

    void cuentaPorSeveridades() {
        QCOMPARE(cuentaPorSeveridad({}), QString("ningún hallazgo"));
        QList<Hallazgo> lista{
            {Severidad::Alta}, {Severidad::Alta}, {Severidad::Baja}, {Severidad::Informacion}};
        QCOMPARE(cuentaPorSeveridad(lista), QString("2 altos, 1 bajo y 1 de información"));
    }

    // Failures are let through up to the limit in the window; the next
    // waits until the first leaves it; stopping wakes whoever waits.
    void ritmoDeFallos() {
        Ritmo ritmo(3, std::chrono::milliseconds(300));
        QElapsedTimer reloj;
        reloj.start();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(ritmo.turno());
            ritmo.fin(true);
        }
        QVERIFY(reloj.elapsed() < 200);
        QVERIFY(ritmo.turno());
        QVERIFY(reloj.elapsed() >= 290);
        ritmo.fin(false); // an attempt that entered does not count
        for (int i = 0; i < 3; ++i) {
            QVERIFY(ritmo.turno());
            ritmo.fin(true);
        }
        std::thread detener([&ritmo] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ritmo.detener();
        });
        const bool turno = ritmo.turno();
        detener.join();
        QVERIFY(!turno);
        QVERIFY(reloj.elapsed() < 500);
    }
};

// ---------------------------------------------------------------- the test server

class TstRevisionServidor : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Sesion> p;

private slots:
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        apoyo::crearCuenta(ubicacion, "INACTREV", "Inactiva.9");
        apoyo::sql(ubicacion, "general.fdb",
                   "alter user INACTREV inactive using plugin Srp;"
                   "grant update (usua_admin) on usuario to CAJERO; commit;");
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "grant select on usuario to INACTREV;"
                   "grant select on acceso_usuario to BODEGA; commit;");
        apoyo::sql(ubicacion, "002/contabil.fdb",
                   "create role CONTADOR; grant insert on acceso_usuario to CONTADOR;"
                   "grant CONTADOR to VENDE01; commit;");
        p = apoyo::sesionAdministrador(ubicacion);
    }
    void cleanupTestCase() { apoyo::borrarCuenta(ubicacion, "INACTREV"); }
    void init() { FakeDialogs::actual().limpiar(); }

    // What the databases grant, as the server's privilege tables say it:
    // the suite's own PUBLIC grants, a column, a role and its member, an
    // inactive account; a read-only grant is no finding.
    void leePermisosDeCadaBase() {
        const DatosRevision d = leerRevision(*p, 3, [](const QString&) {});
        QCOMPARE(d.bases.size(), 4);
        for (const BaseRevisada& b : d.bases)
            QVERIFY2(b.leida(), qPrintable(b.error));
        const QList<Hallazgo> lista = hallazgos(d);
        QCOMPARE(claves(lista, kGraves),
                 (QStringList{"Alta|PUBLIC puede escribir en ACCESO_USUARIO|001, 002, 003",
                              "Alta|PUBLIC puede escribir en COMPANIA_USUARIO|general",
                              "Alta|PUBLIC puede escribir en CONFIGURACION|001, 002, 003",
                              "Alta|PUBLIC puede escribir en USUARIO|general, 001, 002, 003",
                              "Media|CAJERO puede escribir en USUARIO|general",
                              "Media|El rol CONTADOR puede escribir en ACCESO_USUARIO|002"}));
        QVERIFY(buscar(lista, "CAJERO puede escribir en USUARIO")
                    ->significa.contains("modificar (columnas USUA_ADMIN)"));
        QVERIFY(buscar(lista, "El rol CONTADOR puede escribir en ACCESO_USUARIO")
                    ->significa.contains("Miembros del rol: VENDE01 (002)"));
        const Hallazgo* inactiva = buscar(lista, "Cuenta inactiva con permisos: INACTREV");
        QVERIFY(inactiva);
        QCOMPARE(inactiva->donde, QString("001"));
        QVERIFY(d.cifradaLeida && d.cifrada);
        QCOMPARE(int(d.claveSysdba.intento), int(Intento::NoEntra));
        QCOMPARE(int(d.legacy.intento), int(Intento::NoEntra));
    }

    // The function the status bar uses too.
    void conexionDeLaConsolaCifrada() { QVERIFY(conexionCifrada(p->orvilex)); }
};

// A server set up with care: the window's page, through its keys, finds
// nothing high or medium, the password trial included.
class TstRevisionVentana : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Sesion> p;
    std::unique_ptr<Tfseguridad> w;

private slots:
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        quitarPermisosPublicos(
            [this](const QString& base, const QString& sql) { apoyo::sql(ubicacion, base, sql); });
        p = apoyo::sesionAdministrador(ubicacion);
        w = ventanaEnRevision(*p);
        QVERIFY(w);
    }
    void cleanupTestCase() { w.reset(); }
    void init() { FakeDialogs::actual().limpiar(); }

    void servidorNormalSinHallazgosGraves() {
        QVERIFY(w->revision->lista.datos->isEmpty());
        const QList<Hallazgo> lista = revisarConClaves(*w);
        QVERIFY(!lista.isEmpty());
        QCOMPARE(claves(lista, kGraves), QStringList{});
        QVERIFY(FakeDialogs::actual().textos().value(0).contains("Ninguna clave se muestra"));
        QVERIFY(std::any_of(lista.cbegin(), lista.cend(), [](const Hallazgo& h) {
            return h.titulo.startsWith("Ninguna cuenta entra con su código");
        }));
        QVERIFY(w->revision->Panel3->isHidden());
        QCOMPARE(w->revision->lista.datos->rowCount(), int(lista.size()));
        QVERIFY(w->revision->administradores.datos->rowCount() >= 2); // SYSDBA, GERENTE
        QVERIFY(!w->revision->SBDetener->isEnabled());
    }

    // F7 answered "No" tries nothing.
    void sinConfirmarNoPrueba() {
        QTest::keyClick(w.get(), Qt::Key_F7);
        QVERIFY(!w->revision->probando());
        QCOMPARE(FakeDialogs::actual().textos().size(), 1);
    }
};

// ---------------------------------------------------------------- servers of their own

class TstRevisionServidorDebil : public QObject {
    Q_OBJECT

private slots:
    void init() { FakeDialogs::actual().limpiar(); }

    // SYSDBA on "masterkey", the legacy authentication on, an account
    // whose password is its code, PUBLIC writing the rights of one
    // company: exactly those findings.
    void exactamenteSusHallazgos() {
        ServidorPropio servidor({QStringLiteral("masterkey"),
                                 QStringLiteral("Srp, Legacy_Auth"),
                                 QStringLiteral("Srp, Legacy_UserManager"),
                                 {}});
        const auto sql = [&servidor](const QString& base, const QString& texto) {
            bool ok = false;
            const QString salida = servidor.isql(base, texto, &ok);
            QVERIFY2(ok, qPrintable(salida));
        };
        quitarPermisosPublicos(sql);
        sql("general.fdb", "insert into usuario values ('CLAVECOD', 'Clave igual al código', "
                           "'N'); create user CLAVECOD password 'CLAVECOD' using plugin Srp; "
                           "commit;");
        sql("001/contabil.fdb", "grant all on acceso_usuario to public; commit;");
        QTemporaryDir carpeta;
        Sesion sesion;
        iniciarSesion(sesion, servidor.ubicacion(), "SYSDBA", "masterkey", "001", carpeta.path());
        const std::unique_ptr<Tfseguridad> w = ventanaEnRevision(sesion);
        QVERIFY(w);
        const QList<Hallazgo> lista = revisarConClaves(*w);
        QCOMPARE(claves(lista, kGraves),
                 (QStringList{"Alta|SYSDBA entra con la clave de fábrica (masterkey)|",
                              "Alta|Clave igual al código: CLAVECOD|",
                              "Alta|PUBLIC puede escribir en ACCESO_USUARIO|001",
                              "Media|El servidor acepta la autenticación antigua (Legacy_Auth)|"}));
    }

    // The legacy authentication in each configuration: found, not found,
    // or could not be told and why; never "not found" where it works.
    void autenticacionAntigua_data() {
        QTest::addColumn<QString>("authServer");
        QTest::addColumn<QString>("wireCrypt");
        QTest::addColumn<int>("esperado");
        QTest::newRow("solo Srp") << "Srp"
                                  << "" << int(Intento::NoEntra);
        QTest::newRow("Srp y Legacy_Auth") << "Srp, Legacy_Auth"
                                           << "" << int(Intento::Entra);
        QTest::newRow("Srp y Legacy_Auth sin cifrado") << "Srp, Legacy_Auth"
                                                       << "Disabled" << int(Intento::Entra);
        QTest::newRow("solo Srp sin cifrado") << "Srp"
                                              << "Disabled" << int(Intento::NoSeSabe);
    }
    void autenticacionAntigua() {
        QFETCH(QString, authServer);
        QFETCH(QString, wireCrypt);
        QFETCH(int, esperado);
        // SYSDBA's password is "masterkey" for both methods, as an old
        // installation keeps it.
        ServidorPropio servidor({QStringLiteral("masterkey"), authServer, {}, wireCrypt});
        QTemporaryDir carpeta;
        Sesion sesion;
        iniciarSesion(sesion, servidor.ubicacion(), "SYSDBA", "masterkey", "001", carpeta.path());
        const DatosRevision d = leerRevision(sesion, 3, [](const QString&) {});
        QCOMPARE(int(d.legacy.intento), esperado);
        const QStringList lista = claves(hallazgos(d), {Severidad::Media, Severidad::Informacion});
        if (esperado == int(Intento::Entra))
            QVERIFY(
                lista.contains("Media|El servidor acepta la autenticación antigua (Legacy_Auth)|"));
        if (esperado == int(Intento::NoSeSabe)) {
            QVERIFY(lista.contains("Información|No se pudo comprobar la autenticación antigua|"));
            QVERIFY2(d.legacy.motivo.startsWith("La conexión de la consola no va cifrada"),
                     qPrintable(d.legacy.motivo));
        }
    }

    // A password of more than 8 characters for an account the legacy user
    // manager keeps is refused before anything changes: it would be cut.
    void claveLargaConGestorAntiguo() {
        ServidorPropio servidor({{},
                                 QStringLiteral("Srp, Legacy_Auth"),
                                 QStringLiteral("Srp, Legacy_UserManager"),
                                 {}});
        bool ok = false;
        const QString salida = servidor.isql(
            "general.fdb",
            "create user TANTIGUA password 'vieja1' using plugin Legacy_UserManager; commit;", &ok);
        QVERIFY2(ok, qPrintable(salida));
        QTemporaryDir carpeta;
        Sesion sesion;
        iniciarSesion(sesion, servidor.ubicacion(), "SYSDBA", servidor.claveSysdba(), "001",
                      carpeta.path());
        const usuarios::RespuestaCuenta r = usuarios::cuentaServidor(
            sesion, usuarios::OperacionCuenta::CambiarClave, "TANTIGUA", "NuevaClave-G4xyz");
        QVERIFY(!r.hecha);
        QVERIFY(r.detenida);
        QVERIFY2(r.mensaje.startsWith("No se cambió la clave de la cuenta TANTIGUA: el servidor "
                                      "la guarda con su gestor de usuarios antiguo"),
                 qPrintable(r.mensaje));
    }

    // The general database gone: no count of the reconciliation is made up,
    // and the review says why it was not made.
    void sinBaseGeneral() {
        ServidorPropio servidor({});
        QTemporaryDir carpeta;
        Sesion sesion;
        iniciarSesion(sesion, servidor.ubicacion(), "SYSDBA", servidor.claveSysdba(), "001",
                      carpeta.path());
        const QString ruta = ServidorPrueba::ruta(servidor.ubicacion(), "general.fdb");
        const QString archivo = ruta.mid(ruta.indexOf(u':', ruta.indexOf(u'/')) + 1);
        QVERIFY2(QFile::rename(archivo, archivo + ".fuera"), qPrintable(archivo));
        sesion.orvilex.disconnect();
        sesion.ConGeneral.disconnect();
        const DatosRevision d = leerRevision(sesion, 3, [](const QString&) {});
        QVERIFY(d.sinGeneral.contains("general.fdb"));
        const QList<Hallazgo> lista = hallazgos(d);
        const Hallazgo* h = buscar(lista, "No se pudo hacer la conciliación de usuarios y cuentas");
        QVERIFY(h);
        QVERIFY(h->significa.startsWith("No se pudo leer la BD general: "));
        for (const Hallazgo& x : lista)
            QVERIFY2(!x.titulo.startsWith("Conciliación de usuarios y cuentas:"),
                     qPrintable(x.titulo));
    }

    // A server that sends everything in the clear: the console's own
    // attachment says so, and so does the review.
    void sinCifrar() {
        ServidorPropio servidor({{}, {}, {}, QStringLiteral("Disabled")});
        QTemporaryDir carpeta;
        Sesion sesion;
        iniciarSesion(sesion, servidor.ubicacion(), "SYSDBA", servidor.claveSysdba(), "001",
                      carpeta.path());
        QVERIFY(!conexionCifrada(sesion.orvilex));
        const DatosRevision d = leerRevision(sesion, 3, [](const QString&) {});
        QVERIFY(claves(hallazgos(d), kGraves)
                    .contains("Media|La conexión de la consola no va cifrada|"));
    }
};

TEST_CLASS(TstRevisionReglas)
TEST_CLASS(TstRevisionServidor)
TEST_CLASS(TstRevisionVentana)
TEST_CLASS(TstRevisionServidorDebil)
#include "tst_revision.moc"
