// Every label and button text of the login dialog and the main window
// stands out from what it is drawn on, whatever the desktop's palette: the
// tests' own platform gives a light one, and ctest's "tema_oscuro" runs
// this class under an X server with GNOME's dark theme (TEMA=oscuro).
#include "access/ctrlacceso.h"
#include "shell/aspecto.h"
#include "shell/principal.h"
#include "support/testmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <cmath>

namespace {

// Relative luminance and contrast ratio as the WCAG define them.
double luminancia(const QColor& color) {
    const auto canal = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canal(color.redF()) + 0.7152 * canal(color.greenF()) +
           0.0722 * canal(color.blueF());
}

double contraste(const QColor& a, const QColor& b) {
    const double la = luminancia(a), lb = luminancia(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a control's text is drawn on: its own bevel (a button that is not
// flat), else the nearest of itself and its parents that paints its
// background.
QColor fondo(const QWidget* w) {
    const auto* herramienta = qobject_cast<const QToolButton*>(w);
    if (qobject_cast<const QAbstractButton*>(w) && w->foregroundRole() == QPalette::ButtonText &&
        !(herramienta && herramienta->autoRaise()))
        return w->palette().color(QPalette::Button);
    for (const QWidget* a = w; a; a = a->parentWidget())
        if (a->autoFillBackground() || a->isWindow())
            return a->palette().color(a->backgroundRole());
    return w->palette().color(QPalette::Window);
}

// The texts of `ventana` whose contrast is under 4.5 (WCAG's level for text).
QStringList ilegibles(QWidget* ventana) {
    QStringList lista;
    const auto revisar = [&](QWidget* w, const QString& texto) {
        if (texto.isEmpty() || !w->isEnabled() || !w->isVisibleTo(ventana))
            return;
        const QColor letra = w->palette().color(w->foregroundRole());
        const double razon = contraste(letra, fondo(w));
        if (razon < 4.5)
            lista << QStringLiteral("%1 \"%2\": %3 sobre %4 (%5)")
                         .arg(w->objectName(), texto, letra.name(), fondo(w).name())
                         .arg(razon, 0, 'f', 2);
    };
    for (QLabel* l : ventana->findChildren<QLabel*>())
        revisar(l, l->text());
    for (QAbstractButton* b : ventana->findChildren<QAbstractButton*>())
        revisar(b, b->text());
    return lista;
}

bool oscuro(const QPalette& paleta) {
    return paleta.color(QPalette::Window).lightness() < 128;
}

} // namespace

class TstTema : public QObject {
    Q_OBJECT
    QPalette delEscritorio;
    QString estilo;

private slots:
    void initTestCase() {
        delEscritorio = QApplication::palette();
        estilo = QApplication::style()->name();
        if (qEnvironmentVariable("TEMA") == QLatin1String("oscuro"))
            QVERIFY2(oscuro(delEscritorio), "the desktop's palette is not dark: is Qt's GTK "
                                            "platform theme (qt6-gtk-platformtheme) installed?");
        aplicarAspecto(*qApp);
    }
    void cleanupTestCase() {
        QApplication::setPalette(delEscritorio);
        qApp->setStyle(estilo);
    }

    void textosLegibles() {
        Tfprincipal p;
        p.pendiente_acceso = false;
        p.resize(1024, 700);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        emit p.sesion().advertencia(QStringLiteral("advertencia de prueba"), 60000);
        Tfacceso acceso(p.sesion(), &p);
        acceso.show();
        QVERIFY(QTest::qWaitForWindowExposed(&acceso));
        const QStringList malos = ilegibles(&p) + ilegibles(&acceso);
        QVERIFY2(malos.isEmpty(), qPrintable(malos.join(QStringLiteral("\n"))));
        // The texts that are there were looked at.
        QVERIFY(p.findChildren<QLabel*>().size() > 4 && acceso.findChildren<QLabel*>().size() > 2);
    }

    // On a dark desktop the console is dark too; on a light one, light.
    void sigueAlEscritorio() { QCOMPARE(oscuro(QApplication::palette()), oscuro(delEscritorio)); }
};

TEST_CLASS(TstTema)
#include "tst_tema.moc"
