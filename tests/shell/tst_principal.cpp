// The main window: header, tool buttons, the Window menu, the single
// configuration window and the application folder.
#include "marco.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/testmain.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <csignal>

class TstPrincipal : public QObject {
    Q_OBJECT
    QString ubicacion;
    QTemporaryDir carpeta;

    static QMenu* menuVentana(Tfprincipal& p) { return p.findChild<QMenu*>("Ventana1"); }

    // Whether a process has its own handler for a signal: its bit in the
    // "SigCgt" mask of /proc/<pid>/status.
    static bool atiende(qint64 pid, int senal) {
        QFile estado(QStringLiteral("/proc/%1/status").arg(pid));
        if (!estado.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& linea : estado.readAll().split('\n'))
            if (linea.startsWith("SigCgt:"))
                return (linea.mid(7).trimmed().toULongLong(nullptr, 16) >> (senal - 1)) & 1;
        return false;
    }

    static QStringList textosVentana(Tfprincipal& p) {
        QMenu* menu = menuVentana(p);
        emit menu->aboutToShow();
        QStringList textos;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                textos << a->text() + (a->isEnabled() ? "" : " (off)");
        return textos;
    }

private slots:
    void initTestCase() { ubicacion = ServidorPrueba::instancia().crearDatos(); }

    void aspectoInicial() {
        Tfprincipal p;
        QCOMPARE(p.windowTitle(), QString("Mantenimiento - Orvilex"));
        QCOMPARE(p.mensajeEstado(), QString("Mensaje:"));
        QCOMPARE(p.findChild<QLabel*>("Panel1")->text(), QString("Fecha"));
        QStringList botones;
        for (const char* nombre : {"sButton2", "sButton3", "sButton4", "sButton1", "sButton5",
                                   "AdvGlowButton1", "AdvGlowButton2"})
            botones
                << p.findChild<QToolButton*>(nombre)->property("caption").toString().simplified();
        QCOMPARE(botones,
                 (QStringList{"Configurar impresoras", "Administrar usuarios", "Configuración",
                              "Auditoría", "Procedimientos", "Consulta SQL", "Script SQL"}));
        QStringList menus;
        for (QAction* a : p.menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"&Archivo", "&Edición", "&Opciones", "Ventana", "Ayuda"}));
        // The logo opens our web site.
        FakeDialogs::actual().direcciones.clear();
        p.findChild<QToolButton*>("Image1")->click();
        QCOMPARE(FakeDialogs::actual().direcciones.size(), 1);
        QVERIFY(FakeDialogs::actual().direcciones[0].toString().startsWith("https://"));
    }

    // The logo and the link open the web site on a click only.
    void sitioSoloConClic() {
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        p.show();
        p.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p));
        QCOMPARE(p.findChild<QToolButton*>("Image1")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(p.findChild<QLabel*>("LinkLabel1")->focusPolicy(), Qt::NoFocus);
        FakeDialogs::actual().direcciones.clear();
        // Neither is in the focus chain, so no key can land on them.
        for (QWidget* w = p.nextInFocusChain(); w != &p; w = w->nextInFocusChain())
            QVERIFY(!(w->objectName() == "Image1" || w->objectName() == "LinkLabel1") ||
                    w->focusPolicy() == Qt::NoFocus);
        p.setFocus();
        for (auto tecla : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter})
            QTest::keyClick(&p, tecla);
        QVERIFY(FakeDialogs::actual().direcciones.isEmpty());
    }

    // Qt's own dialogs and buttons speak Spanish.
    void dialogosDeQtEnEspanol() {
        QDialogButtonBox botones(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QVERIFY2(botones.button(QDialogButtonBox::Cancel)->text().contains("Cancelar"),
                 qPrintable(botones.button(QDialogButtonBox::Cancel)->text()));
        QVERIFY(botones.button(QDialogButtonBox::Save)->text().contains("Guardar"));
    }

    // A new child is the active window with the focus on its first control,
    // and one opened while another is maximised fills the area too.
    void hijaNuevaActivaYMaximizadaComoLasDemas() {
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        p.resize(1000, 700);
        p.show();
        p.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p));
        p.findChild<QToolButton*>("sButton5")->click();
        QMdiSubWindow* procedimientos = p.mdiArea()->activeSubWindow();
        QVERIFY(procedimientos);
        QTRY_VERIFY(procedimientos->widget()->isAncestorOf(QApplication::focusWidget()));
        procedimientos->showMaximized();
        p.findChild<QToolButton*>("sButton1")->click();
        QMdiSubWindow* auditoria = p.mdiArea()->activeSubWindow();
        QCOMPARE(auditoria->widget()->objectName(), QString("fauditoria"));
        QTRY_VERIFY(auditoria->widget()->isAncestorOf(QApplication::focusWidget()));
        QTest::qWait(50); // the window's own sizing runs after its first showing
        QVERIFY(auditoria->isMaximized());
        QCOMPARE(auditoria->geometry(), p.mdiArea()->viewport()->rect());
        p.mdiArea()->closeAllSubWindows();
    }

    void menuVentanaConHijas() {
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        const QStringList sinHijas{"&Organizar (off)", "&Cascada (off)", "&Minimizar todas (off)",
                                   "Org. &Horizontalmente (off)", "Org. &Verticalmente (off)"};
        QCOMPARE(textosVentana(p), sinHijas);
        p.findChild<QToolButton*>("AdvGlowButton1")->click();
        p.findChild<QToolButton*>("AdvGlowButton1")->click();
        QCOMPARE(p.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(textosVentana(p),
                 (QStringList{"&Organizar", "&Cascada", "&Minimizar todas", "Org. &Horizontalmente",
                              "Org. &Verticalmente", "&1 Consulta SQL", "&2 Consulta SQL"}));
        // A child that closes leaves the frame and the list.
        p.mdiArea()->subWindowList().first()->widget()->close();
        QTRY_COMPARE(p.mdiArea()->subWindowList().size(), 1);
        p.mdiArea()->subWindowList().first()->close();
        QTRY_COMPARE(p.mdiArea()->subWindowList().size(), 0);
        QCOMPARE(textosVentana(p), sinHijas);
    }

    void unaSolaConfiguracion() {
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        p.show();
        auto* boton = p.findChild<QToolButton*>("sButton4");
        boton->click();
        QTRY_VERIFY(p.mdiArea()->activeSubWindow() &&
                    p.mdiArea()->activeSubWindow()->widget()->objectName() == "fconfiguracion");
        p.findChild<QToolButton*>("sButton1")->click(); // another child in front of it
        boton->click();
        int configuraciones = 0;
        for (QMdiSubWindow* hija : p.mdiArea()->subWindowList())
            configuraciones += hija->widget()->objectName() == "fconfiguracion";
        QCOMPARE(configuraciones, 1);
        QCOMPARE(p.mdiArea()->activeSubWindow()->widget()->objectName(), QString("fconfiguracion"));
        QVERIFY(p.mdiArea()->activeSubWindow()->isMaximized());
        // It fills the area without border or caption buttons.
        QVERIFY(p.mdiArea()->activeSubWindow()->windowFlags() & Qt::FramelessWindowHint);
    }

    // A request to end (session manager, kill) closes the program cleanly,
    // also once the database client library has set handlers of its own.
    void senalesDeTerminacion_data() {
        QTest::addColumn<int>("senal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void senalesDeTerminacion() {
        QFETCH(int, senal);
        QProcess programa;
        programa.setWorkingDirectory(carpeta.path());
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("QT_QPA_PLATFORM", "offscreen");
        programa.setProcessEnvironment(entorno);
        programa.start(PROGRAMA, {});
        QVERIFY(programa.waitForStarted());
        // Once the program catches the signal (it then ends on it even before
        // its login dialog shows).
        QTRY_VERIFY_WITH_TIMEOUT(atiende(programa.processId(), senal), 20000);
        ::kill(programa.processId(), senal);
        QVERIFY(programa.waitForFinished(10000));
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 0);

        // In this process the client library has been attached by now.
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        ::raise(senal);
        QTRY_VERIFY(p.terminando());
    }

    // File dialogs move the current folder; the next activation restores it.
    void carpetaDeLaAplicacion() {
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        QDir::setCurrent(QDir::tempPath());
        p.FormActivate();
        QCOMPARE(QDir::current().canonicalPath(), QDir(carpeta.path()).canonicalPath());
    }
};

TEST_CLASS(TstPrincipal)
#include "tst_principal.moc"
