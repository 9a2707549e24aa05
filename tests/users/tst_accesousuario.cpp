// The access-rights editor against the test server: reading, toggling,
// saving in one transaction, copying, the profile and the branch, and the
// company connection back on the working company.
#include "apoyo.h"
#include "common/salidagrilla.h"
#include "common/tablaspropias.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/testmain.h"
#include "users/accesousuario.h"
#include "users/listasderechos.h"
#include "users/reporteaccesos.h"
#include "users/seguridad/reglas.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using Estados = QList<int>;

class TstAccesoUsuario : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Sesion> p;

    // A user of the general database with a row in the company databases given.
    void usuario(const QString& codigo, const QStringList& companias, const QString& admin = "N") {
        apoyo::sql(ubicacion, "general.fdb",
                   QStringLiteral("insert into usuario values ('%1', 'Nombre %1', '%2'); commit;")
                       .arg(codigo, admin));
        for (const QString& cia : companias)
            apoyo::sql(ubicacion, cia + "/contabil.fdb",
                       QStringLiteral("insert into usuario (user_cod, sucu_id) values ('%1', 2); "
                                      "commit;")
                           .arg(codigo));
    }
    void derechos(const QString& cia, const QString& codigo, const QStringList& filas) {
        QString sql;
        for (const QString& f : filas) {
            const QStringList partes = f.split('|');
            sql += QStringLiteral("insert into acceso_usuario values ('%1', '%2', %3, '%4');")
                       .arg(codigo, partes[0], partes[1], partes[2]);
        }
        apoyo::sql(ubicacion, cia + "/contabil.fdb", sql + "commit;");
    }
    // The stored rights as "MODULE|number|S", in storage order.
    QStringList guardados(const QString& cia, const QString& codigo) {
        return apoyo::valores(ubicacion, cia + "/contabil.fdb",
                              QStringLiteral("select acus_modulo || '|' || acus_opcion || '|' || "
                                             "acus_si from acceso_usuario where user_cod = '%1' "
                                             "order by acus_modulo, acus_opcion, acus_si")
                                  .arg(codigo));
    }
    std::unique_ptr<Tfaccesousuario> abrir(const QString& codigo, const QString& cia) {
        auto w = std::make_unique<Tfaccesousuario>(*p, nullptr, codigo, cia);
        w->show();
        return w;
    }
    static QTreeWidgetItem* nodo(Tfaccesousuario& w, const QString& modulo, const QString& grupo,
                                 const QString& opcion = {}) {
        for (QTreeWidgetItemIterator it(w.TreeView1); *it; ++it) {
            QTreeWidgetItem* g = *it;
            if (g->parent() && !g->parent()->parent() && g->parent()->text(0) == modulo &&
                g->text(0) == grupo) {
                if (opcion.isEmpty())
                    return g;
                for (int i = 0; i < g->childCount(); ++i)
                    if (g->child(i)->text(0) == opcion)
                        return g->child(i);
            }
        }
        return nullptr;
    }
    static int estado(Tfaccesousuario& w, const QString& modulo, const QString& grupo,
                      const QString& opcion) {
        return Tfaccesousuario::concedida(nodo(w, modulo, grupo, opcion)) ? 1 : 0;
    }
    static Estados estados(Tfaccesousuario& w) {
        Estados lista;
        for (QTreeWidgetItemIterator it(w.TreeView1); *it; ++it)
            if ((*it)->data(0, Tfaccesousuario::RolEsOpcion).toBool())
                lista << (Tfaccesousuario::concedida(*it) ? 1 : 0);
        return lista;
    }
    // The rows of a list window as "MODULE|group|option|state|state".
    static QStringList filas(ListaDerechos& lista) {
        QStringList texto;
        for (int r = 0; r < lista.Lista->rowCount(); ++r) {
            QStringList celdas;
            for (int c = 0; c < lista.Lista->fieldCount(); ++c)
                celdas << lista.Lista->textAt(r, c);
            texto << celdas.join('|');
        }
        return texto;
    }
    static void voltear(Tfaccesousuario& w, const QString& modulo, const QString& grupo,
                        const QString& opcion) {
        // Selecting the group first makes every selection of an option a flip.
        w.TreeView1->setCurrentItem(nodo(w, modulo, grupo));
        w.TreeView1->setCurrentItem(nodo(w, modulo, grupo, opcion));
    }
    // Rows of `de` granted ("S") whose option `en` has no granted row.
    int concedidasSoloA(const QString& de, const QString& en) {
        return apoyo::cuenta(ubicacion, "001/contabil.fdb",
                             QStringLiteral("select count(*) from acceso_usuario a where "
                                            "a.user_cod = '%1' and a.acus_si = 'S' and not exists "
                                            "(select 1 from acceso_usuario b where b.user_cod = "
                                            "'%2' and b.acus_modulo = a.acus_modulo and "
                                            "b.acus_opcion = a.acus_opcion and b.acus_si = 'S')")
                                 .arg(de, en));
    }
    void enLaCompaniaDeTrabajo() {
        QVERIFY(p->ConMantenim.connected());
        QCOMPARE(p->ConMantenim.param("Database"), p->rutaCompania("001"));
    }

private slots:
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos();
        p = apoyo::sesionAdministrador(ubicacion, "001");
    }
    void init() { FakeDialogs::actual().limpiar(); }

    void sinDerechosTodoCruzadoYGraba727() {
        usuario("TDER1", {"002"});
        auto w = abrir("TDER1", "002");
        QCOMPARE(w->Edit1->text(), "002");
        QCOMPARE(w->Edit3->text(), "Distribuciones Ñandú Ltda.");
        QCOMPARE(w->Edit2->text(), "TDER1");
        QCOMPARE(w->Edit4->text(), "Nombre TDER1");
        QCOMPARE(w->usuario(), QString("TDER1"));
        QCOMPARE(w->compania(), QString("002"));
        QCOMPARE(w->conexion().param("Database"), p->rutaCompania("002"));
        enLaCompaniaDeTrabajo();
        QCOMPARE(estados(*w), Estados(727, 0));
        QTest::keyClick(w.get(), Qt::Key_F2);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList());
        QVERIFY(!w->isVisible());
        const QStringList filas = guardados("002", "TDER1");
        QCOMPARE(filas.size(), 727);
        QCOMPARE(filas.filter("|S").size(), 0);
        QVERIFY(filas.contains("C. X PAGAR|0|N"));
        QCOMPARE(filas.filter(QRegularExpression("^NOMINA\\|90\\|")).size(), 2);
        enLaCompaniaDeTrabajo();
    }

    // Selecting an option flips it; the ticks are stored and read back. Two
    // nodes sharing a number are one right: ticking one ticks both, and
    // both rows are stored with it.
    void marcasSobrevivenGrabarYReabrir() {
        usuario("TDER2", {"001"});
        {
            auto w = abrir("TDER2", "001");
            for (auto [m, g, o] : {std::tuple{"FACTURACION", "Facturas", "Registrar"},
                                   {"BANCOS", "Devolución cheques", "Registrar"},
                                   {"NOMINA", "Dotaciones", "Registrar"},
                                   {"C. X PAGAR", "Cargos", "Buscar"}})
                w->TreeView1->setCurrentItem(nodo(*w, m, g, o));
            QCOMPARE(estado(*w, "BANCOS", "Devolución cheques", "Registrar"), 1);
            // Selecting the node already selected does not flip it back.
            w->TreeView1->setCurrentItem(nodo(*w, "C. X PAGAR", "Cargos", "Buscar"));
            QCOMPARE(estado(*w, "C. X PAGAR", "Cargos", "Buscar"), 1);
            QTest::keyClick(w.get(), Qt::Key_F2);
        }
        const QStringList filas = guardados("001", "TDER2");
        QCOMPARE(filas.filter("|S"),
                 QStringList({"BANCOS|40|S", "C. X PAGAR|11|S", "FACTURACION|20|S", "NOMINA|90|S",
                              "NOMINA|90|S"}));
        auto w = abrir("TDER2", "001");
        QCOMPARE(estado(*w, "FACTURACION", "Facturas", "Registrar"), 1);
        QCOMPARE(estado(*w, "BANCOS", "Devolución cheques", "Registrar"), 1);
        QCOMPARE(estado(*w, "C. X PAGAR", "Cargos", "Buscar"), 1);
        QCOMPARE(estado(*w, "FACTURACION", "Facturas", "Buscar"), 0);
        QCOMPARE(estado(*w, "NOMINA", "Dotaciones", "Registrar"), 1);
        QCOMPARE(estado(*w, "NOMINA", "Mantenimiento", "Nivel de formación"), 1);
        QCOMPARE(estados(*w).count(1), 5);
    }

    // Rows of one number that disagree (left by an older save): both nodes
    // show the first row, which the suite reads; a save without a change
    // keeps both rows; a tick on either node ticks both, says why, and
    // stores both granted.
    void opcionesQueCompartenNumero() {
        usuario("TCOMPAR", {"001"});
        derechos("001", "TCOMPAR", {"NOMINA|90|N", "NOMINA|90|S", "CAJA|0|S"});
        const QStringList antes = guardados("001", "TCOMPAR");
        {
            auto w = abrir("TCOMPAR", "001");
            QCOMPARE(estado(*w, "NOMINA", "Dotaciones", "Registrar"), 0);
            QCOMPARE(estado(*w, "NOMINA", "Mantenimiento", "Nivel de formación"), 0);
            QTest::keyClick(w.get(), Qt::Key_F2);
            QCOMPARE(FakeDialogs::actual().textos(), QStringList());
        }
        const QStringList despues = guardados("001", "TCOMPAR");
        QCOMPARE(despues.size(), 727);
        QVERIFY(despues.contains("NOMINA|90|S"));
        QCOMPARE(despues.filter(QRegularExpression("^NOMINA\\|90\\|")).size(), 2);
        QCOMPARE(despues.filter("|S"), antes.filter("|S"));

        auto w = abrir("TCOMPAR", "001");
        voltear(*w, "NOMINA", "Dotaciones", "Registrar");
        QCOMPARE(estado(*w, "NOMINA", "Mantenimiento", "Nivel de formación"), 1);
        QVERIFY(w->LCompartida->isVisibleTo(w.get()));
        QCOMPARE(w->LCompartida->text(),
                 "La opción 90 de NOMINA es también «Nivel de formación» (Mantenimiento): la "
                 "suite las toma por una sola, así que se marcan juntas.");
        QCOMPARE(w->LPendientes->text(), "Cambios sin grabar: 2 por conceder, 0 por quitar");
        QTest::keyClick(w.get(), Qt::Key_F2);
        QCOMPARE(guardados("001", "TCOMPAR").filter(QRegularExpression("^NOMINA\\|90\\|")),
                 QStringList({"NOMINA|90|S", "NOMINA|90|S"}));
    }

    void flechasVoltean() {
        usuario("TDER3", {"001"});
        auto w = abrir("TDER3", "001");
        w->TreeView1->setFocus();
        w->TreeView1->setCurrentItem(nodo(*w, "CAJA", "Recibos de caja"));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w->TreeView1, Qt::Key_Down);
        QCOMPARE(estado(*w, "CAJA", "Recibos de caja", "Registrar"), 1);
        QCOMPARE(estado(*w, "CAJA", "Recibos de caja", "Buscar"), 1);
        QCOMPARE(estado(*w, "CAJA", "Recibos de caja", "Anular"), 1);
        QCOMPARE(estados(*w).count(1), 3);
        // Nothing is written before F2.
        QCOMPARE(guardados("001", "TDER3"), QStringList());
    }

    // Every profile value shows whole at the opening size, and the user
    // picker's names are neither wrapped nor cut.
    void perfilYSelectorMuestranValoresEnteros() {
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "update usuario set user_email = 'cajero.principal@comercializadora-andina.co' "
                   "where user_cod = 'CAJERO'; commit;");
        auto w = abrir("CAJERO", "001");
        for (QLineEdit* edit : w->Panel4->findChildren<QLineEdit*>())
            QVERIFY2(edit->width() >= edit->fontMetrics().horizontalAdvance(edit->text()) + 8,
                     qPrintable(edit->objectName() + ": " + edit->text()));
        QTest::keyClick(w.get(), Qt::Key_F8); // the copy panel and its picker
        auto* vista = qobject_cast<QTableView*>(w->Usua->view());
        QVERIFY(vista);
        QVERIFY(!vista->wordWrap());
        const QFontMetrics fm = vista->fontMetrics();
        for (int r = 0; r < vista->model()->rowCount(); ++r)
            for (int c = 0; c < 2; ++c) {
                const QString texto = vista->model()->index(r, c).data().toString();
                QVERIFY2(vista->columnWidth(c) >= fm.horizontalAdvance(texto) + 6,
                         qPrintable(texto));
            }
    }

    // The profile boxes are sized from their fields (their length, up to 24
    // characters) also for a user whose texts are short, so that a longer
    // value typed there shows whole.
    void perfilDimensionadoPorSusCampos() {
        auto w = abrir("CAJERO", "001");
        const std::pair<const char*, int> campos[] = {{"USER_NOMBRE", 24},   {"USER_EMAIL", 24},
                                                      {"USER_MAILPASS", 24}, {"COND_NIT", 20},
                                                      {"CAJA_ID", 8},        {"VEND_COD", 8}};
        for (const auto& [campo, caracteres] : campos) {
            auto* caja = w->Panel4->findChild<QLineEdit*>(campo);
            QVERIFY2(caja->width() >=
                         caja->fontMetrics().horizontalAdvance(QString(caracteres, 'n')),
                     campo);
        }
        auto* correo = w->Panel4->findChild<QLineEdit*>("USER_EMAIL");
        correo->setText("ventas.cajero@andina.co");
        correo->setCursorPosition(correo->text().size());
        QVERIFY(correo->width() >= correo->fontMetrics().horizontalAdvance(correo->text()) + 8);
    }

    void modulosNoEditables() {
        auto w = abrir("CAJERO", "001");
        QCOMPARE(w->TreeView1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QTreeWidgetItem* modulo = w->TreeView1->topLevelItem(4);
        QCOMPARE(modulo->text(0), "C. X PAGAR");
        QVERIFY(!(modulo->flags() & Qt::ItemIsEditable));
        QCOMPARE(w->TreeView1->topLevelItemCount(), 14);
        // Never smaller than its 431 x 560 pixels; wider where this font
        // needs room for the profile's values.
        QVERIFY(w->width() >= 431 && w->height() >= 560);
    }

    // What is copied is what is stored for this user; the destination's
    // own rights go.
    void copiaReemplazaLosDelDestino() {
        usuario("TORIG", {"001"});
        usuario("TDEST", {"001"});
        derechos("001", "TORIG", {"CAJA|0|S", "CAJA|1|N", "NOMINA|90|N", "NOMINA|90|S"});
        derechos("001", "TDEST", {"BANCOS|0|S", "CRM|10|S"});
        auto w = abrir("TORIG", "001");
        // An unsaved toggle is not copied, and is undone where a row is stored.
        w->TreeView1->setCurrentItem(nodo(*w, "CAJA", "Cajas", "Buscar"));
        w->TreeView1->setCurrentItem(nodo(*w, "CRM", "Eventos", "Registrar"));
        QTest::keyClick(w.get(), Qt::Key_F8);
        QVERIFY(w->Panel6->isVisible());
        w->Usua->setCurrentIndex(w->Usua->findText("TDEST"));
        QTest::keyClick(w.get(), Qt::Key_F5);
        QVERIFY(!w->Panel6->isVisible());
        QCOMPARE(guardados("001", "TDEST"),
                 QStringList({"CAJA|0|S", "CAJA|1|N", "NOMINA|90|N", "NOMINA|90|S"}));
        QCOMPARE(guardados("001", "TORIG"), guardados("001", "TDEST"));
        QCOMPARE(estado(*w, "CAJA", "Cajas", "Buscar"), 0);
        QCOMPARE(estado(*w, "CRM", "Eventos", "Registrar"), 1);
        QVERIFY(w->isVisible());
    }

    void copiaRechazada_data() {
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("sin destino") << ""
                                     << "";
        QTest::newRow("administrador")
            << "GERENTE"
            << "No se pueden modificar los permisos de un usuario administrador";
        QTest::newRow("el mismo") << "TMISMO"
                                  << "El usuario destino es el mismo usuario cuyos permisos se "
                                     "copian. Elija otro usuario.";
    }
    void copiaRechazada() {
        QFETCH(QString, destino);
        QFETCH(QString, mensaje);
        if (apoyo::cuenta(ubicacion, "general.fdb",
                          "select count(*) from usuario where usua_cod = 'TMISMO'") == 0) {
            usuario("TMISMO", {"001"});
            derechos("001", "TMISMO", {"CAJA|0|S", "CAJA|1|N"});
        }
        const QStringList antes = guardados("001", "GERENTE");
        auto w = abrir("TMISMO", "001");
        QTest::keyClick(w.get(), Qt::Key_F8);
        w->Usua->setCurrentIndex(w->Usua->findText(destino));
        QCOMPARE(w->Usua->currentText(), destino);
        QTest::keyClick(w.get(), Qt::Key_F5);
        QCOMPARE(FakeDialogs::actual().textos(),
                 mensaje.isEmpty() ? QStringList() : QStringList(mensaje));
        QVERIFY(!w->Panel6->isVisible());
        QCOMPARE(guardados("001", "TMISMO"), QStringList({"CAJA|0|S", "CAJA|1|N"}));
        QCOMPARE(guardados("001", "GERENTE"), antes);
    }

    void escCierraPanelYDespuesVentana() {
        auto w = abrir("CAJERO", "001");
        QTest::keyClick(w.get(), Qt::Key_F8);
        QVERIFY(w->Panel6->isVisible());
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->Panel6->isVisible());
        QVERIFY(w->isVisible());
        // F5 acts only while the copy panel is shown.
        QTest::keyClick(w.get(), Qt::Key_F5);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList());
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        enLaCompaniaDeTrabajo();
    }

    // An insert refused half-way: the earlier rights stay and the
    // administrator is told so.
    void grabacionInterrumpidaConservaLosDerechos() {
        usuario("TFALLA", {"001"});
        derechos("001", "TFALLA", {"CAJA|0|S", "CRM|10|S", "PRODUCCION|62|S"});
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "alter table acceso_usuario add constraint ck_prueba_falla check "
                   "(user_cod <> 'TFALLA' or acus_modulo <> 'PRODUCCION' or acus_opcion <> 62 "
                   "or acus_si = 'S'); commit;");
        const QStringList antes = guardados("001", "TFALLA");
        auto w = abrir("TFALLA", "001");
        // The profile is written before the rights: the message says so.
        auto* cargo = w->findChild<QLineEdit*>("USER_CARGO");
        apoyo::teclear(cargo, "Cajero");
        w->TreeView1->setCurrentItem(nodo(*w, "PRODUCCION", "Informes", "Programación"));
        QTest::keyClick(w.get(), Qt::Key_F2);
        QCOMPARE(FakeDialogs::actual().mensajes.size(), 1);
        QVERIFY2(FakeDialogs::actual().textos()[0].startsWith(
                     "Se grabaron los datos del perfil de TFALLA en la compañía 001. No se "
                     "grabaron los accesos del usuario TFALLA; se conservan los que tenía "
                     "guardados."),
                 qPrintable(FakeDialogs::actual().textos()[0]));
        QCOMPARE(apoyo::valor(ubicacion, "001/contabil.fdb",
                              "select user_cargo from usuario where user_cod = 'TFALLA'"),
                 "Cajero");
        QVERIFY(w->isVisible());
        QCOMPARE(guardados("001", "TFALLA"), antes);
        QCOMPARE(estado(*w, "PRODUCCION", "Informes", "Programación"), 0);
        // Once the option is granted again the same window saves.
        w->TreeView1->setCurrentItem(nodo(*w, "PRODUCCION", "Informes", "Comprobantes"));
        w->TreeView1->setCurrentItem(nodo(*w, "PRODUCCION", "Informes", "Programación"));
        QTest::keyClick(w.get(), Qt::Key_F2);
        QVERIFY(!w->isVisible());
        QCOMPARE(guardados("001", "TFALLA").size(), 727);
    }

    // The profile row and the branch.
    void perfilYSucursal() {
        usuario("TPERF", {"001", "003"});
        {
            auto w = abrir("TPERF", "001");
            QCOMPARE(w->Agencias->count(), 4);
            QCOMPARE(w->Agencias->currentText(), "Sucursal 2 - Norte");
            QVERIFY(w->Agencias->isEnabled());
            auto* nombre = w->Panel4->findChild<QLineEdit*>("USER_NOMBRE");
            auto* caja = w->Panel4->findChild<QLineEdit*>("CAJA_ID");
            apoyo::teclear(nombre, "Ñusta Peña");
            apoyo::teclear(caja, "7");
            w->Agencias->setCurrentIndex(0);
            QTest::keyClick(w.get(), Qt::Key_F2);
            QVERIFY(!w->isVisible());
        }
        QCOMPARE(apoyo::valor(ubicacion, "001/contabil.fdb",
                              "select user_nombre || '|' || caja_id || '|' || sucu_id from "
                              "usuario where user_cod = 'TPERF'"),
                 "Ñusta Peña|7|0");
        {
            auto w = abrir("TPERF", "001");
            QCOMPARE(w->Agencias->currentText(), "Todas");
            w->Agencias->setCurrentIndex(3);
            QTest::keyClick(w.get(), Qt::Key_F2);
        }
        QCOMPARE(apoyo::valor(ubicacion, "001/contabil.fdb",
                              "select sucu_id from usuario where user_cod = 'TPERF'"),
                 "3");
        // A company without branches: the list is empty and disabled, and
        // the save leaves the branch alone.
        auto w = abrir("TPERF", "003");
        QVERIFY(!w->Agencias->isEnabled());
        QCOMPARE(w->Agencias->currentText(), "");
        QTest::keyClick(w.get(), Qt::Key_F2);
        QCOMPARE(apoyo::valor(ubicacion, "003/contabil.fdb",
                              "select sucu_id from usuario where user_cod = 'TPERF'"),
                 "2");
        enLaCompaniaDeTrabajo();
    }

    // No row of the user in the company: nothing to edit and no other row
    // touched; the rights are still saved.
    void sinFilaEnLaCompania() {
        usuario("TSINFILA", {});
        const QStringList antes = apoyo::valores(
            ubicacion, "001/contabil.fdb",
            "select user_cod || '|' || coalesce(user_nombre, '') || '|' || coalesce(sucu_id, -1) "
            "from usuario order by user_cod");
        auto w = abrir("TSINFILA", "001");
        for (QLineEdit* e : w->Panel4->findChildren<QLineEdit*>()) {
            QVERIFY(!e->isEnabled());
            QVERIFY(e->text().isEmpty());
        }
        QVERIFY(!w->Agencias->isEnabled());
        QTest::keyClick(w.get(), Qt::Key_F2);
        QVERIFY(!w->isVisible());
        QCOMPARE(apoyo::valores(ubicacion, "001/contabil.fdb",
                                "select user_cod || '|' || coalesce(user_nombre, '') || '|' || "
                                "coalesce(sucu_id, -1) from usuario order by user_cod"),
                 antes);
        QCOMPARE(guardados("001", "TSINFILA").size(), 727);
    }

    void companiaSinBaseVuelveALaDeTrabajo() {
        try {
            Tfaccesousuario w(*p, nullptr, "CAJERO", "999");
            QFAIL("a missing company database was opened");
        } catch (const platform::DbError&) {
        }
        enLaCompaniaDeTrabajo();
    }

    // The pending line and list follow every flip against what is stored,
    // and are empty once F2 has written them.
    void cambiosPendientes() {
        usuario("TPEND", {"001"});
        derechos("001", "TPEND", {"CAJA|0|S", "CAJA|1|N", "CRM|10|S"});
        auto w = abrir("TPEND", "001");
        QCOMPARE(w->LPendientes->text(), "");
        QTest::keyClick(w.get(), Qt::Key_F6);
        QCOMPARE(FakeDialogs::actual().textos(), QStringList("No hay cambios sin grabar."));

        voltear(*w, "CAJA", "Cajas", "Crear");            // stored S: revoked
        voltear(*w, "CAJA", "Cajas", "Buscar");           // stored N: granted
        voltear(*w, "FACTURACION", "Facturas", "Anular"); // no row: granted
        voltear(*w, "CRM", "Eventos", "Registrar");       // flipped twice: no change
        voltear(*w, "CRM", "Eventos", "Registrar");
        QCOMPARE(w->LPendientes->text(), "Cambios sin grabar: 2 por conceder, 1 por quitar");

        QStringList lista;
        QString resumen, titulos;
        alAbrirModal("fcambiospendientes", [&](QWidget* v) {
            auto* l = static_cast<Tfcambiospendientes*>(v);
            lista = filas(*l);
            resumen = l->LResumen->text();
            titulos = l->DBGridEh1->columnTitle(3) + "|" + l->DBGridEh1->columnTitle(4);
            QVERIFY(l->isModal());
            QTest::keyClick(l, Qt::Key_Escape);
        });
        w->SpeedButton9->click();
        QCOMPARE(lista, QStringList({"FACTURACION|Facturas|Anular|Sin registro|Sí",
                                     "CAJA|Cajas|Crear|Sí|No", "CAJA|Cajas|Buscar|No|Sí"}));
        QCOMPARE(titulos, "Guardado|Nuevo");
        QCOMPARE(resumen, "Cambios sin grabar: 2 por conceder, 1 por quitar. Por módulo: "
                          "FACTURACION 1, CAJA 2");

        QTest::keyClick(w.get(), Qt::Key_F2);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->LPendientes->text(), "");
        auto otra = abrir("TPEND", "001");
        QCOMPARE(otra->LPendientes->text(), "");
        QCOMPARE(estado(*otra, "FACTURACION", "Facturas", "Anular"), 1);
    }

    // Choosing a destination tells what F5 would do to it, counted as the
    // stored rows say; F5 then copies as always.
    void efectoDeLaCopia_data() {
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QStringList>("filasDestino");
        QTest::addColumn<QString>("aviso"); // empty: the counts
        QTest::newRow("con derechos")
            << "TCDEST1" << QStringList{"CAJA|0|S", "CAJA|1|S", "BANCOS|0|N", "CRM|10|S"} << "";
        QTest::newRow("sin derechos") << "TCDEST2" << QStringList() << "";
        QTest::newRow("administrador")
            << "GERENTE" << QStringList()
            << "No se pueden modificar los permisos de un usuario administrador";
        QTest::newRow("el mismo")
            << "TCORIG" << QStringList()
            << "El usuario destino es el mismo usuario cuyos permisos se copian.";
    }
    void efectoDeLaCopia() {
        QFETCH(QString, destino);
        QFETCH(QStringList, filasDestino);
        QFETCH(QString, aviso);
        if (apoyo::cuenta(ubicacion, "general.fdb",
                          "select count(*) from usuario where usua_cod = 'TCORIG'") == 0) {
            usuario("TCORIG", {"001"});
            derechos("001", "TCORIG",
                     {"CAJA|0|S", "CAJA|1|N", "BANCOS|0|S", "BANCOS|1|S", "NOMINA|90|S"});
        }
        if (destino.startsWith("TCDEST")) {
            usuario(destino, {"001"});
            derechos("001", destino, filasDestino);
        }
        const QStringList antes = guardados("001", destino);
        auto w = abrir("TCORIG", "001");
        voltear(*w, "CRM", "Eventos", "Buscar"); // unsaved: not part of the copy
        QTest::keyClick(w.get(), Qt::Key_F8);
        QCOMPARE(w->LEfecto->text(), "");
        w->Usua->setCurrentIndex(w->Usua->findText(destino));
        QString esperado = aviso;
        if (aviso.isEmpty()) {
            esperado = QStringLiteral("Se concederán %1 opciones y se quitarán %2 al usuario %3")
                           .arg(concedidasSoloA("TCORIG", destino))
                           .arg(concedidasSoloA(destino, "TCORIG"))
                           .arg(destino);
            if (filasDestino.isEmpty())
                esperado += " (no tiene derechos grabados)";
        }
        QCOMPARE(w->LEfecto->text(), esperado);
        QCOMPARE(guardados("001", destino), antes); // only told
        QTest::keyClick(w.get(), Qt::Key_F5);
        if (aviso.isEmpty())
            QCOMPARE(guardados("001", destino), guardados("001", "TCORIG"));
        else
            QCOMPARE(guardados("001", destino), antes);
    }

    // The stored rights of two users side by side: only the options where
    // one is granted and the other is not, a missing row counting as not granted.
    void comparacion() {
        usuario("TCMPA", {"001"});
        usuario("TCMPB", {"001"});
        usuario("TCMPC", {"001"});
        derechos("001", "TCMPA", {"CAJA|0|S", "CAJA|1|N", "BANCOS|0|S", "CRM|10|N", "CRM|11|N"});
        derechos("001", "TCMPB", {"CAJA|0|N", "CAJA|1|N", "CRM|10|S", "FACTURACION|22|S"});
        derechos("001", "TCMPC", {"CAJA|0|S", "BANCOS|0|S", "CRM|12|N"});
        auto w = abrir("TCMPA", "001");
        voltear(*w, "CAJA", "Cajas", "Crear"); // unsaved: the stored rights are compared
        struct Vista {
            QString vacia, resumenB, resumenC, titulos;
            QStringList filasB, filasC;
            QString archivo;
        } vista;
        QTemporaryDir carpeta;
        alAbrirModal("fcomparacion", [&](QWidget* v) {
            auto* c = static_cast<Tfcomparacion*>(v);
            vista.vacia = c->LResumen->text();
            c->Usua->setCurrentIndex(c->Usua->findText("TCMPB"));
            vista.filasB = filas(*c);
            vista.resumenB = c->LResumen->text();
            vista.titulos = c->DBGridEh1->columnTitle(3) + "|" + c->DBGridEh1->columnTitle(4);
            // The shared pop-up saves the list.
            c->DBGridEh1->setFocus();
            c->salida->ppmSelectAllClick();
            FakeDialogs::actual().guardar.enqueue({carpeta.filePath("comparacion"), 2});
            c->salida->PopupMenu1()->findChild<QAction*>("ppmSaveSelection")->trigger();
            QFile f(carpeta.filePath("comparacion.csv"));
            if (f.open(QIODevice::ReadOnly))
                vista.archivo = QString::fromLatin1(f.readAll());
            c->Usua->setCurrentIndex(c->Usua->findText("TCMPC"));
            vista.filasC = filas(*c);
            vista.resumenC = c->LResumen->text();
            QTest::keyClick(c, Qt::Key_Escape);
        });
        QTest::keyClick(w.get(), Qt::Key_F7);
        QCOMPARE(vista.vacia,
                 "Elija el usuario con el que se comparan los derechos grabados de TCMPA.");
        QCOMPARE(
            vista.filasB,
            QStringList({"FACTURACION|Facturas|Anular|Sin registro|Sí", "CAJA|Cajas|Crear|Sí|No",
                         "BANCOS|Cuentas|Crear|Sí|Sin registro", "CRM|Eventos|Registrar|No|Sí"}));
        QCOMPARE(vista.resumenB,
                 "4 opciones difieren. Por módulo: FACTURACION 1, CAJA 1, BANCOS 1, CRM 1");
        QCOMPARE(vista.titulos, "TCMPA|TCMPB");
        QCOMPARE(vista.archivo.count("\r\n"), 5);
        QVERIFY(vista.archivo.contains("CRM"));
        QCOMPARE(vista.filasC, QStringList());
        QCOMPARE(vista.resumenC, "Sin diferencias");
        QVERIFY(w->isVisible());
    }

    void panelDeReporte() {
        auto w = abrir("CAJERO", "001");
        QVERIFY(w->AdvPanel1->isHidden());
        QCOMPARE(w->SpeedButton6->text(), "F9: Reporte");
        // F9, as the caption says, from a text box too; never with Shift, Ctrl or Alt.
        for (auto mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
            QTest::keyClick(w->Agencias, Qt::Key_F9, mod);
        QVERIFY(w->AdvPanel1->isHidden());
        QTest::keyClick(w->Panel4->findChild<QLineEdit*>("USER_NOMBRE"), Qt::Key_F9);
        QVERIFY(w->AdvPanel1->isVisible());
        QVERIFY(w->CUsua->isOpen());
        QComboBox desde;
        w->llenarLookupUsuarios(&desde);
        QVERIFY(desde.findText("CAJERO") >= 0);
        QCOMPARE(desde.currentIndex(), -1);
    }

    // With an incompatibility rule stored, the line under the pending
    // changes says when the tree breaks it, and F2 asks before saving.
    void incompatibleSeDiceYSePregunta() {
        const comun::TablasPropias propias("general");
        propias.crear(p->orvilex, propias.faltan(p->orvilex));
        seguridad::Regla regla{0, "Compras y pagos", "", {{{"COMPRAS", 0}}, {{"BANCOS", 1}}}};
        seguridad::grabarRegla(p->orvilex, regla, bitacora::autorDe(*p));
        auto quitar = qScopeGuard(
            [&] { seguridad::borrarRegla(p->orvilex, regla.id, bitacora::autorDe(*p)); });
        usuario("TINCOMP", {"001"});
        derechos("001", "TINCOMP", {"COMPRAS|0|S"});
        auto w = abrir("TINCOMP", "001");
        QVERIFY(w->LIncompatible->isHidden());
        voltear(*w, "BANCOS", "Cuentas", "Buscar");
        QVERIFY(w->LIncompatible->isVisible());
        QCOMPARE(w->LIncompatible->text(),
                 QString("Incompatible: Compras y pagos (COMPRAS 1 / BANCOS 1)"));
        FakeDialogs::actual().respuestas.enqueue(false);
        QTest::keyClick(w.get(), Qt::Key_F2);
        QVERIFY(FakeDialogs::actual().textos().value(0).startsWith(
            "TINCOMP quedará con opciones incompatibles."));
        QVERIFY(w->isVisible());
        QCOMPARE(guardados("001", "TINCOMP"), QStringList{"COMPRAS|0|S"});
        FakeDialogs::actual().respuestas.enqueue(true);
        QTest::keyClick(w.get(), Qt::Key_F2);
        QVERIFY(!w->isVisible());
        QCOMPARE(guardados("001", "TINCOMP").size(), 727);
    }
};

TEST_CLASS(TstAccesoUsuario)
#include "tst_accesousuario.moc"
