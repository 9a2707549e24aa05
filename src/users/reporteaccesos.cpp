#include "users/reporteaccesos.h"

#include "common/controles.h"
#include "common/salidagrilla.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/reports/reportproject.h"
#include "platform/ui/dialogs.h"
#include "session/sesion.h"
#include "users/companiaeditada.h"
#include "users/operaciones.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

using platform::DataSet;
using platform::FieldDef;
using platform::FieldKind;

PanelReporteAccesos::PanelReporteAccesos(Sesion& sesion, usuarios::CompaniaEditada& editor,
                                         QWidget* ventana)
    : QFrame(ventana)
    , sesion_(sesion)
    , editor_(editor) {
    setObjectName(QStringLiteral("AdvPanel1"));
    setFrameShape(QFrame::StyledPanel);
    auto* columna = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Reporte de accesos"), this);
    titulo->setObjectName(QStringLiteral("AdvPanel1Caption"));
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    columna->addWidget(titulo);

    FieldDef nomUser{QStringLiteral("NomUser"), FieldKind::String, 60};
    nomUser.calculated = true;
    FieldDef administra{QStringLiteral("Administra"), FieldKind::String, 2};
    administra.calculated = true;
    // The report's free query, on the edited company's database.
    const Fuente QRepauditor{QStringLiteral("QRepauditor"), &editor.conexion(), {}, {}};
    CReporte = sesion_.cliente(QRepauditor, QStringLiteral("CReporte"),
                               {{QStringLiteral("CODUSER"), FieldKind::String, 10},
                                {QStringLiteral("VEND"), FieldKind::Integer},
                                {QStringLiteral("CAJA"), FieldKind::Integer},
                                {QStringLiteral("PUNTO"), FieldKind::Integer},
                                {QStringLiteral("AGENCIA"), FieldKind::Integer},
                                {QStringLiteral("NOMAGENCIA"), FieldKind::String, 60},
                                {QStringLiteral("EMAIL"), FieldKind::String, 100},
                                {QStringLiteral("MODULO"), FieldKind::String, 20},
                                {QStringLiteral("CODOPC"), FieldKind::Integer},
                                {QStringLiteral("OPCION"), FieldKind::String, 60},
                                {QStringLiteral("SINO"), FieldKind::FixedString, 2},
                                nomUser,
                                administra},
                               ventana);
    CReporte->setCommandText(QStringLiteral("select * from rep_acceso_usuarios('0','zz')"));
    CReporte->onCalcFields = [this](DataSet& d) { CReporteCalcFields(d); };

    DBGridEh1 = new platform::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(CReporte);
    QList<platform::GridColumn> columnas;
    for (const char* campo : {"CODUSER", "VEND", "CAJA", "PUNTO", "AGENCIA", "NOMAGENCIA", "EMAIL",
                              "MODULO", "CODOPC", "OPCION", "SINO"})
        columnas.append({QLatin1String(campo), QLatin1String(campo)});
    DBGridEh1->setColumns(columnas);
    DBGridEh1->setAllowedActions(platform::DataGrid::SelectAll);
    DBGridEh1->hide();
    SaveDialog1 =
        new SalidaGrilla(ventana, DBGridEh1, QStringLiteral("Accesos"), ListaTipos::EspanolCinco);

    RAccesos = new platform::DataConnection(QStringLiteral("RAccesos"), CReporte, ventana);
    informe = piezasInforme(ventana, true);

    LUserd = comun::nombrado(new QComboBox(this), "LUserd");
    LUserh = comun::nombrado(new QComboBox(this), "LUserh");
    auto* rango = new QGridLayout;
    rango->addWidget(new QLabel(QStringLiteral("Usuario desde:"), this), 0, 0);
    rango->addWidget(LUserd, 0, 1);
    rango->addWidget(new QLabel(QStringLiteral("Usuario hasta:"), this), 1, 0);
    rango->addWidget(LUserh, 1, 1);
    rango->setColumnStretch(1, 1);
    columna->addLayout(rango);

    // Mouse only: while the panel is shown F2 and Esc keep their meaning
    // in the editor (save, close).
    SpeedButton7 =
        comun::botonAccion(this, QStringLiteral("SpeedButton7"), QStringLiteral("F2: Imprimir"));
    botonExportar =
        comun::botonAccion(this, QStringLiteral("botonExportar"), QStringLiteral("F4:Exportar"));
    SpeedButton8 =
        comun::botonAccion(this, QStringLiteral("SpeedButton8"), QStringLiteral("ESC: Cancelar"));
    comun::alPulsar(SpeedButton7, this, [this] { SpeedButton7Click(); });
    comun::alPulsar(botonExportar, this, [this] { botonExportarClick(); });
    comun::alPulsar(SpeedButton8, this, [this] { SpeedButton8Click(); });
    auto* botones = new QHBoxLayout;
    botones->addWidget(SpeedButton7);
    botones->addWidget(botonExportar);
    botones->addStretch(1);
    botones->addWidget(SpeedButton8);
    columna->addLayout(botones);

    Panel7 = comun::panelEspera(this, QStringLiteral("Panel7"),
                                QStringLiteral("Generando informe. espere un momento..."));
    hide();
}

void PanelReporteAccesos::mostrar() {
    editor_.llenarLookupUsuarios(LUserd);
    editor_.llenarLookupUsuarios(LUserh);
    show();
}

// The user's name and administrator flag in the general database, from the
// users read when the editor opened. An administrator has every option.
void PanelReporteAccesos::CReporteCalcFields(DataSet& datos) {
    const auto general = editor_.general(datos.text(QStringLiteral("CODUSER")));
    datos.setValue(QStringLiteral("NomUser"), general.first);
    datos.setValue(QStringLiteral("Administra"), general.second);
    if (general.second == QLatin1String("S"))
        datos.setValue(QStringLiteral("SINO"), QStringLiteral("S"));
}

void PanelReporteAccesos::cerrar() {
    editor_.CUsua->close();
    hide();
}

void PanelReporteAccesos::SpeedButton8Click() {
    cerrar();
}

void PanelReporteAccesos::botonExportarClick() {
    exportar_ = true;
    SpeedButton7Click();
}

void PanelReporteAccesos::SpeedButton7Click() {
    const QString desde = LUserd->currentText();
    const QString hasta = LUserh->currentText();
    // One run exports, the next F2 prints again.
    const bool exportar = exportar_;
    exportar_ = false;
    comun::mostrarPanel(Panel7, true);
    CReporte->close();
    CReporte->setCommandText(usuarios::sentenciaReporteAccesos(desde, hasta));
    {
        auto ocultar = qScopeGuard([this] { comun::mostrarPanel(Panel7, false); });
        CReporte->open();
    }
    if (CReporte->isEmpty()) {
        platform::Dialogs::instance().notice(
            this, QStringLiteral("No hay datos que cumplan con los rangos indicados."));
    } else {
        generarReporte(desde, hasta, exportar);
    }
    CReporte->close();
    cerrar();
}

void PanelReporteAccesos::generarReporte(const QString& desde, const QString& hasta,
                                         bool exportar) {
    // The company name of the company whose rights are printed.
    const ParametrosInforme parametros{
        sesion_.configuracion(editor_.conexion(), QStringLiteral("GENERAL"),
                              QStringLiteral("GENERAL"), QStringLiteral("NOMBRE COMPANIA")),
        usuarios::tituloReporteAccesos(desde, hasta), sesion_.usuario_actual,
        QStringLiteral("Accesos")};
    ejecutarInforme(informe, sesion_.Diraplicacion(), parametros, exportar ? SaveDialog1 : nullptr);
}
