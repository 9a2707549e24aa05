// The Windows-1252 codec of the suite's 8-bit files: every byte a file
// holds is written back unchanged when the file is rewritten.
#include "platform/ansi.h"
#include "support/testmain.h"

#include <QStringDecoder>
#include <QTest>

using namespace platform;

namespace {
QByteArray todosLosBytes() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}
} // namespace

class TstAnsi : public QObject {
    Q_OBJECT

private slots:
    void todosLosBytesVuelvenIguales() {
        const QByteArray bytes = todosLosBytes();
        QCOMPARE(fromAnsi(bytes).size(), 256);
        QCOMPARE(toAnsi(fromAnsi(bytes)), bytes);
    }

    void caracteres_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("caracter");
        // The five bytes the code page leaves undefined read as the control
        // characters of the same number, as Windows reads them.
        for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
            QTest::addRow("0x%X indefinido", b) << b << b;
        QTest::newRow("euro") << 0x80 << 0x20AC;
        QTest::newRow("comilla baja") << 0x82 << 0x201A;
        QTest::newRow("Ÿ") << 0x9F << 0x0178;
        QTest::newRow("ñ") << 0xF1 << 0xF1;
        QTest::newRow("espacio duro") << 0xA0 << 0xA0;
        QTest::newRow("nulo") << 0x00 << 0x00;
    }
    void caracteres() {
        QFETCH(int, byte);
        QFETCH(int, caracter);
        QCOMPARE(int(fromAnsi(QByteArray(1, char(byte))).at(0).unicode()), caracter);
        QCOMPARE(toAnsi(QString(QChar(caracter))), QByteArray(1, char(byte)));
    }

    // What the code page lacks is written as '?', one per UTF-16 unit.
    void fueraDelJuego_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("escrito");
        QTest::newRow("omega") << QStringLiteral("aΩb") << QByteArray("a?b");
        QTest::newRow("U+0080") << QString(QChar(0x80)) << QByteArray("?");
        QTest::newRow("U+0100") << QString(QChar(0x100)) << QByteArray("?");
        QTest::newRow("fuera del plano básico") << QStringLiteral("😀") << QByteArray("??");
    }
    void fueraDelJuego() {
        QFETCH(QString, texto);
        QFETCH(QByteArray, escrito);
        QCOMPARE(toAnsi(texto), escrito);
    }

    // Where Qt has a Windows-1252 decoder (Qt built with ICU), it reads
    // every byte as the codec does.
    void comoElDecodificadorDeQt() {
        QStringDecoder qt("windows-1252");
        if (!qt.isValid())
            QSKIP("this Qt has no windows-1252 decoder");
        const QByteArray bytes = todosLosBytes();
        const QString esperado = qt.decode(bytes);
        const QString leido = fromAnsi(bytes);
        for (int b = 0; b < 256; ++b)
            QVERIFY2(leido.at(b) == esperado.at(b), qPrintable(QString::number(b, 16)));
    }
};

TEST_CLASS(TstAnsi)
#include "tst_ansi.moc"
