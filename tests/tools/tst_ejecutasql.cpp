// SQL script runner with the real isql-fb on the company main database.
#include "common/ajustes.h"
#include "platform/ansi.h"
#include "support/fakedialogs.h"
#include "support/sesion/sesionprueba.h"
#include "support/testmain.h"
#include "tools/ejecutasql.h"
#include "tools/herramientas.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {
// About three seconds of server work.
const char* kScriptLento = "select count(*) from rdb$relation_fields a, rdb$relation_fields b,\n"
                           "  (select first 60 1 as x from rdb$relation_fields) c;";

QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TstEjecutaSql : public QObject {
    Q_OBJECT
    SesionPrueba sesion;
    QTemporaryDir temporal;
    QString programa; // the program's folder of the windows under test

    Tfejecutasql* abrir() {
        Tfejecutasql* v = sesion.abrir(new Tfejecutasql(*sesion.sesion, sesion.marco.get()));
        v->carpeta_programa = programa;
        return v;
    }

    // Runs the script box and waits for the tool to end.
    static bool ejecutar(Tfejecutasql* v, const QString& script) {
        v->Memo1->setPlainText(script);
        pulsar(v->SpeedButton5);
        return QTest::qWaitFor([v] { return !v->ejecutando(); }, 60000) && !v->Panel4->isVisible();
    }

    // The slow script started on every company of the list.
    static bool lentoEnTodas(Tfejecutasql* v) {
        for (int i = 0; i < v->ListaCompanias->count(); ++i)
            v->ListaCompanias->item(i)->setCheckState(Qt::Checked);
        v->Memo1->setPlainText(kScriptLento);
        pulsar(v->SpeedButton5);
        return v->ejecutando();
    }

    QString principalDe(const QString& ubicacion) {
        return ServidorPrueba::ruta(ubicacion, "001/orvilex.fdb");
    }

private slots:
    void initTestCase() {
        sesion.iniciar("SYSDBA", ServidorPrueba::instancia().claveSysdba());
        programa = temporal.filePath("programa");
        QVERIFY(QDir().mkpath(programa));
    }
    void cleanupTestCase() { sesion.marco.reset(); }
    void init() {
        FakeDialogs::actual().limpiar();
        FakeDialogs::actual().alPreguntar = {};
        // Each test starts with the tool's usual folder.
        QFile::remove(ajustes::archivo(sesion.sesion->Diraplicacion()));
    }

    void valoresIniciales() {
        Tfejecutasql* v = abrir();
        QCOMPARE(v->windowTitle(), QString("Ejecutar script SQL"));
        QCOMPARE(v->Memo1->toPlainText(), QString());
        QCOMPARE(v->Rutaisql->text(), QString("/usr/bin"));
        QVERIFY(!v->AdvPanel1->isVisible());
        pulsar(v->SpeedButton2);
        QVERIFY(v->AdvPanel1->isVisible());
        pulsar(v->AdvPanel1->findChild<QToolButton*>("CerrarPanel"));
        QVERIFY(!v->AdvPanel1->isVisible());
        QVERIFY(!v->Panel4->isVisible());
        QCOMPARE(QCoreApplication::applicationDirPath(),
                 Tfejecutasql(*sesion.sesion, nullptr).carpeta_programa);
        // The companies the user may enter, the working one ticked.
        QStringList companias;
        for (int i = 0; i < v->ListaCompanias->count(); ++i)
            companias << v->ListaCompanias->item(i)->text() +
                             (v->ListaCompanias->item(i)->checkState() == Qt::Checked ? " [x]"
                                                                                      : "");
        QCOMPARE(companias, (QStringList{"001 - Comercializadora Andina S.A.S. [x]",
                                         "002 - Distribuciones Ñandú Ltda.",
                                         "003 - Servicios Técnicos del Caribe"}));
        QVERIFY(v->ckDetenerse->isChecked());
        QVERIFY(!v->BCancelar->isVisible());
        v->close();
    }

    void explorarYAbrirArchivo() {
        Tfejecutasql* v = abrir();
        FakeDialogs::actual().carpetas.enqueue("/opt/firebird");
        pulsar(v->SpeedButton4);
        QCOMPARE(v->Rutaisql->text(), QString("/opt/firebird"));
        pulsar(v->SpeedButton4); // cancelled: unchanged
        QCOMPARE(v->Rutaisql->text(), QString("/opt/firebird"));

        const QString archivo = temporal.filePath("cargar.sql");
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("select 'Ca\xF1o' from rdb$database;\r\ncommit;\r\n");
        f.close();
        FakeDialogs::actual().abrir.enqueue(archivo);
        pulsar(v->SpeedButton1);
        QCOMPARE(v->Ubicacion->text(), archivo);
        QCOMPARE(v->Memo1->toPlainText(), QString("select 'Caño' from rdb$database;\ncommit;"));
        FakeDialogs::actual().abrir.enqueue(temporal.filePath("no-existe.sql"));
        pulsar(v->SpeedButton1);
        QCOMPARE(FakeDialogs::actual().mensajes.size(), 1);
        QCOMPARE(FakeDialogs::actual().mensajes[0].icono, platform::Dialogs::Icon::Error);
        v->close();
    }

    // An empty box (or one of blanks) runs nothing and says why; F2 from
    // the box runs the script like a click, never with Shift, Ctrl or Alt.
    void scriptVacioYTeclaF2() {
        Tfejecutasql* v = abrir();
        QFile::remove(programa + "/script.sql");
        for (const QString& vacio : {QString(), QString(" \n\t\n")}) {
            v->Memo1->setPlainText(vacio);
            QTest::keyClick(v->Memo1, Qt::Key_F2);
            QCOMPARE(FakeDialogs::actual().textos(),
                     QStringList{"No hay un script que ejecutar: escríbalo o cárguelo con "
                                 "\"Abrir archivo\"."});
            QVERIFY(!v->proceso());
            QVERIFY(!QFile::exists(programa + "/script.sql"));
            FakeDialogs::actual().limpiar();
        }
        v->Memo1->setPlainText("select 'por tecla' from rdb$database;");
        for (auto mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
            QTest::keyClick(v->Memo1, Qt::Key_F2, mod);
        QVERIFY(!v->proceso());
        QTest::keyClick(v->Memo1, Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(v->proceso() && !v->ejecutando(), 60000);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList{"Script ejecutado"});
        QVERIFY(v->Memo1->toPlainText().contains("por tecla"));
        v->close();
    }

    // A file too large for a script is refused by name and size, unread.
    void archivoDemasiadoGrande() {
        Tfejecutasql* v = abrir();
        const QString archivo = temporal.filePath("enorme.sql");
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(herramientas::kMaximoTexto + 1024 * 1024));
        f.close();
        v->Memo1->setPlainText("select 1 from rdb$database;");
        FakeDialogs::actual().abrir.enqueue(archivo);
        pulsar(v->SpeedButton1);
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList{"El archivo \"" + archivo +
                             "\" tiene 21,0 MB: es demasiado grande para un script (el máximo "
                             "es 20,0 MB). No se cargó."});
        QCOMPARE(v->Memo1->toPlainText(), QString("select 1 from rdb$database;"));
        QVERIFY(v->Ubicacion->text().isEmpty());
        QFile::remove(archivo);
        v->close();
    }

    // The tool's folder of a run is the next window's, at this workstation.
    void carpetaDeLaHerramientaRecordada() {
        const QString herramienta = temporal.filePath("otra herramienta");
        QVERIFY(QDir().mkpath(herramienta));
        QFile::link("/usr/bin/isql-fb", herramienta + "/isql-fb");
        Tfejecutasql* v = abrir();
        v->Rutaisql->setText(herramienta);
        QVERIFY(ejecutar(v, "select 1 from rdb$database;"));
        v->close();
        v = abrir();
        QCOMPARE(v->Rutaisql->text(), herramienta);
        v->close();
        // A folder where the tool is not is not remembered.
        v = abrir();
        v->Rutaisql->setText(temporal.filePath("vacia"));
        QVERIFY(ejecutar(v, "select 1 from rdb$database;"));
        v->close();
        v = abrir();
        QCOMPARE(v->Rutaisql->text(), herramienta);
        v->close();
    }

    void creaUnaTablaYMuestraLaSalida() {
        Tfejecutasql* v = abrir();
        QVERIFY(ejecutar(v, "create table prueba_script (id integer, nombre varchar(20));\n"
                            "commit;\n"
                            "insert into prueba_script values (1, 'Ñandú');\n"
                            "commit;\n"
                            "select * from prueba_script;"));
        QCOMPARE(FakeDialogs::actual().textos(), QStringList{"Script ejecutado"});
        QCOMPARE(FakeDialogs::actual().mensajes[0].icono, platform::Dialogs::Icon::None);
        const QString salida = v->Memo1->toPlainText();
        QVERIFY2(salida.contains("NOMBRE") && salida.contains("Ñandú"), qPrintable(salida));
        QVERIFY(!salida.contains("Memo1"));
        QVERIFY(leer(programa + "/script.sql")
                    .startsWith("create table prueba_script (id integer, nombre varchar(20));\r\n"
                                "commit;\r\n"));
        QVERIFY(leer(programa + "/script.sql")
                    .contains("'\xD1"
                              "and\xFA"
                              "'"));
        // The table is there, in the company main database.
        const QString comprobado = ServidorPrueba::instancia().isql(
            principalDe(sesion.ubicacion), "select nombre from prueba_script;");
        QVERIFY2(comprobado.contains("Ñandú"), qPrintable(comprobado));

        // A second run shows its own output only.
        QVERIFY(ejecutar(v, "select 'segunda' from rdb$database;"));
        QVERIFY(v->Memo1->toPlainText().contains("segunda"));
        QVERIFY(!v->Memo1->toPlainText().contains("Ñandú"));
        // The script and its result are their owner's alone.
        for (const char* nombre : {"/script.sql", "/resultado.txt"})
            QCOMPARE(QFile(v->carpeta_programa + nombre).permissions() &
                         (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteGroup | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
        v->close();
    }

    // A failed statement is an error, not "Script ejecutado".
    void errorDelScriptConElTextoDeLaHerramienta() {
        Tfejecutasql* v = abrir();
        QVERIFY(ejecutar(v, "select * from tabla_que_no_existe;"));
        QCOMPARE(FakeDialogs::actual().mensajes.size(), 1);
        QCOMPARE(FakeDialogs::actual().mensajes[0].icono, platform::Dialogs::Icon::Error);
        QVERIFY2(FakeDialogs::actual().textos()[0].startsWith(
                     "El script terminó con errores en la compañía 001 - "),
                 qPrintable(FakeDialogs::actual().textos()[0]));
        const QString salida = v->Memo1->toPlainText();
        QVERIFY2(salida.contains("Table unknown") && salida.contains("TABLA_QUE_NO_EXISTE"),
                 qPrintable(salida));
        v->close();
    }

    void sinLaHerramientaNoArranca() {
        Tfejecutasql* v = abrir();
        v->Rutaisql->setText(temporal.path());
        QVERIFY(ejecutar(v, "select 1 from rdb$database;"));
        QCOMPARE(FakeDialogs::actual().textos(), QStringList{"Error ejecutado script"});
        QCOMPARE(v->Memo1->toPlainText(), QString());
        v->close();
    }

    void scriptQueNoSePuedeGrabar() {
        Tfejecutasql* v = abrir();
        v->carpeta_programa = temporal.filePath("no/existe");
        QVERIFY(ejecutar(v, "select 1 from rdb$database;"));
        QCOMPARE(FakeDialogs::actual().mensajes.size(), 1);
        QCOMPARE(FakeDialogs::actual().mensajes[0].icono, platform::Dialogs::Icon::Error);
        QVERIFY(FakeDialogs::actual().textos()[0].contains("script.sql"));
        QVERIFY(!v->proceso());
        v->close();
    }

    // Nothing reaches the server as a '?' nobody typed.
    void caracteresSinAnsiNoSeEjecutan() {
        Tfejecutasql* v = abrir();
        QFile::remove(programa + "/script.sql");
        QVERIFY(ejecutar(v, "insert into t values ('Sucursal Ωmega 東京 Ñandú €');"));
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList{"El script tiene caracteres que no existen en la página de códigos "
                             "Windows-1252: Ω 東 京. No se ejecutó."});
        QVERIFY(!v->proceso());
        QVERIFY(!QFile::exists(programa + "/script.sql"));
        v->close();
    }

    // An earlier run's output is never shown as this run's.
    void resultadoQueNoSePuedeVaciar() {
        Tfejecutasql* v = abrir();
        const QString carpeta = temporal.filePath("resultado bloqueado");
        QVERIFY(QDir().mkpath(carpeta + "/resultado.txt"));
        v->carpeta_programa = carpeta;
        QVERIFY(ejecutar(v, "select 1 from rdb$database;"));
        QCOMPARE(FakeDialogs::actual().mensajes.size(), 1);
        QVERIFY2(FakeDialogs::actual().textos()[0].contains("No se pudo vaciar el archivo de "
                                                            "resultados"),
                 qPrintable(FakeDialogs::actual().textos()[0]));
        QVERIFY(!v->proceso());
        v->close();
    }

    // Program folder, tool folder and server location all with blanks.
    void carpetasConBlancos() {
        const QString base = temporal.filePath("datos con blanco");
        const QString herramienta = temporal.filePath("herramienta firebird");
        const QString programaBlanco = temporal.filePath("mi programa");
        QVERIFY(QDir().mkpath(base + "/datos/001"));
        QVERIFY(QDir().mkpath(herramienta));
        QVERIFY(QDir().mkpath(programaBlanco));
        QVERIFY(QFile::link("/usr/bin/isql-fb", herramienta + "/isql-fb"));
        Sesion& p = *sesion.sesion;
        const QString ubicacion =
            QString("127.0.0.1/%1:%2").arg(ServidorPrueba::instancia().puerto()).arg(base);
        QProcess crear;
        crear.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ISC_USER", "SYSDBA");
        env.insert("ISC_PASSWORD", ServidorPrueba::instancia().claveSysdba());
        crear.setProcessEnvironment(env);
        crear.start("isql-fb", {"-q"});
        crear.write(("CREATE DATABASE '" + principalDe(ubicacion) + "';\n").toUtf8());
        crear.closeWriteChannel();
        QVERIFY(crear.waitForFinished(30000));
        QVERIFY(QFile::exists(base + "/datos/001/orvilex.fdb"));

        const QString servidor = p.servidor;
        p.servidor = ubicacion;
        Tfejecutasql* v = abrir();
        v->carpeta_programa = programaBlanco;
        v->Rutaisql->setText(herramienta);
        const bool termino = ejecutar(v, "create table en_blanco (id integer);\ncommit;\n"
                                         "select mon$database_name from mon$database;");
        p.servidor = servidor;
        QVERIFY(termino);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList{"Script ejecutado"});
        QVERIFY2(v->Memo1->toPlainText().contains("datos con blanco/datos/001/orvilex.fdb"),
                 qPrintable(v->Memo1->toPlainText()));
        QVERIFY(QFile::exists(programaBlanco + "/script.sql"));
        QVERIFY(QFile::exists(programaBlanco + "/resultado.txt"));
        v->close();
    }

    // The password travels in the environment: the command line, which any
    // user of the machine can read, does not carry it.
    void claveFueraDeLaLineaDeOrdenes() {
        Tfejecutasql* v = abrir();
        v->Memo1->setPlainText(kScriptLento);
        pulsar(v->SpeedButton5);
        QVERIFY(v->ejecutando());
        QVERIFY(v->Panel4->isVisible());
        const qint64 pid = v->proceso()->processId();
        // Until the tool's exec the child still shows this program's own
        // command line and environment.
        const QString cmdline = QString("/proc/%1/cmdline").arg(pid);
        QTRY_VERIFY(leer(cmdline).contains("orvilex.fdb"));
        const QByteArray linea = leer(cmdline);
        const QByteArray entorno = leer(QString("/proc/%1/environ").arg(pid));
        const QByteArray clave = ServidorPrueba::instancia().claveSysdba().toUtf8();
        QVERIFY(!linea.contains(clave));
        QVERIFY(!v->proceso()->arguments().contains("-p"));
        QVERIFY(!v->proceso()->arguments().join(' ').contains(clave));
        QVERIFY(entorno.contains("ISC_PASSWORD=" + clave));
        QVERIFY(entorno.contains("ISC_USER=SYSDBA"));

        // Still responsive: a second F2 starts nothing.
        pulsar(v->SpeedButton5);
        QCOMPARE(v->proceso()->processId(), pid);
        QTRY_VERIFY_WITH_TIMEOUT(!v->ejecutando(), 60000);
        QTRY_VERIFY(!v->Panel4->isVisible());
        QVERIFY2(v->Memo1->toPlainText().contains("COUNT"), qPrintable(v->Memo1->toPlainText()));
        v->close();
    }

    // One script on three companies' main databases, failing in the second:
    // stopping at the first error leaves the third untouched and says so;
    // going on runs it. Each section holds its own company's output.
    void variasCompanias_data() {
        QTest::addColumn<bool>("detenerse");
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("tercera");
        QTest::addColumn<QString>("resumen");
        QTest::newRow("detenerse en el primer error")
            << true << "T_DETENERSE"
            << "No ejecutado"
            << "Script ejecutado en 3 compañías: 1 correcta, 1 con errores, 1 no ejecutada.";
        QTest::newRow("seguir") << false << "T_SEGUIR"
                                << "Correcto"
                                << "Script ejecutado en 3 compañías: 2 correctas, 1 con errores, "
                                   "0 no ejecutadas.";
    }
    void variasCompanias() {
        QFETCH(bool, detenerse);
        QFETCH(QString, tabla);
        QFETCH(QString, tercera);
        QFETCH(QString, resumen);
        auto enLaBase = [this, &tabla](const QString& compania) {
            return ServidorPrueba::instancia()
                .isql(ServidorPrueba::ruta(sesion.ubicacion, compania + "/orvilex.fdb"),
                      "select count(*) as hay from rdb$relations where rdb$relation_name = '" +
                          tabla + "';")
                .contains(QRegularExpression("\\s1\\s"));
        };
        // The second company has the table already: creating it fails there.
        bool ok = false;
        ServidorPrueba::instancia().isql(ServidorPrueba::ruta(sesion.ubicacion, "002/orvilex.fdb"),
                                         "create table " + tabla + " (id integer); commit;", &ok);
        QVERIFY(ok);

        Tfejecutasql* v = abrir();
        for (int i = 0; i < v->ListaCompanias->count(); ++i)
            v->ListaCompanias->item(i)->setCheckState(Qt::Checked);
        v->ckDetenerse->setChecked(detenerse);
        QVERIFY(ejecutar(v, "create table " + tabla +
                                " (id integer);\ncommit;\n"
                                "select 'Base: ' || mon$database_name from mon$database;"));
        QCOMPARE(FakeDialogs::actual().textos(), QStringList{resumen});

        const QString salida = v->Memo1->toPlainText();
        QCOMPARE(platform::fromAnsi(leer(programa + "/resultado.txt")),
                 QString(salida).replace("\n", "\r\n") + "\r\n");
        QVERIFY(salida.endsWith("\n" + resumen));
        const QStringList secciones = salida.split(
            QRegularExpression("^==== ", QRegularExpression::MultilineOption), Qt::SkipEmptyParts);
        QCOMPARE(secciones.size(), 3);
        QVERIFY2(secciones[0].startsWith("001 - Comercializadora Andina S.A.S.: Correcto ====\n"),
                 qPrintable(secciones[0]));
        QVERIFY(secciones[0].contains("/datos/001/orvilex.fdb"));
        QVERIFY(!secciones[0].contains("Statement failed"));
        QVERIFY2(secciones[1].startsWith("002 - Distribuciones Ñandú Ltda.: Con errores ====\n"),
                 qPrintable(secciones[1]));
        QVERIFY(secciones[1].contains("Statement failed"));
        QVERIFY(secciones[1].contains("/datos/002/orvilex.fdb"));
        QVERIFY(!secciones[1].contains("/datos/001/"));
        QVERIFY2(
            secciones[2].startsWith("003 - Servicios Técnicos del Caribe: " + tercera + " ===="),
            qPrintable(secciones[2]));
        if (detenerse) {
            QVERIFY(secciones[2].contains(
                "No se ejecutó: el script se detuvo en el primer error (002)."));
            QVERIFY(!enLaBase("003"));
        } else {
            QVERIFY(secciones[2].contains("/datos/003/orvilex.fdb"));
            QVERIFY(enLaBase("003"));
        }
        QVERIFY(enLaBase("001"));
        v->close();
    }

    // "Cancelar" during a run over several companies: "No" ends the company
    // in hand and starts no other; "Sí" kills the tool at once.
    void cancelarEntreCompanias_data() {
        QTest::addColumn<bool>("ya");
        QTest::addColumn<QString>("primera");
        QTest::newRow("al terminar la compañía en curso") << false << "Correcto";
        QTest::newRow("ya") << true << "Con errores";
    }
    void cancelarEntreCompanias() {
        QFETCH(bool, ya);
        QFETCH(QString, primera);
        Tfejecutasql* v = abrir();
        QVERIFY(lentoEnTodas(v));
        QVERIFY(v->BCancelar->isVisible());
        QCOMPARE(v->LEstado->text(),
                 QString("Ejecutando el script en 001 - Comercializadora Andina S.A.S. (1 de 3)…"));
        const qint64 pid = v->proceso()->processId();
        FakeDialogs::actual().respuestas.enqueue(ya);
        pulsar(v->BCancelar);
        QVERIFY(FakeDialogs::actual().textos()[0].startsWith(
            "¿Detener el script ya, también en la compañía en curso (001 - Comercializadora "
            "Andina S.A.S.)?"));
        QTRY_VERIFY_WITH_TIMEOUT(!v->ejecutando(), 60000);
        QCOMPARE(v->proceso()->processId(), 0);
        QVERIFY(!QFile::exists(QString("/proc/%1/cmdline").arg(pid)) ||
                leer(QString("/proc/%1/cmdline").arg(pid)).isEmpty());
        const QString salida = v->Memo1->toPlainText();
        QVERIFY2(salida.startsWith("==== 001 - Comercializadora Andina S.A.S.: " + primera),
                 qPrintable(salida));
        QCOMPARE(salida.count("No se ejecutó: la ejecución se detuvo a pedido del usuario."), 2);
        QCOMPARE(salida.contains("Ejecución detenida por el usuario."), ya);
        QVERIFY(salida.contains("==== 002 - Distribuciones Ñandú Ltda.: No ejecutado ===="));
        v->close();
    }

    // While the question of "Cancelar" is open no other company starts,
    // and the answer is about the company it named: here the first one
    // ends while the question waits.
    void preguntaRetieneLaCorrida_data() {
        QTest::addColumn<bool>("ya");
        QTest::newRow("No") << false;
        QTest::newRow("Sí") << true;
    }
    void preguntaRetieneLaCorrida() {
        QFETCH(bool, ya);
        Tfejecutasql* v = abrir();
        QVERIFY(lentoEnTodas(v));
        const QPointer<QProcess> primera = v->proceso();
        const QString estado = v->LEstado->text();
        bool otraEmpezo = true;
        FakeDialogs::actual().alPreguntar = [&](const QString&) {
            QTRY_VERIFY_WITH_TIMEOUT(!primera || primera->state() == QProcess::NotRunning, 60000);
            QTest::qWait(300); // time enough for a next company to start
            otraEmpezo = !primera || v->proceso() != primera || v->LEstado->text() != estado;
        };
        FakeDialogs::actual().respuestas.enqueue(ya);
        pulsar(v->BCancelar);
        QVERIFY(!otraEmpezo);
        QTRY_VERIFY_WITH_TIMEOUT(!v->ejecutando(), 60000);
        QCOMPARE(v->proceso(), primera.data());
        const QString salida = v->Memo1->toPlainText();
        QVERIFY2(salida.startsWith("==== 001 - Comercializadora Andina S.A.S.: Correcto"),
                 qPrintable(salida));
        QVERIFY(!salida.contains("Ejecución detenida por el usuario."));
        QCOMPARE(salida.count("No se ejecutó: la ejecución se detuvo a pedido del usuario."), 2);
        QCOMPARE(FakeDialogs::actual().textos().last(),
                 QString("Script ejecutado en 3 compañías: 1 correcta, 0 con errores, 2 no "
                         "ejecutadas."));
        v->close();
    }

    void cerrarDuranteLaEjecucion() {
        Tfejecutasql* v = abrir();
        QPointer<Tfejecutasql> vigilada(v);
        v->Memo1->setPlainText(kScriptLento);
        pulsar(v->SpeedButton5);
        QVERIFY(v->ejecutando());
        const qint64 pid = v->proceso()->processId();

        FakeDialogs::actual().respuestas.enqueue(false);
        QTest::keyClick(v->Memo1, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(vigilada);
        QVERIFY(v->ejecutando());

        FakeDialogs::actual().respuestas.enqueue(true);
        pulsar(v->SpeedButton3);
        QTRY_VERIFY(!vigilada);
        QVERIFY(!QFile::exists(QString("/proc/%1/cmdline").arg(pid)) ||
                leer(QString("/proc/%1/cmdline").arg(pid)).isEmpty());
        QCOMPARE(FakeDialogs::actual().textos().size(), 2); // the two questions, no result box
    }
};

TEST_CLASS(TstEjecutaSql)
#include "tst_ejecutasql.moc"
