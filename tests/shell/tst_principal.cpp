// The main window: header, tool buttons, the Window menu, the single
// configuration window and the application folder.
#include "common/ajustes.h"
#include "common/imagenes.h"
#include "marco.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "shell/ayuda.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/testmain.h"
#include "tools/conssql.h"
#include "tools/ejecutasql.h"
#include "tools/lecturafondo.h"
#include "tools/procesosusr.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <csignal>

class TstPrincipal : public QObject {
    Q_OBJECT
    QString ubicacion;
    QTemporaryDir carpeta;

    static QMenu* menuVentana(Tfprincipal& p) { return p.findChild<QMenu*>("Ventana1"); }
    // The main window shown and active, as the administrator has it.
    static bool activa(Tfprincipal& p) {
        p.show();
        p.activateWindow();
        return QTest::qWaitForWindowActive(&p);
    }
    static QAction* accion(Tfprincipal& p, const char* nombre) {
        return p.findChild<QAction*>(nombre);
    }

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
        // Today's date, in the workstation's short format (the fake clock's day).
        QCOMPARE(p.findChild<QLabel*>("Panel1")->text(), QString("11/12/2026"));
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
        QVERIFY(activa(p));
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

    // Every item of the menu bar acts, through the real main window.
    void menusQueActuan() {
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        p.resize(1000, 700);
        QVERIFY(activa(p));
        // The two modal windows of "Opciones", by their keys.
        const std::pair<Qt::Key, QString> modales[] = {{Qt::Key_I, "fdefimpresoras"},
                                                       {Qt::Key_U, "fusuarios"}};
        for (const auto& [tecla, ventana] : modales) {
            QVERIFY(activa(p));
            QString abierta;
            alAbrirModal(ventana, [&abierta](QWidget* w) {
                abierta = w->objectName();
                w->close();
            });
            QTest::keyClick(&p, tecla, Qt::ControlModifier);
            QTRY_COMPARE(abierta, ventana);
        }
        // Also while a text box of a child window has the focus (a text box
        // takes Ctrl+U for itself otherwise).
        p.findChild<QToolButton*>("sButton5")->click();
        auto* procesos = qobject_cast<Tfprocusr*>(p.mdiArea()->activeSubWindow()->widget());
        procesos->Edit1->setFocus();
        QTest::keyClicks(procesos->Edit1, "texto");
        QString usuarios;
        alAbrirModal("fusuarios", [&usuarios](QWidget* w) {
            usuarios = w->objectName();
            w->close();
        });
        QTest::keyClick(procesos->Edit1, Qt::Key_U, Qt::ControlModifier);
        QTRY_COMPARE(usuarios, QString("fusuarios"));
        QCOMPARE(procesos->Edit1->text(), QString("texto"));
        procesos->close();
        accion(p, "Configuracion1")->trigger();
        QTRY_VERIFY(p.mdiArea()->activeSubWindow() &&
                    p.mdiArea()->activeSubWindow()->widget()->objectName() == "fconfiguracion");
        QVERIFY(!accion(p, "MantenimientoAvanzado1")->isEnabled());

        // "Acerca de": name, version, Qt, the Firebird client and the site.
        FakeDialogs::actual().limpiar();
        accion(p, "AcercaDe1")->trigger();
        const QString acerca = FakeDialogs::actual().textos().value(0);
        for (const QString& parte :
             {QString("Mantenimiento - Orvilex"), QString("Versión 1.0.0"),
              QString("Qt ") + qVersion(), QString("Cliente de Firebird: LI-V"),
              QString("Firebird 3"), QString("https://orvilex.example/")})
            QVERIFY2(acerca.contains(parte), qPrintable(acerca));

        // The manual: its contents, and the search box that finds as it is typed.
        accion(p, "Contenido1")->trigger();
        auto* ayuda = p.findChild<Tfayuda*>();
        QVERIFY(ayuda && ayuda->isVisible());
        QVERIFY(
            ayuda->Contenido->toPlainText().contains("Procedimientos, consultas y scripts SQL"));
        // Every window of the main window's buttons, the security centre too.
        QVERIFY(ayuda->Contenido->toPlainText().contains("Seguridad de accesos"));
        QVERIFY(ayuda->Contenido->toPlainText().contains("mantenimiento.ini"));
        accion(p, "Busqueda1")->trigger();
        QCOMPARE(p.findChildren<Tfayuda*>().size(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), ayuda->EBuscar);
        QTest::keyClicks(ayuda->EBuscar, "isql-fb");
        QCOMPARE(ayuda->Contenido->textCursor().selectedText(), QString("isql-fb"));
        const int primera = ayuda->Contenido->textCursor().position();
        QTest::keyClick(ayuda->EBuscar, Qt::Key_F3);
        QVERIFY(ayuda->Contenido->textCursor().position() > primera);
        QTest::keyClicks(ayuda->EBuscar, "zzz");
        QCOMPARE(ayuda->LResultado->text(), QString("No se encontró."));
        ayuda->close();

        // "Salir" with Ctrl+S closes the program as the frame's close does.
        QVERIFY(activa(p));
        QTest::keyClick(&p, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(!p.isVisible());
        QTRY_COMPARE(p.mdiArea()->subWindowList().size(), 0);
    }

    // Copy, cut and paste of "Edición" act on the focused text box or grid.
    void edicionSobreElFoco() {
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        QVERIFY(activa(p));
        p.findChild<QToolButton*>("AdvGlowButton1")->click();
        auto* consola = qobject_cast<Tfconssql*>(p.mdiArea()->activeSubWindow()->widget());
        QVERIFY(consola);
        consola->Memo1->setFocus();
        QTest::keyClicks(consola->Memo1, "select user_cod from usuario order by 1");
        consola->Memo1->selectAll();
        accion(p, "Copiar1")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("select user_cod from usuario order by 1"));
        accion(p, "Cortar1")->trigger();
        QVERIFY(consola->Memo1->toPlainText().isEmpty());
        accion(p, "Pegar1")->trigger();
        accion(p, "Pegar1")->trigger();
        QCOMPARE(consola->Memo1->toPlainText(), QString("select user_cod from usuario order by 1"
                                                        "select user_cod from usuario order by 1"));
        consola->Memo1->setPlainText("select user_cod from usuario order by 1");
        QTest::keyClick(consola->Memo1, Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(
            !consola->lectura->leyendo() && consola->CRepAuditor->rowCount() > 0, 30000);
        consola->DBGridEh1->setFocus();
        consola->DBGridEh1->setCurrentIndex(consola->DBGridEh1->model()->index(0, 0));
        accion(p, "Copiar1")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text().trimmed(),
                 consola->CRepAuditor->textAt(0, 0));
        p.mdiArea()->closeAllSubWindows();
    }

    // The keys the tool windows' buttons name act like clicks, from a text
    // box too, never with Shift, Ctrl or Alt; Enter only moves on.
    void teclasDeLosBotones() {
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        QVERIFY(activa(p));
        FakeDialogs& d = FakeDialogs::actual();

        p.findChild<QToolButton*>("sButton5")->click();
        QPointer<Tfprocusr> procesos =
            qobject_cast<Tfprocusr*>(p.mdiArea()->activeSubWindow()->widget());
        QVERIFY(procesos);
        procesos->Edit1->setFocus();
        d.limpiar();
        for (auto mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
            for (auto tecla : {Qt::Key_F5, Qt::Key_F2, Qt::Key_Escape})
                QTest::keyClick(procesos->Edit1, tecla, mod);
        QVERIFY(d.mensajes.isEmpty() && d.pedidosGuardar.isEmpty() && procesos);
        QTest::keyClick(procesos->Edit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), procesos->Edit2);
        QVERIFY(d.mensajes.isEmpty());
        QTest::keyClick(procesos->Edit2, Qt::Key_F5);
        QCOMPARE(d.textos(), QStringList{"Debe indicar un parámetro al procedimiento."});
        procesos->Edit1->setText("*");
        QTest::keyClick(procesos->Edit2, Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!procesos->lectura->leyendo() && procesos->CProcusr->isOpen(),
                                 30000);
        QTest::keyClick(procesos->Edit2, Qt::Key_F2);
        QCOMPARE(d.pedidosGuardar.size(), 1);
        QTest::keyClick(procesos->Edit2, Qt::Key_Escape);
        QTRY_VERIFY(!procesos);

        p.findChild<QToolButton*>("AdvGlowButton1")->click();
        auto* consola = qobject_cast<Tfconssql*>(p.mdiArea()->activeSubWindow()->widget());
        consola->Memo1->setPlainText("select user_cod from usuario");
        QTest::keyClick(consola->Memo1, Qt::Key_F2, Qt::ShiftModifier);
        QVERIFY(!consola->CRepAuditor->isOpen());
        QTest::keyClick(consola->Memo1, Qt::Key_F2);
        QTRY_VERIFY_WITH_TIMEOUT(
            !consola->lectura->leyendo() && consola->CRepAuditor->rowCount() == 5, 30000);

        p.findChild<QToolButton*>("AdvGlowButton2")->click();
        auto* script = qobject_cast<Tfejecutasql*>(p.mdiArea()->activeSubWindow()->widget());
        QVERIFY(script->Memo1->toPlainText().isEmpty());
        d.limpiar();
        QTest::keyClick(script->Memo1, Qt::Key_F2);
        QCOMPARE(d.textos().size(), 1);
        QVERIFY(d.textos()[0].startsWith("No hay un script que ejecutar"));
        p.mdiArea()->closeAllSubWindows();
    }

    // The date of the status bar changes at midnight.
    void fechaAMedianoche() {
        FakeDialogs& d = FakeDialogs::actual();
        d.ahora = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
        Tfprincipal p;
        auto* fecha = p.findChild<QLabel*>("Panel1");
        auto* medianoche = p.findChild<QTimer*>("TimerFecha");
        QCOMPARE(fecha->text(), QString("31/12/2026"));
        QVERIFY(medianoche->isActive());
        QVERIFY(medianoche->interval() >= 1000 && medianoche->interval() <= 2000);
        d.ahora = QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1));
        medianoche->start(0);
        QTRY_COMPARE(fecha->text(), QString("01/01/2027"));
        // The next change is a day away.
        QVERIFY(medianoche->interval() > 86000000);
        d.ahora = QDateTime(QDate(2026, 12, 11), QTime(10, 30, 0));
    }

    // Size, place and state of the window are those of the last session at
    // this workstation; a window closed at the login leaves nothing.
    void ventanaRecordada() {
        QTemporaryDir estacion;
        QRect antes;
        {
            Tfprincipal p;
            p.sesion().dir_aplicacion = estacion.path();
            p.pendiente_acceso = false;
            p.show();
            QVERIFY(QTest::qWaitForWindowExposed(&p));
            p.move(37, 21);
            QTRY_COMPARE(p.pos(), QPoint(37, 21));
            antes = p.geometry();
            p.close();
        }
        QVERIFY(QFile::exists(ajustes::archivo(estacion.path())));
        Tfprincipal p;
        p.sesion().dir_aplicacion = estacion.path();
        p.pendiente_acceso = false;
        p.mostrar();
        QVERIFY(!p.isMaximized());
        QCOMPARE(p.geometry(), antes);
        p.close();
        // A damaged file: the whole screen, as at the first start.
        QFile danado(ajustes::archivo(estacion.path()));
        QVERIFY(danado.open(QIODevice::WriteOnly));
        danado.write("[principal]\ngeometria=@ByteArray(basura)\n");
        danado.close();
        Tfprincipal nueva;
        nueva.sesion().dir_aplicacion = estacion.path();
        nueva.pendiente_acceso = false;
        nueva.mostrar();
        QTRY_VERIFY(nueva.isMaximized());
        nueva.close();

        QTemporaryDir sinSesion;
        Tfprincipal otra;
        otra.sesion().dir_aplicacion = sinSesion.path();
        otra.close();
        QVERIFY(!QFile::exists(ajustes::archivo(sinSesion.path())));
    }

    // The tool buttons show the desktop theme's pictures where it has them
    // (a printer, users), the console's own elsewhere; never Qt's generic ones.
    void iconosDeLasHerramientas() {
        const auto restaurar =
            qScopeGuard([tema = QIcon::themeName(), rutas = QIcon::themeSearchPaths()] {
                QIcon::setThemeName(tema);
                QIcon::setThemeSearchPaths(rutas);
            });
        QIcon::setThemeSearchPaths({"/usr/share/icons"});
        QIcon::setThemeName("Adwaita");
        if (!QIcon::hasThemeIcon("printer"))
            QSKIP("the Adwaita icon theme is not installed");
        Tfprincipal p;
        const QIcon impresoras = p.findChild<QToolButton*>("sButton2")->icon();
        QCOMPARE(impresoras.name(), QString("printer"));
        QCOMPARE(p.findChild<QToolButton*>("sButton3")->icon().name(), QString("system-users"));
        // Adwaita has no database: the console's own.
        const QIcon consulta = p.findChild<QToolButton*>("AdvGlowButton1")->icon();
        QVERIFY(consulta.name().isEmpty());
        QCOMPARE(consulta.pixmap(32).toImage(),
                 imagenes::dibujoHerramienta(imagenes::Herramienta::Consulta, 32).toImage());
        QIcon::setThemeName("ninguno");
        Tfprincipal sinTema;
        QCOMPARE(sinTema.findChild<QToolButton*>("sButton2")->icon().pixmap(32).toImage(),
                 imagenes::dibujoHerramienta(imagenes::Herramienta::Impresoras, 32).toImage());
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
        QVERIFY(activa(p));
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

    // A child opens at its form's size also as the first window of the area,
    // not at the smaller size its layout asks for.
    void hijaConElTamanoDeSuFormulario() {
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        p.resize(1200, 800);
        QVERIFY(activa(p));
        p.findChild<QToolButton*>("AdvGlowButton1")->click();
        QMdiSubWindow* consola = p.mdiArea()->activeSubWindow();
        QVERIFY(consola && !consola->isMaximized());
        QCOMPARE(consola->widget()->size(), QSize(900, 560));
        p.mdiArea()->closeAllSubWindows();
    }

    // In a small main window a child never opens past the area: shrunk to
    // it where its form is taller or wider, never below the least size its
    // layout needs, and left as it is where it fits.
    void hijaDentroDelArea_data() {
        QTest::addColumn<QSize>("formulario");
        QTest::addColumn<QSize>("minimo");
        QTest::newRow("cabe") << QSize(300, 200) << QSize();
        QTest::newRow("más alta") << QSize(400, 2000) << QSize();
        QTest::newRow("más ancha y más alta") << QSize(3000, 2000) << QSize(200, 150);
        QTest::newRow("su mínimo no cabe") << QSize(3000, 2000) << QSize(1400, 100);
    }
    void hijaDentroDelArea() {
        QFETCH(QSize, formulario);
        QFETCH(QSize, minimo);
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        p.resize(p.minimumSizeHint()); // its side buttons set how small it gets
        QVERIFY(activa(p));
        const QSize area = p.mdiArea()->viewport()->size();
        auto* ventana = new QWidget;
        (new QVBoxLayout(ventana))->addWidget(new QPlainTextEdit(ventana));
        ventana->setMinimumSize(minimo);
        ventana->resize(formulario);
        p.abrirHija(ventana);
        QMdiSubWindow* marco = p.mdiArea()->activeSubWindow();
        QCOMPARE(marco->widget(), ventana);
        QVERIFY(ventana->width() >= minimo.width() && ventana->height() >= minimo.height());
        if (formulario.width() <= area.width() && formulario.height() <= area.height())
            QCOMPARE(ventana->size(), formulario);
        else if (minimo.width() <= area.width())
            QVERIFY2(QRect(QPoint(), area).contains(marco->geometry()),
                     qPrintable(QStringLiteral("%1x%2 en %3x%4")
                                    .arg(marco->width())
                                    .arg(marco->height())
                                    .arg(area.width())
                                    .arg(area.height())));
        else
            QCOMPARE(marco->height(), area.height());
        p.mdiArea()->closeAllSubWindows();
    }

    // The SQL console's form is wider than the area of the smallest main
    // window.
    void consolaEnVentanaPequena() {
        Tfprincipal p;
        iniciarMarco(p, ubicacion, "GERENTE", "gerente", "001", carpeta.path());
        p.resize(p.minimumSizeHint());
        QVERIFY(activa(p));
        p.findChild<QToolButton*>("AdvGlowButton1")->click();
        QMdiSubWindow* consola = p.mdiArea()->activeSubWindow();
        QVERIFY(consola && !consola->isMaximized());
        QVERIFY(p.mdiArea()->viewport()->rect().contains(consola->geometry()));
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
        // Closed, and asked for again before its deletion came: a new one
        // opens and stays, instead of the closed one brought to the front.
        QPointer<QWidget> cerrada = p.mdiArea()->activeSubWindow()->widget();
        cerrada->close();
        boton->click();
        QVERIFY(p.mdiArea()->activeSubWindow()->widget() != cerrada);
        QPointer<QWidget> nueva = p.mdiArea()->activeSubWindow()->widget();
        QTRY_VERIFY(!cerrada);
        QVERIFY(nueva && nueva->isVisible());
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

    // An option the console does not know is said, not ignored; Qt's own
    // are Qt's.
    void opcionDesconocida() {
        QProcess programa;
        programa.setWorkingDirectory(carpeta.path());
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("QT_QPA_PLATFORM", "offscreen");
        programa.setProcessEnvironment(entorno);
        programa.start(PROGRAMA, {"-style", "Fusion", "--no-existe"});
        QVERIFY(programa.waitForFinished(20000));
        QCOMPARE(programa.exitCode(), 2);
        const QString error = QString::fromUtf8(programa.readAllStandardError());
        QVERIFY2(error.contains("opción desconocida: --no-existe"), qPrintable(error));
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
