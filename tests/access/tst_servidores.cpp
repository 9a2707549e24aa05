// SERVIDORES.cfg as the login dialog reads it.
#include "access/servidores.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstServidores : public QObject {
    Q_OBJECT
private slots:
    void lineas_data() {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<QStringList>("esperado");
        const QStringList dos{"equipo/3050:c:\\orvilex", "127.0.0.1:/srv/orvilex"};
        QTest::newRow("CR LF") << QByteArray(
                                      "equipo/3050:c:\\orvilex\r\n127.0.0.1:/srv/orvilex\r\n")
                               << dos;
        QTest::newRow("LF") << QByteArray("equipo/3050:c:\\orvilex\n127.0.0.1:/srv/orvilex\n")
                            << dos;
        QTest::newRow("linea vacia")
            << QByteArray("a:/x\r\n\r\nb:/y\r\n") << QStringList{"a:/x", "", "b:/y"};
        QTest::newRow("ultima sin fin") << QByteArray("a:/x\r\nb:/y") << QStringList{"a:/x"};
        QTest::newRow("vacio") << QByteArray() << QStringList{};
        QTest::newRow("blancos sin recortar") << QByteArray(" a:/x \n") << QStringList{" a:/x "};
        QTest::newRow("CR solo se lleva el byte siguiente")
            << QByteArray("a:/x\rzb:/y\n") << QStringList{"a:/x", "b:/y"};
        QTest::newRow("acentos ansi") << QByteArray("servidor:/compa\xf1"
                                                    "\xed"
                                                    "a\r\n")
                                      << QStringList{"servidor:/compañía"};
        const QByteArray larga(300, 'x');
        QTest::newRow("mas de 255 caracteres entera") << larga + "\r\nb:/y\r\n"
                                                      << QStringList{QString(300, 'x'), "b:/y"};
        QByteArray muchas;
        QStringList primeras;
        for (int i = 1; i <= 150; ++i) {
            muchas += "equipo" + QByteArray::number(i) + ":/srv\r\n";
            if (i <= 100)
                primeras << QString("equipo%1:/srv").arg(i);
        }
        QTest::newRow("solo las primeras 100") << muchas << primeras;
    }
    void lineas() {
        QFETCH(QByteArray, contenido);
        QFETCH(QStringList, esperado);
        QCOMPARE(leerServidores(contenido), esperado);
    }

    // A large file put there by mistake: only its first bytes are read.
    void archivoGrande() {
        QTemporaryDir carpeta;
        QFile f(QDir(carpeta.path()).filePath("SERVIDORES.cfg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a:/x\r\nb:/y\r\n");
        f.write(QByteArray(30 * 1024 * 1024, 'z'));
        f.write("\r\nc:/z\r\n");
        f.close();
        QCOMPARE(leerArchivoServidores(carpeta.path()), (QStringList{"a:/x", "b:/y"}));
    }

    void archivoAusente() {
        QTemporaryDir carpeta;
        QCOMPARE(leerArchivoServidores(carpeta.path()), QStringList{});
    }
};

TEST_CLASS(TstServidores)
#include "tst_servidores.moc"
