// Users and server accounts side by side, against the test server: the
// findings of a fixture that has every kind, and what each action does in
// every database and in the server's accounts.
#include "apoyo.h"
#include "common/controles.h"
#include "common/salidagrilla.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "support/testmain.h"
#include "users/conciliacion.h"
#include "users/conciliar.h"
#include "users/usuarios.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using usuarios::Fila;
using usuarios::Hallazgo;
using usuarios::Resultado;

namespace {

const QStringList kCompanias{"001", "002", "003"};

// One finding as a text: "CODE|finding|company".
QString clave(const QString& codigo, Hallazgo hallazgo, const QString& compania = {}) {
    return codigo + u'|' + usuarios::textoHallazgo(hallazgo) + u'|' + compania;
}

QStringList claves(const QList<Fila>& filas) {
    QStringList lista;
    for (const Fila& f : filas)
        lista << clave(f.codigo, f.hallazgo, f.compania);
    lista.sort();
    return lista;
}

// The users of the fixture: where each one is, and the finding it makes
// (each action's test works on rows of its own).
//   CSINCTA     no server account
//   CADMSIN     administrator without a server account
//   cminus      lower-case code (its account is CMINUS)
//   CCONCSIN    granted 001 and 002, row only in 001
//   CCONC2      granted 002 without a row there
//   CDOS        granted 003 without a row there
//   CLARGOCOD12 granted 003 without a row: too long for a company row
//   CNOCONC     row and rights in 002, not granted there
//   CNOCONC2    row and rights in 001, granted nowhere
//   CDERSIN     rights in 003 without a row or a grant
//   CBIEN       everything in place
//   CFANTASMA   only a row in company 002 (CFANTASMA2 in 001)
//   CDERSIN2    only rights in company 002
//   CHUERFANO   only a server account
// Company 009 is listed but has no database.
const QStringList kCuentas{"CMINUS",  "CCONCSIN", "CCONC2",  "CDOS",  "CLARGOCOD12",
                           "CNOCONC", "CNOCONC2", "CDERSIN", "CBIEN", "CHUERFANO"};
const QStringList kUsuariosFixture{"SYSDBA",   "CSINCTA",  "CADMSIN", "CMINUS",
                                   "CCONCSIN", "CCONC2",   "CDOS",    "CLARGOCOD12",
                                   "CNOCONC",  "CNOCONC2", "CDERSIN", "CBIEN"};

QString crearFixture() {
    const QString ubicacion = ServidorPrueba::instancia().crearDatos(true);
    QString general =
        "insert into compania (comp_cod, com_nombre) values ('001', 'Uno S.A.');"
        "insert into compania (comp_cod, com_nombre) values ('002', 'Dos Ltda.');"
        "insert into compania (comp_cod, com_nombre) values ('003', 'Tres S.A.S.');"
        "insert into compania (comp_cod, com_nombre) values ('009', 'Nueve sin base');"
        "insert into usuario values ('SYSDBA', 'Administrador', 'S');"
        "insert into usuario values ('CSINCTA', 'Sin cuenta', 'N');"
        "insert into usuario values ('CADMSIN', 'Administradora sin cuenta', 'S');"
        "insert into usuario values ('cminus', 'Código viejo', 'N');"
        "insert into usuario values ('CCONCSIN', 'Concedida sin fila', 'N');"
        "insert into usuario values ('CCONC2', 'Otra concedida sin fila', 'N');"
        "insert into usuario values ('CDOS', 'Otra en 003', 'N');"
        "insert into usuario values ('CLARGOCOD12', 'Código largo', 'N');"
        "insert into usuario values ('CNOCONC', 'No concedida', 'N');"
        "insert into usuario values ('CNOCONC2', 'Tampoco concedida', 'N');"
        "insert into usuario values ('CDERSIN', 'Derechos sueltos', 'N');"
        "insert into usuario values ('CBIEN', 'Todo en orden', 'N');";
    for (const char* concesion :
         {"001 SYSDBA", "002 SYSDBA", "003 SYSDBA", "001 CSINCTA", "001 CADMSIN", "001 cminus",
          "001 CCONCSIN", "002 CCONCSIN", "002 CCONC2", "003 CDOS", "003 CLARGOCOD12",
          "001 CNOCONC", "001 CDERSIN", "002 CBIEN", "009 CBIEN"}) {
        const QStringList partes = QString::fromUtf8(concesion).split(' ');
        general += QStringLiteral("insert into compania_usuario values ('%1', '%2');")
                       .arg(partes[0], partes[1]);
    }
    apoyo::sql(ubicacion, "general.fdb", general + "commit;");
    const auto filas = [&](const QString& cia, const QStringList& usuarios,
                           const QStringList& conDerechos) {
        QString sql;
        for (const QString& u : usuarios)
            sql += QStringLiteral("insert into usuario (user_cod, user_anocnt, user_percnt, "
                                  "sucu_id) values ('%1', '2020', 3, 1);")
                       .arg(u);
        for (const QString& u : conDerechos)
            sql += QStringLiteral("insert into acceso_usuario values ('%1', 'CAJA', 0, 'S');"
                                  "insert into acceso_usuario values ('%1', 'CAJA', 1, 'N');")
                       .arg(u);
        apoyo::sql(ubicacion, cia + "/contabil.fdb", sql + "commit;");
    };
    filas("001",
          {"SYSDBA", "CSINCTA", "CADMSIN", "cminus", "CCONCSIN", "CNOCONC", "CDERSIN", "CNOCONC2",
           "CFANTASMA2"},
          {"cminus", "CNOCONC", "CNOCONC2"});
    filas("002", {"SYSDBA", "CNOCONC", "CBIEN", "CFANTASMA"}, {"CNOCONC", "CBIEN", "CDERSIN2"});
    filas("003", {"SYSDBA"}, {"CDERSIN"});
    for (const QString& c : kCuentas)
        apoyo::crearCuenta(ubicacion, c, c.toLower());
    for (const char* c : {"CSINCTA", "CADMSIN"})
        apoyo::borrarCuenta(ubicacion, c);
    return ubicacion;
}

// Every server account, as SYSDBA sees them.
QStringList cuentasDelServidor(const QString& ubicacion) {
    return apoyo::valores(ubicacion, "general.fdb",
                          "select trim(sec$user_name) from sec$users order by 1");
}

// What every database and the server hold, line by line.
QStringList foto(const QString& ubicacion) {
    QStringList lineas;
    const auto agregar = [&](const QString& prefijo, const QString& base, const QString& sql) {
        for (const QString& v : apoyo::valores(ubicacion, base, sql))
            lineas << prefijo + v;
    };
    agregar("G|", "general.fdb",
            "select usua_cod || '|' || coalesce(usua_nombre, '') || '|' || "
            "coalesce(usua_admin, '') from usuario order by 1");
    agregar("C|", "general.fdb",
            "select comp_cod || '|' || usua_cod from compania_usuario order by 1");
    for (const QString& cia : kCompanias) {
        agregar(cia + "|U|", cia + "/contabil.fdb",
                "select user_cod || '|' || coalesce(user_anocnt, '') || '|' || "
                "coalesce(user_percnt, '') || '|' || coalesce(sucu_id, '') from usuario "
                "order by 1");
        agregar(cia + "|A|", cia + "/contabil.fdb",
                "select user_cod || '|' || acus_modulo || '|' || acus_opcion || '|' || "
                "coalesce(acus_si, '') from acceso_usuario order by 1");
    }
    for (const QString& c : cuentasDelServidor(ubicacion))
        lineas << "S|" + c;
    return lineas;
}

// Selects the grid rows of these findings ("CODE|company").
void elegir(Tfconciliacion& w, const QStringList& filas) {
    platform::DataGrid* grilla = w.DBGridEh1;
    grilla->clearSelection();
    for (int r = 0; r < w.Hallazgos->rowCount(); ++r) {
        const QString fila = w.Hallazgos->textAt(r, 0) + u'|' + w.Hallazgos->textAt(r, 7);
        if (filas.contains(fila))
            grilla->selectionModel()->select(grilla->model()->index(r, 0),
                                             QItemSelectionModel::Select |
                                                 QItemSelectionModel::Rows);
    }
    QCOMPARE(grilla->selectedRowList().size(), filas.size());
}

// The outcome list shown after an action, read when it opens and closed.
struct Informe {
    QString titulo, aviso;
    QStringList filas; // "CODE|company|outcome"
    QStringList claves;
    bool guardarEnMenu = true;
};

void leerInforme(Informe* informe) {
    alAbrirModal("fresultadosconciliacion", [informe](QWidget* w) {
        auto* r = static_cast<Tfresultadosconciliacion*>(w);
        informe->titulo = r->windowTitle();
        informe->aviso = r->LAviso->text();
        for (int i = 0; i < r->Resultados->rowCount(); ++i) {
            informe->filas << r->Resultados->textAt(i, 0) + u'|' + r->Resultados->textAt(i, 1) +
                                  u'|' + r->Resultados->textAt(i, 2);
            informe->claves << r->Resultados->textAt(i, 3);
        }
        QMenu* menu = r->salida->PopupMenu1();
        informe->guardarEnMenu = false;
        for (QAction* a : menu->actions())
            informe->guardarEnMenu |= a->objectName() == QLatin1String("ppmSaveSelection");
        FakeDialogs::actual().respuestas.enqueue(true); // yes, the passwords were taken
        r->close();
    });
}

// The cells whose text is wider than their column, as shown.
QStringList cortadas(platform::DataGrid* grilla) {
    QStringList lista;
    const QFontMetrics medida(grilla->font());
    const platform::DataSet* datos = grilla->dataSet();
    for (const platform::GridColumn& c : grilla->columns()) {
        const int campo = datos->fieldIndex(c.field);
        for (int r = 0; r < datos->rowCount(); ++r) {
            const QString texto = grilla->displayText(r, campo);
            if (medida.horizontalAdvance(texto) + 8 > grilla->columnWidth(campo))
                lista << texto;
        }
        if (medida.horizontalAdvance(grilla->columnTitle(campo)) + 8 > grilla->columnWidth(campo))
            lista << grilla->columnTitle(campo);
    }
    return lista;
}

// Runs `prueba` logged in as CBIEN, who is not the server's administrator.
// Sessions name their connections alike, so the administrator's session is
// closed meanwhile and opened again afterwards.
void comoOtro(std::unique_ptr<Sesion>& p, const QString& ubicacion,
              const std::function<void(Sesion&)>& prueba) {
    p.reset();
    {
        QTemporaryDir carpeta;
        Sesion otro;
        iniciarSesion(otro, ubicacion, "CBIEN", "cbien", "002", carpeta.path());
        prueba(otro);
    }
    p = apoyo::sesionAdministrador(ubicacion);
}

} // namespace

// The findings of the fixture, as read and listed, and whatever changes
// nothing.
class TstConciliacionLectura : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Sesion> p;

private slots:
    void initTestCase() {
        ubicacion = crearFixture();
        // Company 003 has no index on the rights' code: its codes are read
        // the plain way, those of the others through the index.
        apoyo::sql(ubicacion, "003/contabil.fdb", "drop index ix_acceso_usuario; commit;");
        p = apoyo::sesionAdministrador(ubicacion);
    }
    void cleanupTestCase() {
        for (const QString& c : kCuentas)
            apoyo::borrarCuenta(ubicacion, c);
    }
    void init() { FakeDialogs::actual().limpiar(); }

    // Every kind of finding, and nothing else: the server's other accounts
    // (of the whole test run) have no user in this fixture.
    void listaExactamenteLosHallazgos() {
        Tfconciliacion w(*p, nullptr);
        w.leer();
        QStringList esperadas{
            clave("CSINCTA", Hallazgo::SinCuenta),
            clave("CADMSIN", Hallazgo::AdministradorSinCuenta),
            clave("cminus", Hallazgo::Minusculas),
            clave("CCONCSIN", Hallazgo::ConcedidaSinUsuario, "002"),
            clave("CCONC2", Hallazgo::ConcedidaSinUsuario, "002"),
            clave("CDOS", Hallazgo::ConcedidaSinUsuario, "003"),
            clave("CLARGOCOD12", Hallazgo::ConcedidaSinUsuario, "003"),
            clave("CNOCONC", Hallazgo::NoConcedida, "002"),
            clave("CNOCONC2", Hallazgo::NoConcedida, "001"),
            clave("CFANTASMA", Hallazgo::NoConcedida, "002"),
            clave("CFANTASMA2", Hallazgo::NoConcedida, "001"),
            clave("CDERSIN", Hallazgo::DerechosSinUsuario, "003"),
            clave("CDERSIN2", Hallazgo::DerechosSinUsuario, "002"),
            clave("", Hallazgo::CompaniaSinAbrir, "009"),
        };
        int huerfanas = 0;
        for (const QString& cuenta : cuentasDelServidor(ubicacion))
            if (!kUsuariosFixture.contains(cuenta)) {
                esperadas << clave(cuenta, Hallazgo::CuentaSinUsuario);
                ++huerfanas;
            }
        QVERIFY(esperadas.contains(clave("CHUERFANO", Hallazgo::CuentaSinUsuario)));
        esperadas.sort();
        QCOMPARE(claves(w.filas()), esperadas);
        QCOMPARE(w.Hallazgos->rowCount(), esperadas.size());
        QCOMPARE(w.LResumen->text(),
                 QStringLiteral("Sin cuenta en el servidor: 1; Administrador sin cuenta en el "
                                "servidor: 1; Cuenta del servidor sin usuario: %1; Código en "
                                "minúsculas: 1; Compañía concedida sin usuario en la compañía: "
                                "4; Usuario en compañía no concedida: 4; Derechos sin usuario "
                                "en la compañía: 2; No se pudo abrir la compañía: 1")
                     .arg(huerfanas));
        QVERIFY(w.LCuentas->isHidden());
    }

    // Where a code exists, as the columns show it.
    void columnasDeUnaFila() {
        Tfconciliacion w(*p, nullptr);
        w.leer();
        QVERIFY(w.Hallazgos->locate({"CODIGO", "COMPANIA"}, {"CNOCONC", "002"}));
        QStringList celdas;
        for (int c = 0; c < 9; ++c)
            celdas << w.Hallazgos->text(w.Hallazgos->field(c).name);
        QCOMPARE(celdas, QStringList({"CNOCONC", "No concedida", "Sí", "Sí", "001", "001, 002",
                                      "001, 002", "002", "Usuario en compañía no concedida"}));
        QVERIFY(w.LDetalle->text().contains("F8 borra su usuario y sus derechos"));
        QVERIFY(w.Hallazgos->locate({"CODIGO", "COMPANIA"}, {"CFANTASMA", "002"}));
        QCOMPARE(w.Hallazgos->text("GENERAL"), "No");
        QCOMPARE(w.Hallazgos->text("CUENTA"), "No");
        QVERIFY(w.Hallazgos->locate({"COMPANIA"}, {"009"}));
        QCOMPARE(w.Hallazgos->text("NOMBRE"), "Nueve sin base");
        QVERIFY(
            w.LDetalle->text().startsWith("No se pudo abrir la base de datos de la compañía 009"));
        QVERIFY(w.Hallazgos->locate({"CODIGO"}, {"cminus"}));
        QVERIFY(w.LDetalle->text().contains("No se cambia aquí"));
    }

    // At its opening size the window shows every value whole, findings only
    // or every user, also with more rows than fit (a vertical scroll bar).
    void nadaCortadoAlAbrir() {
        QString cuentas;
        for (int i = 1; i <= 25; ++i)
            cuentas +=
                QStringLiteral("create or alter user CZ%1 password 'cz' using plugin Srp;").arg(i);
        apoyo::sql(ubicacion, "general.fdb", cuentas + "commit;");
        auto borrar = qScopeGuard([&] {
            for (int i = 1; i <= 25; ++i)
                apoyo::borrarCuenta(ubicacion, QStringLiteral("CZ%1").arg(i));
        });
        Tfconciliacion w(*p, nullptr);
        w.show();
        QTRY_VERIFY(w.Hallazgos->rowCount() > 0);
        QVERIFY(w.DBGridEh1->verticalScrollBar()->isVisible());
        QCOMPARE(cortadas(w.DBGridEh1), QStringList());
        QVERIFY(!w.DBGridEh1->horizontalScrollBar()->isVisible());
        w.MostrarTodos->setChecked(true);
        QCOMPARE(cortadas(w.DBGridEh1), QStringList());
    }

    // The waiting panel floats over the window: showing it moves nothing.
    void panelDeEsperaNoMueveNada() {
        Tfconciliacion w(*p, nullptr);
        w.show();
        QTRY_VERIFY(w.Hallazgos->rowCount() > 0);
        QCoreApplication::processEvents(); // the layout after the read
        const QPoint cuentas = w.LCuentas->pos();
        const QRect grilla = w.DBGridEh1->geometry();
        comun::mostrarPanel(w.Panel3, true);
        QCoreApplication::processEvents();
        QCOMPARE(w.LCuentas->pos(), cuentas);
        QCOMPARE(w.DBGridEh1->geometry(), grilla);
        comun::mostrarPanel(w.Panel3, false);
    }

    // Users without findings only with "Mostrar todos".
    void mostrarTodos() {
        Tfconciliacion w(*p, nullptr);
        w.leer();
        QVERIFY(!w.Hallazgos->locate({"CODIGO"}, {"CBIEN"}));
        w.MostrarTodos->setChecked(true);
        QVERIFY(w.Hallazgos->locate({"CODIGO"}, {"CBIEN"}));
        QCOMPARE(w.Hallazgos->text("HALLAZGO"), QString());
        QCOMPARE(w.Hallazgos->text("CONCEDIDAS"), "002, 009");
        QVERIFY(w.Hallazgos->locate({"CODIGO"}, {"SYSDBA"}));
    }

    // F6 of the user list opens the window, which reads at once; modifiers
    // keep the keys from acting.
    void seAbreDesdeLaListaConF6() {
        Tfusuarios lista(*p, nullptr);
        lista.show();
        int filas = -1;
        bool sinEfecto = false;
        alAbrirModal("fconciliacion", [&](QWidget* v) {
            auto* w = static_cast<Tfconciliacion*>(v);
            QTRY_VERIFY(w->Hallazgos->rowCount() > 0);
            filas = w->Hallazgos->rowCount();
            QTest::keyClick(w, Qt::Key_F2, Qt::ShiftModifier);
            QTest::keyClick(w, Qt::Key_F8, Qt::ControlModifier);
            sinEfecto = FakeDialogs::actual().textos().isEmpty();
            QCOMPARE(w->windowTitle(), QStringLiteral("Conciliación de usuarios y cuentas"));
            w->close();
        });
        QTest::keyClick(&lista, Qt::Key_F6);
        QVERIFY(filas > 0);
        QVERIFY(sinEfecto);
    }

    // An action on rows of another kind says what to select and does nothing.
    void filasDeOtraClaseNoHacenNada_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("pista");
        QTest::newRow("F2") << int(Qt::Key_F2) << "Elija usuarios sin cuenta en el servidor";
        QTest::newRow("F3") << int(Qt::Key_F3) << "Elija cuentas del servidor sin usuario";
        QTest::newRow("F5") << int(Qt::Key_F5) << "Elija compañías concedidas sin usuario";
        QTest::newRow("F8") << int(Qt::Key_F8) << "Elija usuarios o derechos en compañías no";
    }
    void filasDeOtraClaseNoHacenNada() {
        QFETCH(int, tecla);
        QFETCH(QString, pista);
        Tfconciliacion w(*p, nullptr);
        w.leer();
        elegir(w, {"cminus|"});
        const QStringList antes = foto(ubicacion);
        QTest::keyClick(&w, Qt::Key(tecla));
        QCOMPARE(FakeDialogs::actual().textos().size(), 1);
        QVERIFY(FakeDialogs::actual().textos()[0].startsWith(pista));
        QCOMPARE(foto(ubicacion), antes);
    }

    // "No" to any action's question changes nothing anywhere.

    void noNoCambiaNada_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QStringList>("filas");
        QTest::newRow("F2") << int(Qt::Key_F2) << QStringList{"CSINCTA|", "CADMSIN|"};
        QTest::newRow("F3") << int(Qt::Key_F3) << QStringList{"CHUERFANO|"};
        QTest::newRow("F5") << int(Qt::Key_F5) << QStringList{"CCONCSIN|002"};
        QTest::newRow("F8") << int(Qt::Key_F8) << QStringList{"CNOCONC|002", "CDERSIN|003"};
    }
    void noNoCambiaNada() {
        QFETCH(int, tecla);
        QFETCH(QStringList, filas);
        Tfconciliacion w(*p, nullptr);
        w.leer();
        elegir(w, filas);
        const QStringList antes = foto(ubicacion);
        FakeDialogs::actual().respuestas.enqueue(false);
        QTest::keyClick(&w, Qt::Key(tecla));
        QCOMPARE(FakeDialogs::actual().mensajes.size(), 1);
        QVERIFY(FakeDialogs::actual().textos()[0].endsWith("¿Desea continuar?"));
        QCOMPARE(foto(ubicacion), antes);
        QVERIFY(w.Panel3->isHidden());
    }

    // Someone who is not the server's administrator: the accounts are not
    // read (said in the window), the rest is; a server call is refused,
    // reported, and changes nothing.
    void usuarioQueNoEsAdministradorDelServidor() {
        comoOtro(p, ubicacion, [&](Sesion& otro) {
            Tfconciliacion w(otro, nullptr);
            w.leer();
            QVERIFY(w.LCuentas->isVisibleTo(&w));
            QCOMPARE(
                w.LCuentas->text(),
                "El usuario CBIEN no es administrador del servidor y no puede leer sus cuentas: "
                "no se revisaron las cuentas del servidor. Se muestra lo demás.");
            QStringList clases;
            for (const Fila& f : w.filas())
                clases << usuarios::textoHallazgo(f.hallazgo);
            QVERIFY(!clases.contains(usuarios::textoHallazgo(Hallazgo::SinCuenta)));
            QVERIFY(!clases.contains(usuarios::textoHallazgo(Hallazgo::CuentaSinUsuario)));
            QVERIFY(clases.contains(usuarios::textoHallazgo(Hallazgo::NoConcedida)));
            QVERIFY(w.Hallazgos->locate({"CODIGO"}, {"CSINCTA"}) == false);
            w.MostrarTodos->setChecked(true);
            QVERIFY(w.Hallazgos->locate({"CODIGO"}, {"CSINCTA"}));
            QCOMPARE(w.Hallazgos->text("CUENTA"), "?");

            const QStringList antes = foto(ubicacion);
            const QList<Resultado> creadas = usuarios::crearCuentas(otro, {"CSINCTA"});
            QVERIFY(!creadas[0].hecho);
            QVERIFY(creadas[0].clave.isEmpty());
            QCOMPARE(creadas[0].texto,
                     "No se creó: El usuario actual no puede crear nuevos usuarios de Interbase");
            const QList<Resultado> borradas = usuarios::borrarCuentas(otro, {"CHUERFANO"});
            QVERIFY(!borradas[0].hecho);
            QVERIFY2(borradas[0].texto.startsWith("No se borró: "), qPrintable(borradas[0].texto));
            QCOMPARE(foto(ubicacion), antes);
        });
    }

    // The server's administrator has an account whoever reads: without a
    // user of the suite it is listed for an administrator of the suite who
    // is not the server's too.
    void sysdbaSinUsuarioParaCualquiera() {
        const QString otra = ServidorPrueba::instancia().crearDatos(true);
        apoyo::sql(otra, "general.fdb",
                   "insert into compania (comp_cod, com_nombre) values ('001', 'Uno');"
                   "insert into usuario values ('CSOLOADM', 'Administra', 'S');"
                   "insert into compania_usuario values ('001', 'CSOLOADM'); commit;");
        apoyo::sql(otra, "001/contabil.fdb",
                   "insert into usuario (user_cod) values ('CSOLOADM'); commit;");
        apoyo::crearCuenta(otra, "CSOLOADM", "csoloadm");
        // Sessions name their connections alike: the administrator's waits.
        p.reset();
        auto volver = qScopeGuard([&] {
            apoyo::borrarCuenta(otra, "CSOLOADM");
            p = apoyo::sesionAdministrador(ubicacion);
        });
        QTemporaryDir carpeta;
        Sesion otro;
        iniciarSesion(otro, otra, "CSOLOADM", "csoloadm", "001", carpeta.path());
        QStringList filas;
        for (const Fila& f :
             usuarios::conciliar(usuarios::leerInventario(otro, [](const QString&) {}), false))
            filas << clave(f.codigo, f.hallazgo, f.compania);
        QCOMPARE(filas, QStringList{clave("SYSDBA", Hallazgo::CuentaSinUsuario)});
    }
};

// What an action did when answered yes: its question, its outcome list,
// what the databases and the server held before and after (sorted), and
// the findings read again.
struct Hecho {
    QString pregunta;
    Informe informe;
    QStringList antes, despues;
    QStringList hallazgos;
};

QStringList ordenada(QStringList lista) {
    lista.sort();
    return lista;
}

// `antes` with the lines of `mas` and without those of `menos`, each of
// which must be there once (an empty list otherwise, which compares false).
QStringList con(QStringList antes, const QStringList& mas, const QStringList& menos = {}) {
    for (const QString& l : menos)
        if (antes.removeAll(l) != 1)
            return {};
    return ordenada(antes + mas);
}

// Each action: its question and what it does everywhere. Each test works
// on rows of its own of one fixture.
class TstConciliacionAcciones : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Sesion> p;

    Hecho actuar(Qt::Key tecla, const QStringList& filas) {
        Hecho h;
        Tfconciliacion w(*p, nullptr);
        w.leer();
        elegir(w, filas);
        h.antes = ordenada(foto(ubicacion));
        FakeDialogs::actual().respuestas.enqueue(true);
        leerInforme(&h.informe);
        QTest::keyClick(&w, tecla);
        h.pregunta = FakeDialogs::actual().textos().value(0);
        h.despues = ordenada(foto(ubicacion));
        h.hallazgos = claves(w.filas());
        return h;
    }

private slots:
    void initTestCase() {
        ubicacion = crearFixture();
        p = apoyo::sesionAdministrador(ubicacion);
    }
    void init() {
        FakeDialogs::actual().limpiar();
        FakeDialogs::actual().respuestas.clear();
    }
    void cleanupTestCase() {
        for (const QString& c : kCuentas + QStringList{"CSINCTA", "CADMSIN", "CTARDE"})
            apoyo::borrarCuenta(ubicacion, c);
    }

    // Each account gets its own password, shown once; it logs in with that
    // password and no other, not with its code.
    void creaCuentasConClaveAlAzar() {
        const Hecho h = actuar(Qt::Key_F2, {"CSINCTA|", "CADMSIN|", "CHUERFANO|"});
        QCOMPARE(h.pregunta,
                 "Se crearán en el servidor 2 cuentas, cada una con su propia clave inicial al "
                 "azar, que se mostrará una sola vez para entregarla: CADMSIN, CSINCTA.\n"
                 "¿Desea continuar?");
        const Informe& informe = h.informe;
        QCOMPARE(informe.filas,
                 QStringList({"CADMSIN||Cuenta CADMSIN creada", "CSINCTA||Cuenta CSINCTA creada"}));
        QVERIFY(!informe.guardarEnMenu);
        QVERIFY(informe.aviso.startsWith("Hechos: 2. Sin hacer: 0. Entregue a cada usuario"));
        QCOMPARE(informe.claves.size(), 2);
        QVERIFY(informe.claves[0] != informe.claves[1]);
        const QRegularExpression forma("^[A-HJ-NP-Za-hj-km-np-z2-9]{12}$");
        for (int i = 0; i < 2; ++i) {
            const QString codigo = informe.filas[i].section('|', 0, 0);
            const QString clave = informe.claves[i];
            QVERIFY2(forma.match(clave).hasMatch(), qPrintable(clave));
            QVERIFY(apoyo::entra(ubicacion, codigo, clave));
            QVERIFY(!apoyo::entra(ubicacion, codigo, codigo));
            QVERIFY(!apoyo::entra(ubicacion, codigo, informe.claves[1 - i]));
            QVERIFY(!apoyo::entra(ubicacion, codigo, clave.toLower()));
        }
        QCOMPARE(h.despues, con(h.antes, {"S|CADMSIN", "S|CSINCTA"}));
        QVERIFY(!h.hallazgos.contains(clave("CSINCTA", Hallazgo::SinCuenta)));
        // The passwords are nowhere but on that list.
        QFile registro(p->dir_aplicacion + "/ERRORES.TXT");
        if (registro.open(QIODevice::ReadOnly)) {
            const QByteArray texto = registro.readAll();
            for (const QString& c : informe.claves)
                QVERIFY(!texto.contains(c.toLatin1()));
        }
    }

    // The list of passwords asks before it closes.
    void laListaDeClavesPreguntaAlCerrar() {
        Tfresultadosconciliacion r(nullptr, "Cuentas", {{"X", {}, true, "Cuenta X creada", "abc"}},
                                   true);
        r.show();
        FakeDialogs::actual().respuestas.enqueue(false);
        r.close();
        QVERIFY(r.isVisible());
        FakeDialogs::actual().respuestas.enqueue(true);
        r.close();
        QVERIFY(!r.isVisible());
    }

    void borraCuentaSinUsuario() {
        const Hecho h = actuar(Qt::Key_F3, {"CHUERFANO|"});
        QCOMPARE(h.pregunta,
                 "Se borrará del servidor 1 cuenta sin usuario de la suite: CHUERFANO. Nadie "
                 "podrá volver a entrar con ella.\n¿Desea continuar?");
        QCOMPARE(h.informe.filas, QStringList("CHUERFANO||Cuenta borrada del servidor"));
        QCOMPARE(h.despues, con(h.antes, {}, {"S|CHUERFANO"}));
        QVERIFY(!h.hallazgos.contains(clave("CHUERFANO", Hallazgo::CuentaSinUsuario)));
    }

    // Once the list of new passwords is closed ("¿Ya las copió o
    // imprimió?" answered Sí), the keyboard is back in the reconciliation.
    void elFocoVuelveTrasLasClaves() {
        apoyo::sql(ubicacion, "general.fdb",
                   "insert into usuario values ('CFOCO', 'Foco', 'N'); commit;");
        auto borrar = qScopeGuard([&] { apoyo::borrarCuenta(ubicacion, "CFOCO"); });
        Tfconciliacion w(*p, nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.leer();
        elegir(w, {"CFOCO|"});
        FakeDialogs::actual().respuestas.enqueue(true);
        Informe informe;
        leerInforme(&informe);
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(informe.filas, QStringList{"CFOCO||Cuenta CFOCO creada"});
        QTRY_VERIFY(w.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), w.DBGridEh1);
    }

    // Never the server's administrator nor the logged-in user; nor an
    // account whose user was added after the read.
    void cuentasQueNoSeBorran() {
        apoyo::crearCuenta(ubicacion, "CTARDE", "ctarde");
        apoyo::sql(ubicacion, "general.fdb",
                   "insert into usuario values ('ctarde', 'Llegó después', 'N'); commit;");
        const QList<Resultado> r = usuarios::borrarCuentas(*p, {"SYSDBA", "sysdba", "CTARDE"});
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[0].texto, "No se borró: es el administrador del servidor");
        QCOMPARE(r[1].texto, "No se borró: es el administrador del servidor");
        QCOMPARE(r[2].texto, "No se borró: ahora es de un usuario de la suite");
        QVERIFY(apoyo::cuentaExiste(ubicacion, "CTARDE"));

        comoOtro(p, ubicacion, [&](Sesion& otro) {
            const QList<Resultado> propio = usuarios::borrarCuentas(otro, {"CBIEN"});
            QCOMPARE(propio[0].texto, "No se borró: es el usuario con el que entró");
            QVERIFY(!propio[0].hecho);
        });
        QVERIFY(apoyo::cuentaExiste(ubicacion, "CBIEN"));
    }

    // The row made as the company assignment makes it, in that company only.
    void creaUsuarioEnCompania() {
        const Hecho h = actuar(Qt::Key_F5, {"CCONCSIN|002"});
        QCOMPARE(h.pregunta,
                 "Se creará el usuario en la base de datos de cada compañía que tiene concedida "
                 "y donde no lo tiene, como al darle acceso (año y periodo actuales, todas las "
                 "sucursales): CCONCSIN en 002. 1 compañía, en una sola transacción.\n"
                 "¿Desea continuar?");
        QCOMPARE(h.informe.filas, QStringList("CCONCSIN|002|Usuario creado en la compañía"));
        QCOMPARE(h.despues, con(h.antes, {"002|U|CCONCSIN|2026|11|0"}));
        QVERIFY(!h.hallazgos.contains(clave("CCONCSIN", Hallazgo::ConcedidaSinUsuario, "002")));
    }

    // A failure inside one company undoes all of that company, and the
    // others go on; the error goes to the log.
    void unaCompaniaQueFallaQuedaIgual() {
        const Hecho h = actuar(Qt::Key_F5, {"CCONC2|002", "CDOS|003", "CLARGOCOD12|003"});
        const QStringList& filas = h.informe.filas;
        QCOMPARE(filas.size(), 3);
        QCOMPARE(filas[0], "CCONC2|002|Usuario creado en la compañía");
        for (int i : {1, 2})
            QVERIFY2(filas[i].contains("|003|No se cambió nada en la compañía 003: "),
                     qPrintable(filas[i]));
        QVERIFY(h.informe.aviso.startsWith("Hechos: 1. Sin hacer: 2."));
        QCOMPARE(h.despues, con(h.antes, {"002|U|CCONC2|2026|11|0"}));
        QFile registro(p->dir_aplicacion + "/ERRORES.TXT");
        QVERIFY(registro.open(QIODevice::ReadOnly));
        QVERIFY(registro.readAll().contains("No se cambi"));
    }

    void quitaDeCompaniasNoConcedidas() {
        const Hecho h = actuar(Qt::Key_F8, {"CNOCONC|002", "CFANTASMA|002", "CDERSIN|003"});
        QCOMPARE(h.pregunta,
                 "Se borrarán el usuario y todos sus derechos en cada compañía que no tiene "
                 "concedida: CDERSIN en 003 (sus derechos); CFANTASMA en 002 (su usuario y sus "
                 "derechos); CNOCONC en 002 (su usuario y sus derechos). 2 compañías, cada una "
                 "en una sola transacción.\n¿Desea continuar?");
        QCOMPARE(h.informe.filas,
                 QStringList({"CFANTASMA|002|Se borró su usuario (no tenía derechos)",
                              "CNOCONC|002|Se borraron su usuario y 2 filas de derechos",
                              "CDERSIN|003|Se borraron 2 filas de derechos"}));
        QCOMPARE(h.despues, con(h.antes, {},
                                {"002|U|CNOCONC|2020|3|1", "002|U|CFANTASMA|2020|3|1",
                                 "002|A|CNOCONC|CAJA|0|S", "002|A|CNOCONC|CAJA|1|N",
                                 "003|A|CDERSIN|CAJA|0|S", "003|A|CDERSIN|CAJA|1|N"}));
    }

    // The deletions of one company are one transaction: a refused delete of
    // the user's row keeps its rights too.
    void quitarEsTodoONadaPorCompania() {
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "create exception e_guardado 'usuario guardado';"
                   "set term ^;"
                   "create trigger t_guardado for usuario before delete as begin "
                   "if (old.user_cod = 'CNOCONC2') then exception e_guardado; end^"
                   "set term ;^ commit;");
        const Hecho h = actuar(Qt::Key_F8, {"CNOCONC2|001", "CFANTASMA2|001", "CDERSIN2|002"});
        const QStringList& filas = h.informe.filas;
        QCOMPARE(filas.size(), 3);
        QVERIFY(filas[0].startsWith("CFANTASMA2|001|No se cambió nada en la compañía 001"));
        QVERIFY(filas[1].startsWith("CNOCONC2|001|No se cambió nada en la compañía 001:"));
        QVERIFY(filas[1].contains("usuario guardado"));
        QCOMPARE(filas[2], "CDERSIN2|002|Se borraron 2 filas de derechos");
        QCOMPARE(h.despues,
                 con(h.antes, {}, {"002|A|CDERSIN2|CAJA|0|S", "002|A|CDERSIN2|CAJA|1|N"}));
    }
};

TEST_CLASS(TstConciliacionLectura)
TEST_CLASS(TstConciliacionAcciones)

#include "tst_conciliacion.moc"
