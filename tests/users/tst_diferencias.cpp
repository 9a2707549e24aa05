// Rights compared in memory: stored rows per option of the catalogue, what
// changes between two states, and what a copy would do to its destination.
#include "support/testmain.h"
#include "users/catalogo.h"
#include "users/diferencias.h"

#include <QTest>

using usuarios::Derecho;
using usuarios::Guardado;

namespace {
// "MODULE|number|S" rows, as the tests of the editor write them.
QList<Derecho> filas(const QStringList& texto) {
    QList<Derecho> lista;
    for (const QString& f : texto) {
        const QStringList p = f.split('|');
        lista.append({p[0], p[1].toInt(), p[2] == "S"});
    }
    return lista;
}
// Positions in the catalogue of the options of a module and number.
QList<int> posiciones(const QString& modulo, int numero) {
    QList<int> lista;
    const QList<catalogo::Opcion>& todas = catalogo::opciones();
    for (qsizetype i = 0; i < todas.size(); ++i)
        if (todas[i].modulo == modulo && todas[i].numero == numero)
            lista << int(i);
    return lista;
}
} // namespace

class TstDiferencias : public QObject {
    Q_OBJECT
private slots:
    // The first row of a number decides, for every option sharing it; rows
    // of no option are left out.
    void porOpcion() {
        const usuarios::Estados e =
            usuarios::porOpcion(filas({"NOMINA|90|N", "NOMINA|90|S", "CAJA|1|S", "CAJA|999|S"}));
        QCOMPARE(e.size(), 727);
        QCOMPARE(posiciones("NOMINA", 90).size(), 2);
        for (int i : posiciones("NOMINA", 90))
            QCOMPARE(e[i], Guardado::No);
        QCOMPARE(e[posiciones("CAJA", 1).value(0)], Guardado::Si);
        QCOMPARE(e.count(Guardado::SinFila), 727 - 3);
    }

    // A missing row grants nothing, like "N"; the balance counts each way.
    void diferencias() {
        const auto antes = usuarios::porOpcion(filas({"CAJA|0|S", "CAJA|1|N", "CAJA|2|S"}));
        const auto despues = usuarios::porOpcion(filas({"CAJA|0|N", "CAJA|3|S", "CAJA|2|S"}));
        const QList<usuarios::Diferencia> lista = usuarios::diferencias(antes, despues);
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista[0].opcion, posiciones("CAJA", 0).value(0));
        QCOMPARE(lista[0].antes, Guardado::Si);
        QCOMPARE(lista[0].despues, Guardado::No);
        QCOMPARE(lista[1].antes, Guardado::SinFila);
        QCOMPARE(lista[1].despues, Guardado::Si);
        const usuarios::Balance b = usuarios::balance(lista);
        QCOMPARE(b.conceder, 1);
        QCOMPARE(b.quitar, 1);
        QCOMPARE(usuarios::textoPendientes(b), "Cambios sin grabar: 1 por conceder, 1 por quitar");
        QCOMPARE(usuarios::textoPendientes({}), "");
        QCOMPARE(usuarios::cuentaPorModulo(lista), "CAJA 2");
        QVERIFY(usuarios::diferencias(antes, antes).isEmpty());
    }

    void efectoCopia_data() {
        QTest::addColumn<QStringList>("origen");
        QTest::addColumn<QStringList>("destino");
        QTest::addColumn<int>("conceder");
        QTest::addColumn<int>("quitar");
        QTest::newRow("iguales") << QStringList{"CAJA|0|S"} << QStringList{"CAJA|0|S"} << 0 << 0;
        QTest::newRow("destino vacío")
            << QStringList{"CAJA|0|S", "CAJA|1|N"} << QStringList{} << 1 << 0;
        QTest::newRow("origen vacío")
            << QStringList{} << QStringList{"CAJA|0|S", "CAJA|1|N"} << 0 << 1;
        QTest::newRow("N y sin fila")
            << QStringList{"CAJA|0|N"} << QStringList{"CAJA|1|N"} << 0 << 0;
        // A shared number is one stored row: counted once, from its first row.
        QTest::newRow("número compartido")
            << QStringList{"NOMINA|90|S", "NOMINA|90|N"} << QStringList{"NOMINA|90|N"} << 1 << 0;
        // Rows of no option move with the copy all the same.
        QTest::newRow("fuera del catálogo")
            << QStringList{"VIEJO|5|S"} << QStringList{"OTRO|1|S"} << 1 << 1;
    }
    void efectoCopia() {
        QFETCH(QStringList, origen);
        QFETCH(QStringList, destino);
        QFETCH(int, conceder);
        QFETCH(int, quitar);
        const usuarios::Balance b = usuarios::efectoCopia(filas(origen), filas(destino));
        QCOMPARE(b.conceder, conceder);
        QCOMPARE(b.quitar, quitar);
    }

    void textoCopia() {
        QCOMPARE(usuarios::textoCopia({3, 1}, "CAJERO2", false),
                 "Se concederán 3 opciones y se quitarán 1 al usuario CAJERO2");
        QCOMPARE(usuarios::textoCopia({2, 0}, "NUEVO", true),
                 "Se concederán 2 opciones y se quitarán 0 al usuario NUEVO (no tiene derechos "
                 "grabados)");
    }
};

TEST_CLASS(TstDiferencias)
#include "tst_diferencias.moc"
