// Pictures of the console for the README: the program's own main window on
// fresh demo databases, driven as an administrator would drive it, under a
// real X server with a window manager (scripts/screenshots sets them up).
// Each picture is the whole screen, with the window manager's frames.
//
//   capturas <folder> [step...]     (steps: usuarios auditoria configuracion consola
//                                    consola-leyendo script-varias ayuda seguridad
//                                    revision)
//
// With CAPTURAS_TEMA=oscuro (a dark desktop) it takes the login and the SQL
// console only, as 21-oscuro-acceso and 22-oscuro-consola-sql.
#include "access/companias.h"
#include "access/ctrlacceso.h"
#include "audit/auditoria.h"
#include "common/bitacora.h"
#include "common/tablaspropias.h"
#include "config/configuracion.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/application.h"
#include "shell/aspecto.h"
#include "shell/principal.h"
#include "support/cups.h"
#include "support/servidor.h"
#include "tools/conssql.h"
#include "tools/ejecutasql.h"
#include "tools/lecturafondo.h"
#include "users/accesousuario.h"
#include "users/compusuario.h"
#include "users/listasderechos.h"
#include "users/seguridad/arbolopciones.h"
#include "users/seguridad/paginabitacora.h"
#include "users/seguridad/paginafirmas.h"
#include "users/seguridad/paginamatriz.h"
#include "users/seguridad/paginaquien.h"
#include "users/seguridad/paginareglas.h"
#include "users/seguridad/paginarevision.h"
#include "users/seguridad/reglas.h"
#include "users/seguridad/ventana.h"
#include "users/usuarios.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>

namespace {

QString g_carpeta;
int g_fallos = 0;
// Under a dark desktop (CAPTURAS_TEMA=oscuro) only the pictures named here
// are taken, under their own names.
bool g_oscuro = false;
const QHash<QString, QString> kOscuras = {
    {QStringLiteral("01-acceso"), QStringLiteral("21-oscuro-acceso")},
    {QStringLiteral("15-consola-sql"), QStringLiteral("22-oscuro-consola-sql")}};

// Lets the window manager place and the windows paint, then takes the
// screen. With CAPTURAS_VENTANAS=<folder> the active window alone is also
// saved there, without the window manager's frame, to look at its edges.
void capturar(const QString& pedido) {
    if (g_oscuro && !kOscuras.contains(pedido))
        return;
    const QString nombre = g_oscuro ? kOscuras.value(pedido) : pedido;
    QTest::qWait(700);
    if (const QString aparte = qEnvironmentVariable("CAPTURAS_VENTANAS"); !aparte.isEmpty())
        if (QWidget* activa = QApplication::activeWindow())
            activa->grab().save(QDir(aparte).filePath(nombre + QStringLiteral(".png")));
    const QString archivo = QDir(g_carpeta).filePath(nombre + QStringLiteral(".png"));
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(archivo)) {
        std::fprintf(stderr, "capturas: no se pudo escribir %s\n", qPrintable(archivo));
        ++g_fallos;
        return;
    }
    std::printf("%s\n", qPrintable(archivo));
}

// Waits for a condition while the program works; false when time is up.
bool esperar(const std::function<bool()>& condicion, int milisegundos = 20000) {
    if (QTest::qWaitFor(condicion, milisegundos))
        return true;
    std::fprintf(stderr, "capturas: tiempo agotado\n");
    ++g_fallos;
    return false;
}

template <typename T> T* hija(QMdiArea* mdi) {
    QMdiSubWindow* activa = mdi->activeSubWindow();
    return activa ? qobject_cast<T*>(activa->widget()) : nullptr;
}

// The application folder of the demo: server list and report project.
void prepararCarpeta(const QString& carpeta, const QString& ubicacion) {
    QDir(carpeta).mkpath(QStringLiteral("mantenimiento/reportes"));
    QFile servidores(QDir(carpeta).filePath(QStringLiteral("SERVIDORES.cfg")));
    if (servidores.open(QIODevice::WriteOnly))
        servidores.write((ubicacion + QStringLiteral("\r\n")).toLatin1());
    QFile::copy(QStringLiteral(SOURCE_DIR "/resources/auditoria.rav"),
                QDir(carpeta).filePath(QStringLiteral("mantenimiento/reportes/auditoria.rav")));
}

void inicio(Tfprincipal& principal, const QString& ubicacion) {
    alAbrirModal(QStringLiteral("facceso"), [ubicacion](QWidget* w) {
        auto* d = static_cast<Tfacceso*>(w);
        d->Servidor->setEditText(ubicacion);
        // The server's administrator: the reconciliation reads its accounts.
        d->Tusua->setText(QStringLiteral("SYSDBA"));
        d->TClave->setText(ServidorPrueba::instancia().claveSysdba());
        d->Tusua->setFocus();
        capturar(QStringLiteral("01-acceso"));
        QTest::keyClick(d->Tusua, Qt::Key_F2);
    });
    alAbrirModal(QStringLiteral("fcompanias"), [](QWidget* w) {
        auto* d = static_cast<Tfcompanias*>(w);
        capturar(QStringLiteral("02-companias"));
        d->CCompania->locate({QStringLiteral("COMP_COD")}, {QStringLiteral("001")});
        QTest::keyClick(d->DBGrid1, Qt::Key_F10);
    });
    principal.showMaximized();
    if (esperar([&] { return !principal.pendiente_acceso; }))
        capturar(QStringLiteral("03-principal"));
}

// A few options of the invoicing module flipped, as clicks in the tree do.
void cambiarOpciones(Tfaccesousuario& derechos) {
    const auto modulos =
        derechos.TreeView1->findItems(QStringLiteral("FACTURACION"), Qt::MatchExactly);
    if (modulos.isEmpty() || modulos.first()->childCount() == 0)
        return;
    QTreeWidgetItem* grupo = modulos.first()->child(0);
    derechos.TreeView1->setCurrentItem(modulos.first());
    derechos.TreeView1->setCurrentItem(grupo);
    for (int i = 0; i < std::min(4, grupo->childCount()); ++i)
        derechos.TreeView1->setCurrentItem(grupo->child(i));
    derechos.TreeView1->scrollToItem(grupo);
}

// The user list, a user's companies and that user's access rights.
void listaDeUsuarios(Tfprincipal& principal) {
    alAbrirModal(QStringLiteral("fusuarios"), [](QWidget* w) {
        auto* lista = static_cast<Tfusuarios*>(w);
        capturar(QStringLiteral("04-usuarios"));
        alAbrirModal(QStringLiteral("fconciliacion"), [](QWidget* ventana) {
            auto* grilla = ventana->findChild<platform::DataGrid*>();
            esperar([grilla] {
                return grilla && grilla->dataSet() && grilla->dataSet()->isOpen() &&
                       grilla->dataSet()->rowCount() > 0;
            });
            capturar(QStringLiteral("05-conciliacion"));
            ventana->close();
        });
        QTest::keyClick(lista->DBGridEh1, Qt::Key_F6);
        alAbrirModal(QStringLiteral("fnvousuario"), [](QWidget* dialogo) {
            auto* nombre = dialogo->findChild<QLineEdit*>(QStringLiteral("DBEdit2"));
            if (nombre)
                nombre->setText(
                    QStringLiteral("María Fernanda Castañeda de la Torre y Villavicencio "
                                   "Ruiz"));
            capturar(QStringLiteral("06-nuevo-usuario"));
            dialogo->close();
        });
        QTest::keyClick(lista->DBGridEh1, Qt::Key_F5);
        lista->CUsuarios->locate({QStringLiteral("USUA_COD")}, {QStringLiteral("CAJERO")});
        alAbrirModal(QStringLiteral("fcompusuario"), [](QWidget* w) {
            auto* companias = static_cast<Tfcompusuario*>(w);
            capturar(QStringLiteral("07-companias-usuario"));
            alAbrirModal(QStringLiteral("faccesousuario"), [](QWidget* editor) {
                auto* derechos = static_cast<Tfaccesousuario*>(editor);
                capturar(QStringLiteral("08-derechos"));
                cambiarOpciones(*derechos);
                capturar(QStringLiteral("09-derechos-cambios"));
                alAbrirModal(QStringLiteral("fcomparacion"), [](QWidget* ventana) {
                    auto* comparacion = static_cast<Tfcomparacion*>(ventana);
                    const int otro = comparacion->Usua->findText(QStringLiteral("VENDE01"));
                    comparacion->Usua->setCurrentIndex(otro);
                    comparacion->comparar(QStringLiteral("VENDE01"));
                    capturar(QStringLiteral("10-comparacion"));
                    comparacion->close();
                });
                QTest::keyClick(derechos->TreeView1, Qt::Key_F7);
                derechos->close();
            });
            companias->Provisional->locate({QStringLiteral("CODCIA")}, {QStringLiteral("001")});
            QTest::keyClick(companias->DBGridEh1, Qt::Key_F8);
            companias->close();
        });
        QTest::keyClick(lista->DBGridEh1, Qt::Key_F8);
        lista->close();
    });
    principal.sButton3Click();
}

// The audit report of the working company in the preview.
void informeDeAuditoria(Tfprincipal& principal) {
    principal.sButton1Click();
    auto* ventana = hija<Tfauditoria>(principal.mdiArea());
    if (!ventana)
        return;
    ventana->Fecini->setDate(QDate(2026, 1, 1));
    ventana->Fecfin->setDate(QDate(2026, 12, 31));
    capturar(QStringLiteral("11-auditoria"));
    // The report engine's own options dialog: to the preview.
    alAbrirModal(QStringLiteral("ReportSetupDialog"), [](QWidget* w) {
        capturar(QStringLiteral("12-opciones-informe"));
        if (auto* vista = w->findChild<QWidget*>(QStringLiteral("destinoVista")))
            QTest::mouseClick(vista, Qt::LeftButton);
        alAbrirModal(QStringLiteral("VistaPreliminar"), [](QWidget* vista) {
            capturar(QStringLiteral("13-vista-preliminar"));
            vista->close();
        });
        if (auto* ok = w->findChild<QWidget*>(QStringLiteral("aceptar")))
            QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::keyClick(ventana->Fecini, Qt::Key_F2);
}

// The configuration of the printing of invoices, with its printers.
void configuracion(Tfprincipal& principal) {
    principal.sButton4Click();
    auto* ventana = hija<Tfconfiguracion>(principal.mdiArea());
    if (!ventana)
        return;
    const auto encontrados = ventana->TreeView1->findItems(QStringLiteral("IMPRESION"),
                                                           Qt::MatchExactly | Qt::MatchRecursive);
    if (!encontrados.isEmpty())
        ventana->TreeView1->setCurrentItem(encontrados.first());
    capturar(QStringLiteral("14-configuracion"));
    ventana->close();
}

// A free query over the audit trail in the SQL console.
void consola(Tfprincipal& principal) {
    principal.AdvGlowButton1Click();
    auto* ventana = hija<Tfconssql>(principal.mdiArea());
    if (!ventana)
        return;
    ventana->Memo1->setPlainText(
        QStringLiteral("select f.fact_num, f.fact_fecha, f.vend_cod, f.fact_total,\n"
                       "       f.fact_total * 1.19 as con_iva\n"
                       "from facturas f order by f.fact_total desc"));
    ventana->SpeedButton5Click();
    esperar([&] { return ventana->CRepAuditor->isOpen() && !ventana->lectura->leyendo(); });
    capturar(QStringLiteral("15-consola-sql"));
}

// The console while the rows of a long result arrive: the first ones on
// screen, the count under the grid, "Cancelar" at hand.
void consolaLeyendo(Tfprincipal& principal) {
    principal.AdvGlowButton1Click();
    auto* ventana = hija<Tfconssql>(principal.mdiArea());
    if (!ventana)
        return;
    ventana->parentWidget()->showMaximized();
    ventana->Memo1->setPlainText(
        QStringLiteral("select a.rdb$relation_name, a.rdb$field_name, b.rdb$field_position\n"
                       "from rdb$relation_fields a cross join rdb$relation_fields b\n"
                       "  cross join rdb$relation_fields c"));
    ventana->SpeedButton5Click();
    esperar([&] { return ventana->CRepAuditor->rowCount() > 0; });
    capturar(QStringLiteral("16-consola-leyendo"));
    ventana->lectura->cancelar();
    esperar([&] { return !ventana->lectura->leyendo(); });
    ventana->close();
}

// One script on the three companies' main databases, failing in the
// second: its sections, and the third not run.
void scriptVariasCompanias(Tfprincipal& principal) {
    const QString tabla = QStringLiteral("VERSION_ESQUEMA");
    ServidorPrueba::instancia().isql(
        ServidorPrueba::ruta(principal.sesion().ubicaciondb(), QStringLiteral("002/orvilex.fdb")),
        QStringLiteral("create table %1 (numero integer); commit;").arg(tabla));
    principal.AdvGlowButton2Click();
    auto* ventana = hija<Tfejecutasql>(principal.mdiArea());
    if (!ventana)
        return;
    ventana->parentWidget()->showMaximized();
    for (int i = 0; i < ventana->ListaCompanias->count(); ++i)
        ventana->ListaCompanias->item(i)->setCheckState(Qt::Checked);
    ventana->Memo1->setPlainText(
        QStringLiteral("create table %1 (numero integer);\ncommit;\n"
                       "insert into %1 values (2);\ncommit;\n"
                       "select 'Base: ' || mon$database_name from mon$database;")
            .arg(tabla));
    // The summary's message box at the end (unnamed, the only modal then).
    alAbrirModal(QString(), [](QWidget* caja) {
        capturar(QStringLiteral("17-script-aviso"));
        QTest::keyClick(caja, Qt::Key_Return);
    });
    ventana->SpeedButton5Click();
    esperar([&] { return !ventana->ejecutando(); }, 60000);
    capturar(QStringLiteral("18-script-varias-companias"));
    ventana->close();
}

// The manual of the "Ayuda" menu, and "Acerca de".
void ayuda(Tfprincipal& principal) {
    principal.findChild<QAction*>(QStringLiteral("Contenido1"))->trigger();
    capturar(QStringLiteral("19-manual"));
    if (auto* manual = principal.findChild<QDialog*>(QStringLiteral("fayuda")))
        manual->close();
    alAbrirModal(QString(), [](QWidget* caja) {
        capturar(QStringLiteral("20-acerca-de"));
        QTest::keyClick(caja, Qt::Key_Return);
    });
    principal.findChild<QAction*>(QStringLiteral("AcercaDe1"))->trigger();
}

// "Seguridad de accesos": who may register an invoice, a company's matrix,
// and a rule of incompatible duties that CAJERO breaks in 001 (stored
// first, as the administrator would have defined it).
void seguridadDeAccesos(Tfprincipal& principal, const QString& ubicacion) {
    {
        const auto general = ServidorPrueba::instancia().conexionSysdba(
            ServidorPrueba::ruta(ubicacion, QStringLiteral("general.fdb")),
            QStringLiteral("capturas_reglas"));
        const comun::TablasPropias propias(QStringLiteral("general"));
        propias.crear(*general, propias.faltan(*general));
        seguridad::Regla regla{
            0,
            QStringLiteral("Facturar y cobrar"),
            QStringLiteral("Quien registra o anula facturas no recibe el pago"),
            {{{QStringLiteral("FACTURACION"), 20}, {QStringLiteral("FACTURACION"), 22}},
             {{QStringLiteral("CAJA"), 20}}}};
        seguridad::grabarRegla(*general, regla,
                               {QStringLiteral("SYSDBA"), QStringLiteral("capturas"), {}});
    }
    principal.sButton6Click();
    auto* ventana = hija<seguridad::Tfseguridad>(principal.mdiArea());
    if (!ventana || !esperar([&] { return !ventana->LResumen->text().isEmpty(); }))
        return;
    ventana->parentWidget()->showMaximized();
    const int opcion = seguridad::opcionesDe(QStringLiteral("FACTURACION"), 20).value(0);
    for (QTreeWidgetItem* item : ventana->quien->Arbol->TreeView1->findItems(
             QStringLiteral("Registrar"), Qt::MatchExactly | Qt::MatchRecursive))
        if (item->data(0, Qt::UserRole).toInt() == opcion)
            ventana->quien->Arbol->TreeView1->setCurrentItem(item);
    capturar(QStringLiteral("23-seguridad-quien-puede"));
    ventana->Paginas->setCurrentWidget(ventana->matriz);
    capturar(QStringLiteral("24-seguridad-matriz"));
    ventana->Paginas->setCurrentWidget(ventana->reglas);
    capturar(QStringLiteral("25-seguridad-reglas"));
    ventana->Paginas->setCurrentWidget(ventana->incompatibilidades);
    capturar(QStringLiteral("26-seguridad-incompatibilidades"));
    ventana->close();
}

// "Bitácora de cambios" with a few changes logged as the console writes
// them, then "Revisión de accesos": a review signed, and CAJERO made an
// administrator with isql afterwards, which no row of the log explains.
void bitacoraYRevision(Tfprincipal& principal, const QString& ubicacion) {
    const QList<bitacora::Entrada> general{
        {QStringLiteral("Usuario nuevo"),
         QStringLiteral("AUXCONT"),
         QStringLiteral("AUXCONT"),
         {},
         QStringLiteral("Auxiliar contable de la sede norte"),
         {}},
        {QStringLiteral("Acceso a compañía"), QStringLiteral("AUXCONT"), QStringLiteral("otorgado"),
         QStringLiteral("sin acceso"), QStringLiteral("con acceso"), QStringLiteral("001")},
        {QStringLiteral("Cuenta del servidor"),
         QStringLiteral("AUXCONT"),
         QStringLiteral("crear"),
         {},
         QStringLiteral("hecho"),
         {}}};
    const QList<bitacora::Entrada> compania{
        {QStringLiteral("Usuario en compañía"),
         QStringLiteral("AUXCONT"),
         QStringLiteral("creado al dar acceso"),
         {},
         QStringLiteral("año 2026, periodo 3, sucursal 0"),
         {}},
        {QStringLiteral("Derechos"),
         QStringLiteral("AUXCONT"),
         QStringLiteral("grabados"),
         QStringLiteral("0 concedidas"),
         QStringLiteral("14 concedidas; concede CONTABILIDAD 1-12 · BANCOS 3, 7"),
         {}},
        {QStringLiteral("Derechos"),
         QStringLiteral("CAJERO"),
         QStringLiteral("grabados"),
         QStringLiteral("31 concedidas"),
         QStringLiteral("30 concedidas; retira FACTURACION 22"),
         {}}};
    for (const bool esGeneral : {true, false}) {
        const auto conexion = ServidorPrueba::instancia().conexionSysdba(
            ServidorPrueba::ruta(ubicacion, esGeneral ? QStringLiteral("general.fdb")
                                                      : QStringLiteral("001/contabil.fdb")),
            QStringLiteral("capturas_bitacora"));
        const comun::TablasPropias propias(esGeneral ? QStringLiteral("general")
                                                     : QStringLiteral("compania"));
        propias.crear(*conexion, propias.faltan(*conexion));
        bitacora::anotarAparte(*conexion,
                               {QStringLiteral("SYSDBA"), QStringLiteral("CONTAB-02"),
                                esGeneral ? QString() : QStringLiteral("001")},
                               esGeneral ? general : compania);
    }
    principal.sButton6Click();
    auto* ventana = hija<seguridad::Tfseguridad>(principal.mdiArea());
    if (!ventana || !esperar([&] { return !ventana->LResumen->text().isEmpty(); }))
        return;
    ventana->parentWidget()->showMaximized();
    ventana->Paginas->setCurrentWidget(ventana->bitacoraCambios);
    ventana->bitacoraCambios->SBConsultarClick();
    capturar(QStringLiteral("27-bitacora-de-cambios"));
    ventana->Paginas->setCurrentWidget(ventana->revisionAccesos);
    ventana->revisionAccesos->Nota->setText(QStringLiteral("Revisión trimestral de accesos"));
    // The sign-off shows its seal, then offers to save it as a PDF.
    alAbrirModal(QString(), [](QWidget* caja) {
        capturar(QStringLiteral("28b-sello-de-la-revision"));
        static_cast<QDialog*>(caja)->accept();
    });
    alAbrirModal(QStringLiteral("QFileDialog"),
                 [](QWidget* dialogo) { static_cast<QDialog*>(dialogo)->reject(); });
    ventana->revisionAccesos->SBFirmarClick();
    ServidorPrueba::instancia().isql(
        ServidorPrueba::ruta(ubicacion, QStringLiteral("general.fdb")),
        QStringLiteral("update usuario set usua_admin = 'S' where usua_cod = 'CAJERO'; commit;"));
    ventana->SpeedButton5Click();
    esperar([&] { return !ventana->leyendo(); });
    ventana->revisionAccesos->SBCompararClick();
    capturar(QStringLiteral("28-revision-de-accesos"));
    ventana->close();
}

// The security review of the demo server, with the password trial the
// administrator agrees to, in the security window at its opening size.
void revisionSeguridad(Tfprincipal& principal) {
    principal.sButton6Click();
    auto* ventana = hija<seguridad::Tfseguridad>(principal.mdiArea());
    if (!ventana || !esperar([&] { return !ventana->LResumen->text().isEmpty(); }))
        return;
    ventana->Paginas->setCurrentWidget(ventana->revision);
    QTest::keyClick(ventana, Qt::Key_F9);
    alAbrirModal(QString(), [](QWidget* caja) {
        capturar(QStringLiteral("30-revision-claves"));
        for (QPushButton* b : caja->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Sí"))
                b->click();
    });
    QTest::keyClick(ventana, Qt::Key_F7);
    esperar([ventana] { return !ventana->revision->probando(); }, 60000);
    capturar(QStringLiteral("29-revision-seguridad"));
    ventana->close();
}

} // namespace

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    platform::installSpanishTranslations();
    aplicarAspecto(app);
    g_oscuro = qEnvironmentVariable("CAPTURAS_TEMA") == QLatin1String("oscuro");
    g_carpeta = QDir(app.arguments().value(1, QStringLiteral("."))).absolutePath();
    QDir().mkpath(g_carpeta);

    // CAPTURAS_TRAZA=1 says every few seconds which modal window is open.
    QTimer traza;
    if (qEnvironmentVariableIsSet("CAPTURAS_TRAZA")) {
        QObject::connect(&traza, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            std::fprintf(stderr, "capturas: modal %s, activa %s\n",
                         modal ? qPrintable(modal->objectName()) : "-",
                         QApplication::activeWindow()
                             ? qPrintable(QApplication::activeWindow()->objectName())
                             : "-");
        });
        traza.start(3000);
    }
    ServidorCups::instancia();
    const QString ubicacion = ServidorPrueba::instancia().crearDatos();
    QTemporaryDir carpeta;
    prepararCarpeta(carpeta.path(), ubicacion);
    QDir::setCurrent(carpeta.path());

    {
        Tfprincipal principal;
        principal.resize(principal.screen()->availableSize());
        inicio(principal, ubicacion);
        const QList<std::pair<QString, void (*)(Tfprincipal&)>> pasos = {
            {QStringLiteral("usuarios"), listaDeUsuarios},
            {QStringLiteral("auditoria"), informeDeAuditoria},
            {QStringLiteral("configuracion"), configuracion},
            {QStringLiteral("consola"), consola},
            {QStringLiteral("consola-leyendo"), consolaLeyendo},
            {QStringLiteral("script-varias"), scriptVariasCompanias},
            {QStringLiteral("ayuda"), ayuda}};
        const QStringList elegidos = app.arguments().mid(2);
        for (const auto& [nombre, paso] : pasos)
            if (elegidos.isEmpty() || elegidos.contains(nombre))
                paso(principal);
        if (elegidos.isEmpty() || elegidos.contains(QStringLiteral("seguridad")))
            seguridadDeAccesos(principal, ubicacion);
        if (elegidos.isEmpty() || elegidos.contains(QStringLiteral("bitacora")))
            bitacoraYRevision(principal, ubicacion);
        if (elegidos.isEmpty() || elegidos.contains(QStringLiteral("revision")))
            revisionSeguridad(principal);
        principal.mdiArea()->closeAllSubWindows();
    }
    return g_fallos == 0 ? 0 : 1;
}
