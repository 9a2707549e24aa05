// The hash of a change-log row is part of what is stored: a row written by
// any version must hash the same in every later one. Checked against the
// format computed here: each field as its length in UTF-16 units, a colon
// and its UTF-8 bytes, in order.
#include "common/bitacora.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QTest>

class TstHuella : public QObject {
    Q_OBJECT

    static QString esperada(const bitacora::Fila& f) {
        QByteArray texto;
        for (const QString& v : {QString::number(f.id), f.fecha, f.usuario, f.estacion, f.compania,
                                 f.tipo, f.afectado, f.objeto, f.antes, f.despues, f.hashAnterior})
            texto += QByteArray::number(v.size()) + ':' + v.toUtf8();
        return QString::fromLatin1(
            QCryptographicHash::hash(texto, QCryptographicHash::Sha256).toHex());
    }

private slots:
    void comoSeGuarda_data() {
        QTest::addColumn<QString>("antes");
        QTest::newRow("ascii") << "3 concedidas";
        QTest::newRow("acentos") << "Compañía de José · año";
        QTest::newRow("fuera del plano básico") << QString::fromUtf8("clave 🔑 y 𝄞");
        QTest::newRow("vacío") << "";
    }
    void comoSeGuarda() {
        QFETCH(QString, antes);
        bitacora::Fila f{7,
                         "2026-03-01 10:00:00.0000",
                         "SYSDBA",
                         "puesto-1",
                         "001",
                         "Derechos",
                         "CAJERO",
                         "grabados",
                         antes,
                         "4 concedidas",
                         QString(64, 'a'),
                         {}};
        QCOMPARE(bitacora::huella(f), esperada(f));
        // A value computed apart (Python's hashlib), so that the format
        // itself cannot drift.
        if (antes == "3 concedidas")
            QCOMPARE(bitacora::huella(f),
                     QString("9f6bee50cf39029ffe9e90a6d13a6049326ef645938490948b9d02c7264126c2"));
        // The check the viewer makes of each row it reads.
        f.hash = esperada(f);
        QVERIFY(bitacora::huellaBuena(f));
        for (const QString& otra : {f.hash.toUpper(), f.hash.left(63), f.hash + "0",
                                    QString(f.hash).replace(63, 1, f.hash[63] == '0' ? "1" : "0")})
            QVERIFY2(!bitacora::huellaBuena({f.id, f.fecha, f.usuario, f.estacion, f.compania,
                                             f.tipo, f.afectado, f.objeto, f.antes, f.despues,
                                             f.hashAnterior, otra}),
                     qPrintable(otra));
        f.antes += "x";
        QVERIFY(!bitacora::huellaBuena(f));
    }
};

TEST_CLASS(TstHuella)
#include "tst_huella.moc"
