// Handlers run inside the session's guard: an error of a real click or key
// is reported once through the error handler and the control works again.
#include "common/controles.h"
#include "common/teclas.h"
#include "session/sesion.h"
#include "support/fakedialogs.h"
#include "support/testmain.h"

#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TstGuarda : public QObject {
    Q_OBJECT
    QTemporaryDir carpeta;

private slots:
    // Clears the recorded dialog texts, so each test counts only its own reports.
    void init() { FakeDialogs::actual().limpiar(); }

    void clicQueFallaSeInformaUnaVez() {
        Sesion sesion;
        sesion.dir_aplicacion = carpeta.path();
        QWidget ventana;
        auto* boton = comun::botonAccion(&ventana, "SpeedButton1", "F2: &Grabar");
        (new QHBoxLayout(&ventana))->addWidget(boton);
        int veces = 0;
        // The handler throws only on its first call, so the second click must run through and add
        // no report.
        comun::alPulsar(boton, &ventana, [&] {
            if (++veces == 1)
                throw std::runtime_error("primera vez");
        });
        // F2 goes through the key table rather than the button, and its handler throws every time.
        comun::tablaDeTeclas(&ventana, {{Qt::Key_F2, [&] {
                                             ++veces;
                                             throw std::runtime_error("por tecla");
                                         }}});
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));

        QTest::mouseClick(boton, Qt::LeftButton);
        QCOMPARE(FakeDialogs::actual().textos(),
                 QStringList{"Se presento el siguiente error: primera vez"});
        // After the exception the button must not stay pressed, or the second click would not
        // register.
        QVERIFY(!boton->isDown());
        QTest::mouseClick(boton, Qt::LeftButton);
        QCOMPARE(veces, 2);
        QCOMPARE(FakeDialogs::actual().textos().size(), 1);

        // The key path is guarded too: one more call and a second report with its own message.
        QTest::keyClick(&ventana, Qt::Key_F2);
        QCOMPARE(veces, 3);
        QCOMPARE(FakeDialogs::actual().textos().size(), 2);
        QCOMPARE(FakeDialogs::actual().textos().last(),
                 QString("Se presento el siguiente error: por tecla"));
    }
};

TEST_CLASS(TstGuarda)
#include "tst_guarda.moc"
