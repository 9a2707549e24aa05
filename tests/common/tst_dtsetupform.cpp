// The print-options dialog against the printers of the test run's CUPS
// scheduler: what it shows and what its confirmation writes into the
// report system.
#include "common/dtformsetup.h"
#include "common/informes.h"
#include "platform/reports/renderers.h"
#include "support/cups.h"
#include "support/fakedialogs.h"
#include "support/servidor.h"
#include "support/testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using platform::PrinterDevice;
using platform::ReportSystem;
using Destino = ReportSystem::Destination;
using Duplex = ReportSystem::Duplex;

// Registering the enums lets QTest::addColumn and QFETCH carry them as data columns.
Q_DECLARE_METATYPE(Destino)
Q_DECLARE_METATYPE(Duplex)

class TstDtSetupForm : public QObject {
    Q_OBJECT
    QWidget ventana;
    // Created once in initTestCase as children of ventana and shared by every test; each row
    // resets the fields it checks.
    ReportSystem* sistema = nullptr;
    // The rows expect renderObject to be this object, by its name RvRenderPDF1, when the PDF
    // format is chosen, and the text renderer by RvRenderText1 for TXT.
    platform::PdfRenderer* pdf = nullptr;
    platform::TextRenderer* texto = nullptr;

    // Runs the installer's steps with `accion` acting on the open dialog.
    void mostrar(const std::function<void(TdtSetupForm*)>& accion) {
        QDialog* forma = nullptr;
        // The Create step fills forma with a parentless dialog whose title comes from
        // sistema->titleSetup, set to "Opciones" in initTestCase.
        TdtSetupForm::instalar(sistema, ReportSystem::SetupStep::Create, forma);
        QCOMPARE(forma->windowTitle(), QStringLiteral("Opciones"));
        QCOMPARE(forma->parent(), nullptr);
        bool actuo = false;
        // The hook is registered before the Show and Wait steps run.
        alAbrirModal(QStringLiteral("dtSetupForm"), [&](QWidget* w) {
            accion(static_cast<TdtSetupForm*>(w));
            actuo = true;
            // When OK was disabled its click does nothing and the dialog stays open; rejecting it
            // lets Wait return, and the "nombre en blanco" row then expects aborted to be true.
            if (w->isVisible()) // the action left it open: as Esc would
                static_cast<QDialog*>(w)->reject();
        });
        TdtSetupForm::instalar(sistema, ReportSystem::SetupStep::Show, forma);
        TdtSetupForm::instalar(sistema, ReportSystem::SetupStep::Wait, forma);
        TdtSetupForm::instalar(sistema, ReportSystem::SetupStep::Free, forma);
        // actuo proves the hook ran; a null forma proves the Free step released the dialog and
        // cleared the pointer.
        QVERIFY(actuo);
        QCOMPARE(forma, nullptr);
    }

private slots:
    // The test run's CUPS scheduler is brought up before the printer list is refreshed, so the
    // list holds its queues.
    void initTestCase() {
        ServidorCups::instancia();
        PrinterDevice::instance().refresh();
        sistema = new ReportSystem(&ventana, QStringLiteral("RvSystem1"));
        sistema->titleSetup = QStringLiteral("Opciones");
        pdf = new platform::PdfRenderer(&ventana, QStringLiteral("RvRenderPDF1"));
        texto = new platform::TextRenderer(&ventana, QStringLiteral("RvRenderText1"));
    }

    void reglasDeLaConfirmacion_data() {
        QTest::addColumn<bool>("sinImpresora");
        QTest::addColumn<QString>("destino"); // radio to press: PrinterRB, PreviewRB, FileRB
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("copias");
        QTest::addColumn<bool>("intercalar");
        QTest::addColumn<bool>("duplex");
        QTest::addColumn<Duplex>("duplexAntes");
        // Expected.
        QTest::addColumn<QString>("apagados"); // controls disabled once shown
        QTest::addColumn<bool>("aceptado");
        QTest::addColumn<Destino>("destinoFinal");
        QTest::addColumn<QString>("archivoFinal");
        QTest::addColumn<bool>("nativo");
        QTest::addColumn<QString>("renderizador");
        QTest::addColumn<int>("copiasFinal");
        QTest::addColumn<bool>("intercaladoFinal");
        QTest::addColumn<Duplex>("duplexFinal");

        // These labels must match the entries of cboxFormat exactly, since the rows select them
        // with findText; a mismatch would yield index -1.
        const QString pdf = QStringLiteral("Adobe Acrobat (PDF)");
        const QString ndr = QStringLiteral("Rave Snapshot File (NDR)");
        const QString prn = QStringLiteral("Native Printer Output (PRN)");
        const QString txt = QStringLiteral("Texto plano (TXT)");
        const Duplex S = Duplex::Simplex, V = Duplex::Vertical, H = Duplex::Horizontal;

        // No printer: only the preview, nothing of the printer's own.
        QTest::newRow("sin impresora")
            << true << ""
            << ""
            << ""
            << "" << false << false << S
            << "PrinterRB,FileRB,CopiesED,CopiesLabel,CollateCK,DuplexCK,SetupBB" << true
            << Destino::Preview << "" << false << "" << 2 << false << S;
        // Three copies and collate are written back as typed; duplex stays Simplex because its box
        // is left unchecked.
        QTest::newRow("impresora") << false << "PrinterRB"
                                   << ""
                                   << ""
                                   << "3" << true << false << S << "" << true << Destino::Printer
                                   << "" << false << "" << 3 << true << S;
        // A name without a dot gets the chosen format's extension: "informe" with NDR becomes
        // "informe.ndr", with no native output and no renderer.
        QTest::newRow("archivo sin punto, instantánea")
            << false << "FileRB"
            << "informe" << ndr << "2" << false << false << S << "" << true << Destino::File
            << "informe.ndr" << false << "" << 2 << false << S;
        // The PRN format is the one row kind that sets doNativeOutput.
        QTest::newRow("archivo sin punto, salida nativa")
            << false << "FileRB"
            << "informe" << prn << "2" << false << false << S << "" << true << Destino::File
            << "informe.prn" << true << "" << 2 << false << S;
        // The PDF format sets renderObject to the renderer named RvRenderPDF1.
        QTest::newRow("entrada PDF")
            << false << "FileRB"
            << "informe" << pdf << "2" << false << false << S << "" << true << Destino::File
            << "informe.pdf" << false << "RvRenderPDF1" << 2 << false << S;
        // Surrounding spaces are trimmed before the extension is added: " informe " becomes
        // "informe.txt".
        QTest::newRow("entrada texto")
            << false << "FileRB"
            << " informe " << txt << "2" << false << false << S << "" << true << Destino::File
            << "informe.txt" << false << "RvRenderText1" << 2 << false << S;
        // A dot anywhere in the path, even in a folder name, counts as an extension, so the name
        // is kept as typed and no ".pdf" is added.
        QTest::newRow("punto en la carpeta")
            << false << "FileRB"
            << "/datos/v1.2/informe" << pdf << "2" << false << false << S << "" << true
            << Destino::File << "/datos/v1.2/informe" << false << "RvRenderPDF1" << 2 << false << S;
        // The name is trimmed to "informe.final" and kept because it has a dot; PRN still turns on
        // native output.
        QTest::newRow("nombre con punto")
            << false << "FileRB"
            << "  informe.final  " << prn << "2" << false << false << S << "" << true
            << Destino::File << "informe.final" << true << "" << 2 << false << S;
        // A name of spaces leaves OK disabled, so the dialog is refused and only aborted is
        // checked.
        QTest::newRow("nombre en blanco: OK apagado")
            << false << "FileRB"
            << "   " << pdf << "2" << false << false << S << "" << false << Destino::Preview << ""
            << false << "" << 2 << false << S;
        // An empty copies field keeps the previous count of 2 set in systemPrinter.
        QTest::newRow("copias vacías no cambian")
            << false << "PrinterRB"
            << ""
            << ""
            << "" << false << false << S << "" << true << Destino::Printer << "" << false << "" << 2
            << false << S;
        // "0" also keeps 2: only a positive count replaces the old one.
        QTest::newRow("cero copias no cambian")
            << false << "PrinterRB"
            << ""
            << ""
            << "0" << false << false << S << "" << true << Destino::Printer << "" << false << ""
            << 2 << false << S;
        // Checking duplex over a previous Simplex gives Vertical.
        QTest::newRow("duplex sobre simplex: vertical")
            << false << "PrinterRB"
            << ""
            << ""
            << "2" << false << true << S << "" << true << Destino::Printer << "" << false << "" << 2
            << false << V;
        // Checking duplex over a previous Horizontal keeps Horizontal.
        QTest::newRow("duplex horizontal se conserva")
            << false << "PrinterRB"
            << ""
            << ""
            << "2" << false << true << H << "" << true << Destino::Printer << "" << false << "" << 2
            << false << H;
        // An unchecked duplex box gives Simplex, whatever was set before.
        QTest::newRow("sin duplex: simplex")
            << false << "PrinterRB"
            << ""
            << ""
            << "2" << false << false << V << "" << true << Destino::Printer << "" << false << ""
            << 2 << false << S;
        // Disabled for the preview, yet written back.
        QTest::newRow("vista preliminar escribe copias, intercalado y duplex")
            << false << "PreviewRB"
            << ""
            << ""
            << "4" << true << true << S
            << "CopiesED,CollateCK,DuplexCK,editFileName,FileNameSB,cboxFormat" << true
            << Destino::Preview << "" << false << "" << 4 << true << V;
    }

    void reglasDeLaConfirmacion() {
        QFETCH(bool, sinImpresora);
        QFETCH(QString, destino);
        QFETCH(QString, archivo);
        QFETCH(QString, formato);
        QFETCH(QString, copias);
        QFETCH(bool, intercalar);
        QFETCH(bool, duplex);
        QFETCH(Duplex, duplexAntes);
        QFETCH(QString, apagados);
        QFETCH(bool, aceptado);

        // The guard that hides the printers exists only for the "sin impresora" row, and the
        // refresh below makes the dialog see the emptied list.
        std::unique_ptr<SinImpresoras> ninguna;
        if (sinImpresora)
            ninguna = std::make_unique<SinImpresoras>();
        PrinterDevice::instance().refresh();
        // defaultDest (Printer) differs from reportDest (Preview), and the file name starts as
        // "antes", so the checks show which fields the confirmation overwrote; the 2 copies are
        // what the empty and zero rows expect back.
        sistema->systemSetups = ReportSystem::AllowAll;
        sistema->defaultDest = Destino::Printer;
        sistema->reportDest = Destino::Preview;
        sistema->outputFileName = QStringLiteral("antes");
        sistema->doNativeOutput = false;
        sistema->renderObject = nullptr;
        sistema->aborted = false;
        sistema->systemPrinter = {2, false, duplexAntes};

        QStringList apagadosVistos;
        QString etiqueta;
        bool okEncendido = false;
        // The radio is clicked before the disabled controls are read, so apagados describes the
        // state after the destination is chosen; OK's state is read just before its click.
        mostrar([&](TdtSetupForm* d) {
            etiqueta = d->PrinterLabel->text();
            if (!destino.isEmpty())
                d->findChild<QRadioButton*>(destino)->click();
            // Names are collected in column order, so the joined string checks both which controls
            // are disabled and their order.
            for (const QString& nombre : apagados.split(',', Qt::SkipEmptyParts))
                if (!d->findChild<QWidget*>(nombre)->isEnabled())
                    apagadosVistos << nombre;
            if (!archivo.isEmpty())
                d->editFileName->setText(archivo);
            if (!formato.isEmpty())
                d->cboxFormat->setCurrentIndex(d->cboxFormat->findText(formato));
            d->CopiesED->setText(copias);
            d->CollateCK->setChecked(intercalar);
            d->DuplexCK->setChecked(duplex);
            okEncendido = d->bbtnOK->isEnabled();
            d->bbtnOK->click();
        });
        // The guard is dropped before refreshing, so later rows and tests see the scheduler's real
        // queues again.
        ninguna.reset();
        PrinterDevice::instance().refresh();

        QCOMPARE(apagadosVistos.join(','), apagados);
        QCOMPARE(etiqueta, sinImpresora ? QStringLiteral("No hay impresoras instaladas!")
                                        : ServidorCups::instancia().colaPredeterminada());
        QCOMPARE(okEncendido, aceptado);
        QCOMPARE(sistema->aborted, !aceptado);
        if (!aceptado)
            return;
        QTEST(sistema->reportDest, "destinoFinal");
        QString archivoFinal = sistema->outputFileName;
        QTEST(archivoFinal, "archivoFinal");
        QTEST(sistema->doNativeOutput, "nativo");
        // A null renderObject becomes an empty name, matching rows that expect no renderer.
        const QString renderizador =
            sistema->renderObject ? sistema->renderObject->objectName() : QString();
        QTEST(renderizador, "renderizador");
        QTEST(sistema->systemPrinter.copies, "copiasFinal");
        QTEST(sistema->systemPrinter.collate, "intercaladoFinal");
        QTEST(sistema->systemPrinter.duplex, "duplexFinal");
    }

    // The browse button offers the formats in the list's order and picks
    // the format of the filter entry chosen there.
    void examinarEligeElFormato() {
        // Earlier requests are cleared so exactly one save-dialog request is counted; the queued
        // answer returns the path /tmp/salida with filter entry 3.
        FakeDialogs& dialogos = FakeDialogs::actual();
        dialogos.pedidosGuardar.clear();
        dialogos.guardar.enqueue({QStringLiteral("/tmp/salida"), 3});
        // With File as the default destination the name field starts enabled and OK disabled,
        // since no name has been entered yet.
        sistema->defaultDest = Destino::File;
        int formato = -1;
        QString nombre;
        mostrar([&](TdtSetupForm* d) {
            QVERIFY(d->editFileName->isEnabled());
            QVERIFY(!d->bbtnOK->isEnabled());
            d->FileNameSB->click();
            formato = d->cboxFormat->currentIndex();
            nombre = d->editFileName->text();
            d->bbtnOK->click();
        });
        QCOMPARE(dialogos.pedidosGuardar.size(), 1);
        const auto& pedido = dialogos.pedidosGuardar.first();
        QVERIFY(pedido.filter.startsWith(
            QStringLiteral("Rave Snapshot File (NDR)|*.NDR|Native Printer Output (PRN)|*.PRN|")));
        QVERIFY(pedido.filter.contains(QStringLiteral("Adobe Acrobat (PDF)|*.pdf")));
        // A name typed without extension gets the chosen format's at OK,
        // never the snapshot's from the dialog.
        QCOMPARE(pedido.defaultSuffix, QString());
        QVERIFY(pedido.overwritePrompt);
        QCOMPARE(nombre, QStringLiteral("/tmp/salida"));
        // Filter entry 3 maps to combo index 2, so the entries count from one and follow the
        // combo's order.
        QCOMPARE(formato, 2);
        QVERIFY(sistema->renderObject);
        // mid(1) drops the first character of the renderer's fileExtension before it is appended
        // to the name.
        QCOMPARE(sistema->outputFileName,
                 QStringLiteral("/tmp/salida") + sistema->renderObject->fileExtension.mid(1));
    }

    // A report run shows the dialog at once, also while the print server
    // keeps the printer list waiting; the printers come in when it answers.
    void abreSinEsperarAlServidorDeImpresion() {
        // dueno owns the report parts and the timer, so both are destroyed when the test ends.
        QObject dueno;
        const PiezasInforme piezas = piezasInforme(&dueno, true);
        // Holds back the print server's answer to the printer-list request until soltar is called.
        ImpresorasLentas lentas(5000);
        QString alAbrir;
        QStringList apagados;
        QString alResponder;
        auto* vigia = new QTimer(&dueno);
        // execute blocks in its own event loop, so a timer polls every 5 ms for the modal dialog
        // and stops the first time it finds it, running this body once.
        connect(vigia, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TdtSetupForm*>(QApplication::activeModalWidget());
            if (!d)
                return;
            vigia->stop();
            alAbrir = d->PrinterLabel->text();
            for (QWidget* w : {(QWidget*)d->PrinterRB, (QWidget*)d->PreviewRB, (QWidget*)d->bbtnOK})
                if (!w->isEnabled())
                    apagados << w->objectName();
            lentas.soltar();
            // QTRY_VERIFY keeps the event loop turning until the refresh ends, so the label and
            // buttons reflect the server's answer.
            QTRY_VERIFY(!PrinterDevice::instance().refreshing());
            alResponder = d->PrinterLabel->text();
            QVERIFY(d->PreviewRB->isChecked() && d->bbtnOK->isEnabled());
            // Cancelling is what leaves RvSystem1 aborted, as checked below.
            d->BitBtn1->click();
        });
        vigia->start(5);
        piezas.RvSystem1->execute([]() -> std::unique_ptr<platform::PageSource> { return {}; });
        // Proves the server was contacted while the dialog was already showing.
        QVERIFY(lentas.conexiones() > 0);
        QCOMPARE(alAbrir, QStringLiteral("Buscando impresoras…"));
        QCOMPARE(apagados, (QStringList{"PrinterRB", "PreviewRB", "bbtnOK"}));
        QCOMPARE(alResponder, QStringLiteral("No hay impresoras instaladas!"));
        QVERIFY(piezas.RvSystem1->aborted);
        // Refreshes again so the following tests get the full printer list.
        PrinterDevice::instance().refresh();
    }

    // Clears aborted first, so only the cancel click can set it.
    void cancelarAbortaLaCorrida() {
        sistema->aborted = false;
        mostrar([](TdtSetupForm* d) { d->BitBtn1->click(); });
        QVERIFY(sistema->aborted);
    }
};

TEST_CLASS(TstDtSetupForm)
#include "tst_dtsetupform.moc"
