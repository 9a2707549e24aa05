// The message boxes of the Qt dialogs service as the window manager shows
// them: a short text still leaves room for the whole title.
#include "platform/ui/dialogs.h"
#include "support/testmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TstDialogos : public QObject {
    Q_OBJECT

    // Runs `mostrar` and measures the box it shows before closing it.
    static int anchoDeLaCaja(const std::function<void()>& mostrar, QString& titulo) {
        int ancho = 0;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ancho = caja->width();
            titulo = caja->windowTitle();
            caja->done(0);
        });
        mostrar();
        return ancho;
    }

private slots:
    // A save dialog's entries carry their patterns where Qt reads them (the
    // last parentheses), so the folder's files of that kind are listed,
    // whatever the case of their extension.
    void filtrosConSusPatrones() {
        const QStringList filtros =
            platform::qtFilters("Adobe Acrobat (PDF)|*.pdf|Texto|*.TXT|Valores (*.csv)|*.CSV");
        QCOMPARE(filtros, (QStringList{"Adobe Acrobat (PDF) (*.pdf *.PDF)", "Texto (*.txt *.TXT)",
                                       "Valores (*.csv *.CSV)"}));
        QTemporaryDir carpeta;
        for (const char* nombre : {"a.pdf", "B.PDF", "c.txt", "d.ndr"}) {
            QFile f(carpeta.filePath(nombre));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString patrones = filtros[0].section('(', -1).chopped(1);
        QCOMPARE(QDir(carpeta.path()).entryList(patrones.split(' '), QDir::Files, QDir::Name),
                 (QStringList{"B.PDF", "a.pdf"}));
    }

    void tituloEnteroEnMensajesCortos() {
        QApplication::setApplicationName(QStringLiteral("Mantenimiento - Orvilex"));
        platform::QtDialogs dialogos;
        QFont negrita = QApplication::font();
        negrita.setBold(true);
        const QFontMetrics fm(negrita);
        for (const auto& mostrar : std::initializer_list<std::function<void()>>{
                 [&] { dialogos.notice(nullptr, QStringLiteral("Listo.")); },
                 [&] { dialogos.confirm(nullptr, QStringLiteral("¿Salir?")); }}) {
            QString titulo;
            const int ancho = anchoDeLaCaja(mostrar, titulo);
            QCOMPARE(titulo, QStringLiteral("Mantenimiento - Orvilex"));
            // Title, the window manager's buttons and icon.
            QVERIFY2(ancho >= fm.horizontalAdvance(titulo) + 96,
                     qPrintable(QString::number(ancho)));
        }
    }
};

TEST_CLASS(TstDialogos)
#include "tst_dialogos.moc"
