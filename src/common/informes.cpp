#include "common/informes.h"

#include "common/dtformsetup.h"
#include "common/salidagrilla.h"
#include "platform/reports/renderers.h"
#include "platform/reports/reportproject.h"
#include "platform/reports/reportsystem.h"

#include <QDir>
#include <QScopeGuard>

using platform::ReportSystem;

namespace {
// The project file as the report designer names it, under "mantenimiento"
// of the application folder.
const QString kProyectoDiseno = QStringLiteral("reportes\\auditoria.rav");

ReportSystem* sistemaDeInformes(QObject* dueno) {
    auto* sistema = new ReportSystem(dueno, QStringLiteral("RvSystem1"));
    sistema->titleSetup = QStringLiteral("Opciones");
    sistema->titleStatus = QStringLiteral("Estado");
    sistema->titlePreview = QStringLiteral("Vista preliminar");
    sistema->systemOptions = ReportSystem::UseFiler | ReportSystem::ShowStatus |
                             ReportSystem::AllowPrintFromPreview | ReportSystem::PreviewModal;
    sistema->statusGenerating = QStringLiteral("Generando página %p");
    sistema->statusPrinting = QStringLiteral("Imprimiendo página %p");
    sistema->jobTitle = QStringLiteral("Reportes de inventario");
    sistema->previewMaximized = true;
    sistema->previewZoom = 100;
    sistema->printerScaleX = 100;
    sistema->printerScaleY = 100;
    return sistema;
}
} // namespace

PiezasInforme piezasInforme(QObject* dueno, bool opcionesDeImpresion) {
    PiezasInforme piezas;
    piezas.RvSystem1 = sistemaDeInformes(dueno);
    if (opcionesDeImpresion) {
        ReportSystem* sistema = piezas.RvSystem1;
        sistema->onOverrideSetup = [sistema](ReportSystem::SetupStep paso, QDialog*& forma) {
            TdtSetupForm::instalar(sistema, paso, forma);
        };
    }
    piezas.RvProject1 = new platform::ReportProject(dueno, QStringLiteral("RvProject1"));
    piezas.RvProject1->engine = piezas.RvSystem1;
    piezas.RvProject1->projectFile = kProyectoDiseno;
    piezas.RvRenderPDF1 = new platform::PdfRenderer(dueno, QStringLiteral("RvRenderPDF1"));
    piezas.RvRenderPDF1->imageQuality = 90;
    piezas.RvRenderPDF1->metafileDpi = 300;
    piezas.RvRenderText1 = new platform::TextRenderer(dueno, QStringLiteral("RvRenderText1"));
    piezas.RvRenderText1->cpi = 10;
    piezas.RvRenderText1->lpi = 6;
    return piezas;
}

void ejecutarInforme(const PiezasInforme& piezas, const QString& dirAplicacion,
                     const ParametrosInforme& parametros, SalidaGrilla* exportar) {
    platform::ReportProject* proyecto = piezas.RvProject1;
    proyecto->projectFile = platform::ReportProject::projectPath(
        QDir(dirAplicacion).filePath(QStringLiteral("mantenimiento")), kProyectoDiseno);
    proyecto->open();
    auto cerrar = qScopeGuard([proyecto] { proyecto->close(); });
    proyecto->setParam(QStringLiteral("Compania"), parametros.compania);
    proyecto->setParam(QStringLiteral("Titulo"), parametros.titulo);
    proyecto->setParam(QStringLiteral("Usuario"), parametros.usuario);
    proyecto->selectReport(parametros.reporte);
    if (exportar) {
        exportar->seleccionartodo();
        exportar->guardarseleccion();
    } else {
        proyecto->execute();
    }
}
