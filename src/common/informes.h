#pragma once

#include <QString>

class QObject;
class SalidaGrilla;
namespace platform {
class PdfRenderer;
class ReportProject;
class ReportSystem;
class TextRenderer;
} // namespace platform

// The report engine's parts of the console's report windows (audit reports
// and the access-rights report) and their one way of running a report.
struct PiezasInforme {
    platform::ReportSystem* RvSystem1 = nullptr;
    platform::ReportProject* RvProject1 = nullptr;
    platform::PdfRenderer* RvRenderPDF1 = nullptr;
    platform::TextRenderer* RvRenderText1 = nullptr;
};

// The parts as the report designer set them, owned by `dueno`: titles,
// status texts, a maximised preview at 100 %, and the project file named
// as the designer names it. With `opcionesDeImpresion` the system's
// print-options dialog replaces the engine's setup dialog.
PiezasInforme piezasInforme(QObject* dueno, bool opcionesDeImpresion);

// What a run prints in the page header, and which report of the project.
struct ParametrosInforme {
    QString compania; // the "NOMBRE COMPANIA" configuration value
    QString titulo;
    QString usuario;
    QString reporte; // "PorUsuario", "PorFecha", "PorTipo", "Accesos"
};

// Opens the project under "mantenimiento" of the application folder, sets
// the parameters and runs the report; with `exportar` the data go out
// through the window's grid save instead. The project is closed again
// however the run ends.
void ejecutarInforme(const PiezasInforme& piezas, const QString& dirAplicacion,
                     const ParametrosInforme& parametros, SalidaGrilla* exportar);
