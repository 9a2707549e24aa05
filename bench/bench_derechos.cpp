// The access-rights editor on the loopback test server, with the 727
// options of the catalogue:
// - saving a user's rights (F2): one statement for all rows, in one
//   transaction with the delete; beside the per-row statements each
//   committed at once (the old design) and prepared per-row inserts in one
//   transaction. Target under 50 ms;
// - opening the editor from the company list (F8) with the user's stored
//   rights, up to the window painted. Target under 100 ms;
// - flipping an option (which updates the line of pending changes) and
//   comparing two users (in memory, and in the comparison window with its
//   one read). Target under 10 ms.
#include "medicion.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "session/sesion.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "tabla.h"
#include "users/accesousuario.h"
#include "users/catalogo.h"
#include "users/compusuario.h"
#include "users/diferencias.h"
#include "users/listasderechos.h"
#include "users/operaciones.h"

#include <QApplication>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

namespace {

const int kVeces = tabla::reducido() ? 5 : 15;
const QString kOpciones = QStringLiteral("727 opciones");

void fila(const QString& que, double cifra, const QString& ancla, double valorAncla,
          const QString& objetivo, const QString& unidad = QStringLiteral("ms")) {
    std::printf("%-40s %9.3f %s", qPrintable(que), cifra, qPrintable(unidad));
    if (!ancla.isEmpty())
        std::printf("   (%s: %.1f %s)", qPrintable(ancla), valorAncla, qPrintable(unidad));
    std::printf("\n");
    tabla::fila(QStringLiteral("derechos: ") + que, kOpciones, cifra, unidad, ancla, valorAncla,
                objetivo);
}

// Microseconds, for the steps done in memory.
const QString kMicro = QStringLiteral("µs");

// Two users with every option stored, a third of them granted, differing
// in about one option out of five; a session logged in as SYSDBA.
struct Editor {
    QTemporaryDir carpeta;
    Sesion sesion;
    QList<usuarios::Derecho> cajero, otro;

    Editor() {
        ServidorPrueba& servidor = ServidorPrueba::instancia();
        iniciarSesion(sesion, servidor.crearDatos(), QStringLiteral("SYSDBA"),
                      servidor.claveSysdba(), QStringLiteral("001"), carpeta.path());
        int n = 0;
        for (const catalogo::Opcion& o : catalogo::opciones()) {
            ++n;
            cajero.append({o.modulo, o.numero, n % 3 == 0});
            otro.append({o.modulo, o.numero, n % 3 == 0 || n % 5 == 0});
        }
        const bitacora::Autor autor = bitacora::autorDe(sesion, QStringLiteral("001"));
        usuarios::grabarDerechos(sesion.ConMantenim, autor, QStringLiteral("CAJERO"), cajero);
        usuarios::grabarDerechos(sesion.ConMantenim, autor, QStringLiteral("CAJERO2"), otro);
    }
    std::unique_ptr<Tfaccesousuario> abrir() {
        auto w = std::make_unique<Tfaccesousuario>(sesion, nullptr, QStringLiteral("CAJERO"),
                                                   QStringLiteral("001"));
        w->show();
        return w;
    }
};

// ---------------------------------------------------------------- the save

void correr(QSqlQuery& q) {
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
}

// The old design: the delete and each row a statement of its own, each
// committed at once.
void porFilaConfirmada(QSqlDatabase db, const QList<usuarios::Derecho>& derechos) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete from acceso_usuario where user_cod = ?"));
    q.addBindValue(QStringLiteral("CAJERO"));
    correr(q);
    for (const usuarios::Derecho& d : derechos) {
        q.prepare(QStringLiteral("insert into acceso_usuario (user_cod, acus_modulo, "
                                 "acus_opcion, acus_si) values (?, ?, ?, ?)"));
        q.addBindValue(QStringLiteral("CAJERO"));
        q.addBindValue(d.modulo);
        q.addBindValue(d.opcion);
        q.addBindValue(d.concedido ? QStringLiteral("S") : QStringLiteral("N"));
        correr(q);
    }
}

// One insert prepared once and run per row, all in one transaction.
void preparadaEnUnaTransaccion(QSqlDatabase db, const QList<usuarios::Derecho>& derechos) {
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete from acceso_usuario where user_cod = ?"));
    q.addBindValue(QStringLiteral("CAJERO"));
    correr(q);
    q.prepare(QStringLiteral("insert into acceso_usuario (user_cod, acus_modulo, acus_opcion, "
                             "acus_si) values (?, ?, ?, ?)"));
    for (const usuarios::Derecho& d : derechos) {
        q.bindValue(0, QStringLiteral("CAJERO"));
        q.bindValue(1, d.modulo);
        q.bindValue(2, d.opcion);
        q.bindValue(3, d.concedido ? QStringLiteral("S") : QStringLiteral("N"));
        correr(q);
    }
    db.commit();
}

void grabar() {
    ServidorPrueba& servidor = ServidorPrueba::instancia();
    platform::Connection conexion(QStringLiteral("ConMantenim"));
    conexion.setParam(QStringLiteral("Database"),
                      ServidorPrueba::ruta(servidor.crearDatos(), "001/contabil.fdb"));
    conexion.setParam(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    conexion.setParam(QStringLiteral("password"), servidor.claveSysdba());
    conexion.connect();
    QList<usuarios::Derecho> derechos;
    int n = 0;
    for (const catalogo::Opcion& o : catalogo::opciones())
        derechos.append({o.modulo, o.numero, ++n % 3 == 0});
    // Each save replaces the rows of the one before.
    const bitacora::Autor autor{QStringLiteral("SYSDBA"), QStringLiteral("bench"),
                                QStringLiteral("001")};
    usuarios::grabarDerechos(conexion, autor, QStringLiteral("CAJERO"), derechos);
    const double propio = medicion::medianaMs(kVeces, [&] {
        usuarios::grabarDerechos(conexion, autor, QStringLiteral("CAJERO"), derechos, 1);
    });
    const double porFila = medicion::medianaMs(
        tabla::reducido() ? 3 : 5, [&] { porFilaConfirmada(conexion.database(), derechos); });
    const double preparada = medicion::medianaMs(
        kVeces, [&] { preparadaEnUnaTransaccion(conexion.database(), derechos); });
    fila(QStringLiteral("grabar (F2)"), propio, QStringLiteral("una sentencia por fila confirmada"),
         porFila, QStringLiteral("< 50 ms"));
    fila(QStringLiteral("grabar (F2)"), propio,
         QStringLiteral("inserción preparada por fila, una transacción"), preparada,
         QStringLiteral("< 50 ms"));
}

// ---------------------------------------------------------------- the editor

// F8 on the user's row of company 001 in the company list, up to the
// editor painted with the stored rights.
void abrirEditor(Editor& e) {
    Tfcompusuario companias(e.sesion, nullptr, QStringLiteral("CAJERO"));
    companias.show();
    companias.Provisional->locate({QStringLiteral("CODCIA")}, {QStringLiteral("001")});
    std::vector<double> muestras;
    for (int i = 0; i < kVeces; ++i)
        muestras.push_back(medicion::hastaPintada(
            QStringLiteral("faccesousuario"), [&] { QTest::keyClick(&companias, Qt::Key_F8); }));
    fila(QStringLiteral("abrir el editor (F8 a pintado)"), medicion::mediana(muestras), {}, 0,
         QStringLiteral("< 100 ms"));
}

void enMemoria(Editor& e) {
    auto w = e.abrir();
    // Selecting an option flips it and brings the pending line up to date.
    QTreeWidgetItem* grupo = w->TreeView1->topLevelItem(6)->child(0);
    QTreeWidgetItem* nodos[] = {grupo->child(0), grupo->child(1)};
    int i = 0;
    const double voltear =
        medicion::medianaMs(101, [&] { w->TreeView1->setCurrentItem(nodos[++i % 2]); });
    fila(QStringLiteral("voltear una opción"), voltear * 1000, {}, 0, QStringLiteral("< 10 ms"),
         kMicro);
    const double linea = medicion::medianaMs(
        101, [&] { (void)usuarios::textoPendientes(usuarios::balance(w->pendientes())); });
    fila(QStringLiteral("línea de cambios pendientes"), linea * 1000, {}, 0,
         QStringLiteral("< 10 ms"), kMicro);
    const usuarios::Estados propios = usuarios::porOpcion(e.cajero);
    const double comparar = medicion::medianaMs(101, [&] {
        const auto lista = usuarios::diferencias(propios, usuarios::porOpcion(e.otro));
        (void)usuarios::cuentaPorModulo(lista);
    });
    fila(QStringLiteral("comparar dos usuarios en memoria"), comparar * 1000, {}, 0,
         QStringLiteral("< 10 ms"), kMicro);
    Tfcomparacion comparacion(*w, w.get(), w->guardados());
    const double ventana =
        medicion::medianaMs(kVeces, [&] { comparacion.comparar(QStringLiteral("CAJERO2")); });
    fila(QStringLiteral("comparar dos usuarios (ventana)"), ventana, {}, 0,
         QStringLiteral("< 10 ms"));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    grabar();
    Editor editor;
    abrirEditor(editor);
    enMemoria(editor);
    return 0;
}
