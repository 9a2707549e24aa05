#include "tools/conssql.h"

#include "common/controles.h"
#include "common/salidagrilla.h"
#include "common/teclas.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/datanavigator.h"
#include "platform/ui/guard.h"
#include "platform/ui/keypreview.h"
#include "session/sesion.h"
#include "tools/herramientas.h"
#include "tools/lecturafondo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

Tfconssql::Tfconssql(Sesion& sesion, QWidget* owner)
    : QWidget(owner) {
    setObjectName(QStringLiteral("fconssql"));
    setWindowTitle(QStringLiteral("Consulta SQL"));
    resize(900, 560);
    // The window's own query on the company connection, as the connection is found.
    const Fuente QAudit{QStringLiteral("QAudit"), &sesion.ConMantenim, {}, {}};
    CRepAuditor = sesion.cliente(QAudit, QStringLiteral("CRepAuditor"), {}, this);

    Memo1 = comun::nombrado(new QPlainTextEdit(this), "Memo1");
    Memo1->setMaximumHeight(130);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    SpeedButton5 = comun::nombrado(new QToolButton(this), "SpeedButton5");
    SpeedButton5->setText(QStringLiteral("F2:Resultado"));
    ckFiltros =
        comun::nombrado(new QCheckBox(QStringLiteral("Habilitar filtros"), this), "ckFiltros");
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(new QLabel(QStringLiteral("Archivo:"), this), 0, Qt::AlignTop);
    arriba->addWidget(Memo1, 1);
    LimiteFilas = LecturaFondo::limiteFilas(this);
    auto* botones = new QVBoxLayout;
    botones->addWidget(SpeedButton5);
    botones->addWidget(ckFiltros);
    botones->addWidget(new QLabel(QStringLiteral("Máximo de filas:"), this));
    botones->addWidget(LimiteFilas);
    botones->addStretch(1);
    arriba->addLayout(botones);

    DBGridEh1 = comun::nombrado(new platform::DataGrid(this), "DBGridEh1");
    DBGridEh1->setDataSet(CRepAuditor);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setEnterMovesLikeTab(true);
    DBGridEh1->setAllowedActions(platform::DataGrid::Copy | platform::DataGrid::SelectAll);
    DBGridEh1->setFilterRowVisible(false);

    DBNavigator1 = comun::nombrado(new platform::DataNavigator(this), "DBNavigator1");
    DBNavigator1->setDataSet(CRepAuditor);
    DBNavigator1->onRefresh = [this] {
        if (!lectura->leyendo())
            lectura->ejecutar();
    };
    SpeedButton3 = comun::nombrado(new QToolButton(this), "SpeedButton3");
    SpeedButton3->setText(QStringLiteral("Esc: Salir"));
    for (QToolButton* boton : {SpeedButton5, SpeedButton3})
        boton->setFocusPolicy(Qt::NoFocus);
    BCancelar = LecturaFondo::botonCancelar(this);
    LEstado = LecturaFondo::lineaEstado(this);
    auto* abajo = new QHBoxLayout;
    abajo->addWidget(DBNavigator1);
    abajo->addStretch(1);
    abajo->addWidget(BCancelar);
    abajo->addWidget(SpeedButton3);

    auto* columna = new QVBoxLayout(this);
    columna->addLayout(arriba);
    columna->addWidget(DBGridEh1, 1);
    columna->addWidget(LEstado);
    columna->addLayout(abajo);

    Panel5 = comun::panelCentrado(this, "Panel5",
                                  QStringLiteral("Generando informe. espere un momento..."));
    lectura =
        new LecturaFondo(sesion, this, CRepAuditor, {Panel5, BCancelar, LEstado, LimiteFilas});

    comun::alPulsar(SpeedButton5, this, [this] { SpeedButton5Click(); });
    platform::connectGuarded(ckFiltros, &QCheckBox::clicked, this, [this] { ckFiltrosClick(); });
    comun::alPulsar(SpeedButton3, this, [this] { SpeedButton3Click(); });
    comun::tablaDeTeclas(this, {comun::teclaDeBoton(Qt::Key_F2, SpeedButton5),
                                {Qt::Key_Escape, [this] { close(); }}});

    salida = new SalidaGrilla(this, DBGridEh1, QStringLiteral("Consulta"), ListaTipos::InglesCinco,
                              QStringLiteral("Comprobante contable"), SalidaGrilla::Guardar::Foco);
    salida->usarMenuEn(DBGridEh1);
}

void Tfconssql::SpeedButton5Click() {
    if (lectura->leyendo())
        return;
    CRepAuditor->close();
    CRepAuditor->setCommandText(herramientas::sentenciaConsola(Memo1->toPlainText()));
    lectura->ejecutar();
}

void Tfconssql::ckFiltrosClick() {
    DBGridEh1->setFilterRowVisible(ckFiltros->isChecked());
}

void Tfconssql::SpeedButton3Click() {
    close();
}

void Tfconssql::closeEvent(QCloseEvent* event) {
    // During a reading: "¿Cancelar la consulta?" first.
    if (!lectura->permiteCerrar()) {
        event->ignore();
        return;
    }
    CRepAuditor->close();
    QWidget::closeEvent(event);
}
