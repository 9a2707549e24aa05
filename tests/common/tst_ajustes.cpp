// The workstation's settings file: what is saved reads back; a missing,
// damaged or oversized file reads as empty and is replaced at the next save.
#include "common/ajustes.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test works in its own QTemporaryDir, so every case starts without a settings file and the
// folder is removed when the case ends.
class TstAjustes : public QObject {
    Q_OBJECT

    static void escribir(const QString& carpeta, const QByteArray& contenido) {
        // Writes raw bytes straight to the settings path instead of going through guardar, so the
        // damaged cases can plant any content; a failing QVERIFY here only returns from this
        // helper.
        QFile f(ajustes::archivo(carpeta));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }

private slots:
    // The file must be mantenimiento.ini directly in the given folder, and before any save a key
    // reads as an invalid QVariant.
    void enLaCarpetaDeLaAplicacion() {
        QTemporaryDir carpeta;
        QCOMPARE(ajustes::archivo(carpeta.path()), carpeta.filePath("mantenimiento.ini"));
        QVERIFY(!ajustes::leer(carpeta.path(), "acceso/usuario").isValid());
        // The geometry value holds non-text bytes, so the read-back checks that byte arrays come
        // back byte for byte.
        ajustes::guardar(carpeta.path(), {{"acceso/usuario", "gerente"},
                                          {"principal/geometria", QByteArray("\x01\x02\xff", 3)}});
        QCOMPARE(ajustes::texto(carpeta.path(), "acceso/usuario"), QString("gerente"));
        QCOMPARE(ajustes::leer(carpeta.path(), "principal/geometria").toByteArray(),
                 QByteArray("\x01\x02\xff", 3));
        // A later save keeps what it does not name.
        ajustes::guardar(carpeta.path(), {{"acceso/servidor", "equipo:/srv/orvilex"}});
        QCOMPARE(ajustes::texto(carpeta.path(), "acceso/usuario"), QString("gerente"));
        QCOMPARE(ajustes::texto(carpeta.path(), "acceso/servidor"), QString("equipo:/srv/orvilex"));
    }

    void archivoDanado_data() {
        QTest::addColumn<QByteArray>("contenido");
        // The explicit length 14 is needed because the literal starts with a NUL byte, where a
        // plain char* constructor would stop.
        QTest::newRow("bytes sueltos") << QByteArray("\x00\x01\x02\xff\xfe basura \x80", 14);
        QTest::newRow("sección sin cerrar") << QByteArray("[acceso\nusuario=pepe\n[[[\n");
        QTest::newRow("texto ilegible") << QByteArray("[acceso]\nusuario=\xff\xfe\x01\n");
        QTest::newRow("línea de 300 caracteres")
            << QByteArray("[acceso]\nusuario=") + QByteArray(300, 'x') + "\n";
        QTest::newRow("líneas que no son ajustes")
            << QByteArray("[acceso]\nusuario=pepe\nbasura sin igual\n\x01\x02\n");
        // The file begins with a valid usuario=pepe, yet the key must read empty: 30 × 1024 × 1024
        // bytes of padding makes the whole file count as unreadable.
        QTest::newRow("30 MB") << QByteArray("[acceso]\nusuario=pepe\n") +
                                      QByteArray(30 * 1024 * 1024, 'x');
    }
    void archivoDanado() {
        QFETCH(QByteArray, contenido);
        QTemporaryDir carpeta;
        escribir(carpeta.path(), contenido);
        // Rows with a readable usuario=pepe line show that damage anywhere voids every key.
        QCOMPARE(ajustes::texto(carpeta.path(), "acceso/usuario"), QString());
        ajustes::guardar(carpeta.path(), {{"acceso/usuario", "cajero"}});
        QCOMPARE(ajustes::texto(carpeta.path(), "acceso/usuario"), QString("cajero"));
        // A new file in its place: nothing of the junk is kept.
        QFile nuevo(ajustes::archivo(carpeta.path()));
        QVERIFY(nuevo.open(QIODevice::ReadOnly));
        // trimmed() drops the trailing newline, so the check does not depend on how the file's
        // last line ends.
        QCOMPARE(nuevo.readAll().trimmed(), QByteArray("[acceso]\nusuario=cajero"));
    }
};

TEST_CLASS(TstAjustes)
#include "tst_ajustes.moc"
