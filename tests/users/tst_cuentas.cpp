// A user's code names its server account only when the server keeps it as
// it is: a code with a blank, a double quote, a letter outside a-z or more
// than 31 characters never reaches the server's user-management calls, so
// no other account (the one the server would cut the name to) is touched.
#include "apoyo.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/testmain.h"
#include "users/conciliacion.h"
#include "users/cuentas.h"
#include "users/modusuario.h"
#include "users/nvousuario.h"
#include "users/usuarios.h"

#include "platform/data/dataset.h"

#include <QLineEdit>
#include <QTest>

class TstCuentas : public QObject {
    Q_OBJECT
    QString ubicacion;
    std::unique_ptr<Sesion> p;
    // The victim: an account whose name a careless code would be cut to.
    const QString victima = QStringLiteral("QAB");
    const QString claveVictima = QStringLiteral("orig1");

    void usuario(const QString& codigo) {
        apoyo::sql(ubicacion, "general.fdb",
                   QStringLiteral("insert into usuario values ('%1', 'Usuario %1', 'N'); commit;")
                       .arg(codigo));
    }
    // The victim's account is exactly as it was.
    void victimaIntacta() {
        QVERIFY(apoyo::cuentaExiste(ubicacion, victima));
        QVERIFY(apoyo::entra(ubicacion, victima, claveVictima));
    }
    QStringList cuentas() {
        return apoyo::valores(ubicacion, "general.fdb",
                              "select '[' || trim(sec$user_name) || ']' from sec$users order by 1");
    }

private slots:
    void initTestCase() {
        ubicacion = ServidorPrueba::instancia().crearDatos(true);
        p = apoyo::sesionAdministrador(ubicacion);
        apoyo::crearCuenta(ubicacion, victima, claveVictima);
        usuario(victima);
    }
    void cleanupTestCase() { apoyo::borrarCuenta(ubicacion, victima); }
    void init() { FakeDialogs::actual().limpiar(); }

    // What the server keeps of a name, as tried against it: a-z in upper
    // case, every other character as it is, cut at the first blank, double
    // quotes dropped, 31 bytes at most; accented letters and ñ are stored
    // in upper case only by their bytes, so the login of the suite's
    // programs would not find them.
    void regla_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("motivo");
        QTest::addRow("minúsculas") << "ab"
                                    << "AB"
                                    << "";
        QTest::addRow("signos") << "x.y-1_$"
                                << "X.Y-1_$"
                                << "";
        QTest::addRow("31 caracteres") << QString(31, 'z') << QString(31, 'Z') << "";
        QTest::addRow("espacio dentro") << "ab cd"
                                        << ""
                                        << "tiene espacios";
        QTest::addRow("espacios fuera") << "  BLAN "
                                        << ""
                                        << "tiene espacios";
        QTest::addRow("tabulador") << "a\tb"
                                   << ""
                                   << "tiene espacios";
        QTest::addRow("control") << QString("a\x01") << ""
                                 << "tiene un carácter de control";
        QTest::addRow("comillas") << "\"ab\""
                                  << ""
                                  << "tiene comillas dobles";
        QTest::addRow("tilde") << "maría"
                               << ""
                               << "tiene «í»; una cuenta del servidor solo admite letras sin "
                                  "tilde ni ñ, dígitos y signos";
        QTest::addRow("eñe") << "PEÑA"
                             << ""
                             << "tiene «Ñ»; una cuenta del servidor solo admite "
                                "letras sin tilde ni ñ, dígitos y signos";
        QTest::addRow("32 caracteres") << QString(32, 'z') << ""
                                       << "tiene más de 31 caracteres";
        QTest::addRow("vacío") << ""
                               << ""
                               << "está vacío";
    }
    void regla() {
        QFETCH(QString, codigo);
        QFETCH(QString, nombre);
        QFETCH(QString, motivo);
        const usuarios::NombreCuenta cuenta = usuarios::nombreCuenta(codigo);
        QCOMPARE(cuenta.nombre, nombre);
        QCOMPARE(cuenta.motivo, motivo);
    }

    // F3 on "qab cd" touches no account: only its own rows go, after a
    // question that says so, and what was done is said.
    void borrarNoTocaOtraCuenta() {
        usuario("qab cd");
        Tfusuarios lista(*p, nullptr);
        QVERIFY(lista.CUsuarios->locate({"USUA_COD"}, {"qab cd"}));
        FakeDialogs::actual().respuestas.enqueue(true);
        QTest::keyClick(&lista, Qt::Key_F3);
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList({"El código «qab cd» no sirve para una cuenta del servidor: tiene "
                              "espacios. No se tocará ninguna cuenta del servidor.\n¿Borrar solo "
                              "las filas del usuario «qab cd» (Usuario qab cd) en la BD general y "
                              "en la compañía de trabajo 001?",
                              "Se borraron las filas del usuario «qab cd» en la compañía 001 y en "
                              "la BD general; no se tocó ninguna cuenta del servidor."}));
        victimaIntacta();
        QCOMPARE(apoyo::cuenta(ubicacion, "general.fdb",
                               "select count(*) from usuario where usua_cod = 'qab cd'"),
                 0);
    }

    // A lower-case twin of a user with an account: F3 removes only the
    // twin's own rows, F4 changes no password, both naming the two codes;
    // the reconciliation lists the pair as sharing one account.
    void gemeloEnMinusculas() {
        usuario("qab");
        apoyo::sql(ubicacion, "general.fdb",
                   "update or insert into compania (comp_cod, com_nombre) values ('001', 'Uno') "
                   "matching (comp_cod); commit;");
        for (const char* codigo : {"QAB", "qab"}) {
            apoyo::sql(ubicacion, "general.fdb",
                       QStringLiteral("insert into compania_usuario values ('001', '%1'); commit;")
                           .arg(codigo));
            apoyo::sql(ubicacion, "001/contabil.fdb",
                       QStringLiteral("insert into usuario (user_cod) values ('%1');"
                                      "insert into acceso_usuario values ('%1', 'CAJA', 0, 'S');"
                                      "commit;")
                           .arg(codigo));
        }
        const QString ajena = "El código «qab» no es el nombre de su cuenta del servidor: el "
                              "servidor lo toma por QAB, la cuenta del usuario «QAB».";

        const usuarios::Inventario inventario = usuarios::leerInventario(*p, [](const QString&) {});
        QStringList compartidas;
        for (const usuarios::Fila& f : usuarios::conciliar(inventario, false))
            if (f.hallazgo == usuarios::Hallazgo::CuentaCompartida) {
                compartidas << f.codigo;
                QVERIFY(usuarios::queHacer(f).contains("la cuenta QAB"));
            }
        QCOMPARE(compartidas, (QStringList{"QAB", "qab"}));

        {
            Tfmodusuario w(*p, nullptr, "qab");
            w.show();
            apoyo::teclear(w.Clave, "hack12");
            apoyo::teclear(w.Confirma, "hack12");
            QTest::keyClick(&w, Qt::Key_F2);
            QCOMPARE(FakeDialogs::actual().textos(),
                     QStringList(ajena + " No se cambió la clave: borre la nueva clave para "
                                         "grabar solo el nombre y la marca de administrador."));
            victimaIntacta();
        }
        FakeDialogs::actual().limpiar();
        Tfusuarios lista(*p, nullptr);
        QVERIFY(lista.CUsuarios->locate({"USUA_COD"}, {"qab"}));
        FakeDialogs::actual().respuestas.enqueue(true);
        QTest::keyClick(&lista, Qt::Key_F3);
        QCOMPARE(FakeDialogs::actual().textos().value(0),
                 ajena + " No se tocará ninguna cuenta del servidor.\n¿Borrar solo las filas del "
                         "usuario «qab» (Usuario qab) en la BD general y en la compañía de "
                         "trabajo 001?");
        victimaIntacta();
        const auto filas = [&](const QString& codigo) {
            return apoyo::cuenta(
                       ubicacion, "general.fdb",
                       QStringLiteral("select (select count(*) from usuario where usua_cod = "
                                      "'%1') + (select count(*) from compania_usuario where "
                                      "usua_cod = '%1') from rdb$database")
                           .arg(codigo)) +
                   apoyo::cuenta(
                       ubicacion, "001/contabil.fdb",
                       QStringLiteral("select (select count(*) from usuario where user_cod = "
                                      "'%1') + (select count(*) from acceso_usuario where "
                                      "user_cod = '%1') from rdb$database")
                           .arg(codigo));
        };
        QCOMPARE(filas("qab"), 0);
        QCOMPARE(filas("QAB"), 4);
        apoyo::sql(ubicacion, "general.fdb",
                   "delete from compania_usuario where usua_cod = 'QAB'; commit;");
        apoyo::sql(ubicacion, "001/contabil.fdb",
                   "delete from acceso_usuario where user_cod = 'QAB';"
                   "delete from usuario where user_cod = 'QAB'; commit;");
    }

    // A changed code follows the new-user rule: trimmed, in upper case,
    // refused with a blank; one that takes another's code is refused by
    // the database and nothing is stored under it.
    void cambiarCodigoSigueLaRegla() {
        usuario("EM OJ");
        usuario("PEPE");
        const auto cambiar = [&](const QString& nuevo) {
            Tfmodusuario w(*p, nullptr, "EM OJ");
            w.show();
            w.DBEdit1->selectAll();
            apoyo::teclear(w.DBEdit1, nuevo);
            QTest::keyClick(&w, Qt::Key_F2);
            return w.isVisible();
        };
        QVERIFY(cambiar("pe pe"));
        QCOMPARE(FakeDialogs::actual().textos().value(0),
                 "El código «PE PE» no sirve para una cuenta del servidor: tiene espacios. "
                 "Escriba otro código.");
        QVERIFY(cambiar("pepe"));
        QCOMPARE(apoyo::cuenta(ubicacion, "general.fdb",
                               "select count(*) from usuario where usua_cod in ('pepe', 'EM OJ')"),
                 1);
        QVERIFY(!cambiar(" juan "));
        QCOMPARE(apoyo::valor(ubicacion, "general.fdb",
                              "select usua_cod from usuario where usua_nombre = 'Usuario EM OJ'"),
                 "JUAN");
        apoyo::sql(ubicacion, "general.fdb",
                   "delete from usuario where usua_cod in ('JUAN', 'PEPE'); commit;");
    }

    // F4 on "QAB CD" with a new password: refused, the dialog stays open,
    // and the victim's password is unchanged.
    void cambiarClaveNoTocaOtraCuenta() {
        usuario("QAB CD");
        Tfmodusuario w(*p, nullptr, "QAB CD");
        w.show();
        apoyo::teclear(w.Clave, "hack12");
        apoyo::teclear(w.Confirma, "hack12");
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList("El código «QAB CD» no sirve para una cuenta del servidor: tiene "
                             "espacios. No se cambió la clave: borre la nueva clave para grabar "
                             "solo el nombre y la marca de administrador."));
        QVERIFY(w.isVisible());
        victimaIntacta();
        QVERIFY(!apoyo::entra(ubicacion, victima, "hack12"));
    }

    // Alt+F2 and the reconciliation's F2 refuse such codes, each said once;
    // no account is made or changed (none with an empty or a cut name).
    void crearNoTocaOtraCuenta() {
        for (const char* c : {"QAB XY", "  BLAN ", "maría"})
            usuario(c);
        const QStringList antes = cuentas();
        Tfusuarios lista(*p, nullptr);
        QTest::keyClick(&lista, Qt::Key_F2, Qt::AltModifier);
        const QStringList avisos = FakeDialogs::actual().textos();
        for (const char* c : {"«QAB XY»", "«  BLAN »", "«maría»"})
            QCOMPARE(avisos.filter(QString::fromUtf8(c)).size(), 1);
        const QList<usuarios::Resultado> r =
            usuarios::crearCuentas(*p, {"qab cd", "QAB XY", "maría"});
        for (const usuarios::Resultado& uno : r) {
            QVERIFY(!uno.hecho);
            QVERIFY2(uno.texto.contains("no sirve para una cuenta del servidor"),
                     qPrintable(uno.texto));
            QVERIFY(uno.clave.isEmpty());
        }
        QCOMPARE(cuentas(), antes);
        victimaIntacta();
    }

    // The reconciliation lists such codes as a finding of their own, never
    // as a user without an account, and its own accounts are no orphans.
    void conciliacionLosListaAparte() {
        const usuarios::Inventario inventario = usuarios::leerInventario(*p, [](const QString&) {});
        const QList<usuarios::Fila> filas = usuarios::conciliar(inventario, false);
        QStringList invalidos, sinCuenta, huerfanas;
        for (const usuarios::Fila& f : filas) {
            if (f.hallazgo == usuarios::Hallazgo::CodigoNoValido)
                invalidos << f.codigo;
            if (f.hallazgo == usuarios::Hallazgo::SinCuenta)
                sinCuenta << f.codigo;
            if (f.hallazgo == usuarios::Hallazgo::CuentaSinUsuario)
                huerfanas << f.codigo;
        }
        invalidos.sort();
        QCOMPARE(invalidos, (QStringList{"  BLAN ", "QAB CD", "QAB XY", "maría"}));
        QVERIFY(!sinCuenta.contains("maría"));
        QVERIFY(!huerfanas.contains(victima));
        QCOMPARE(usuarios::textoHallazgo(usuarios::Hallazgo::CodigoNoValido),
                 QString("Código no válido para una cuenta del servidor"));
    }

    // An account the server lists under a name its calls cannot be given
    // (made with SQL, in lower case) is not deleted through a cut name.
    void borrarCuentaHuerfanaIntocable() {
        apoyo::sql(ubicacion, "general.fdb",
                   "create user \"qab zz\" password 'x1' using plugin Srp; commit;");
        const QList<usuarios::Resultado> r = usuarios::borrarCuentas(*p, {"qab zz"});
        QVERIFY(!r[0].hecho);
        QVERIFY2(r[0].texto.contains("DROP USER"), qPrintable(r[0].texto));
        victimaIntacta();
        apoyo::sql(ubicacion, "general.fdb", "drop user \"qab zz\" using plugin Srp; commit;");
    }

    // The new-user dialog trims the outer blanks and refuses inner ones; the
    // dialog stays open with what was typed.
    void nuevoUsuarioRecortaYRechaza() {
        {
            Tfnvousuario w(*p, nullptr);
            w.show();
            apoyo::teclear(w.DBEdit1, "qa b");
            QTest::keyClick(&w, Qt::Key_F2);
            QCOMPARE(FakeDialogs::actual().textos(),
                     QStringList("El código «QA B» no sirve para una cuenta del servidor: tiene "
                                 "espacios. Escriba otro código."));
            QVERIFY(w.isVisible());
            QCOMPARE(w.DBEdit1->text(), QString("qa b"));
        }
        Tfnvousuario w(*p, nullptr);
        w.show();
        apoyo::teclear(w.DBEdit1, " qn1  ");
        QTest::keyClick(&w, Qt::Key_F2);
        QVERIFY(!w.isVisible());
        QCOMPARE(apoyo::cuenta(ubicacion, "general.fdb",
                               "select count(*) from usuario where usua_cod = 'QN1'"),
                 1);
    }
};

TEST_CLASS(TstCuentas)
#include "tst_cuentas.moc"
