#include "tools/procesosusr.h"

#include "common/controles.h"
#include "common/salidagrilla.h"
#include "common/teclas.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/datanavigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/keypreview.h"
#include "session/sesion.h"
#include "tools/herramientas.h"
#include "tools/lecturafondo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using platform::DataNavigator;
using platform::Dialogs;

namespace {
QString campoParametro(int n) {
    return QStringLiteral("PRUS_PARAM%1").arg(n + 1);
}
} // namespace

Tfprocusr::Tfprocusr(Sesion& sesion, QWidget* owner)
    : QWidget(owner) {
    setObjectName(QStringLiteral("fprocusr"));
    setWindowTitle(QStringLiteral("Procedimientos de usuario"));
    Sesion& p = sesion;
    const Fuente TProcesos{
        QStringLiteral("TProcesos"), &p.ConMantenim, {}, herramientas::sentenciaProcedimientos()};
    const Fuente QProcusuario{QStringLiteral("QProcusuario"), &p.ConMantenim, {}, {}};
    CProcesos = p.cliente(TProcesos, QStringLiteral("CProcesos"), {}, this);
    CProcusr = p.cliente(QProcusuario, QStringLiteral("CProcusr"), {}, this);
    construir(sesion);

    p.ConfigurarProviders(this);
    CProcesos->open();
    const QDate hoy = Dialogs::instance().now().date();
    EFecIni->setDate(QDate(hoy.year(), hoy.month(), 1));
    EFecFin->setDate(QDate(hoy.year(), hoy.month(), hoy.daysInMonth()));
    const int nombre = CProcesos->fieldIndex(QStringLiteral("PRUS_NOMBRE"));
    const int sp = CProcesos->fieldIndex(QStringLiteral("PRUS_SP"));
    for (int row = 0; row < CProcesos->rowCount(); ++row)
        LProceso->addItem(CProcesos->textAt(row, nombre), CProcesos->textAt(row, sp));
    platform::connectGuarded(LProceso, &QComboBox::currentIndexChanged, this,
                             [this] { LProcesoChange(); });
    LProceso->setCurrentIndex(CProcesos->isEmpty() ? -1 : 0);
    LProcesoChange();
}

void Tfprocusr::construir(Sesion& sesion) {
    resize(900, 540);
    LProceso = comun::nombrado(new QComboBox(this), "LProceso");
    LProceso->setMinimumWidth(260);
    const QString formato = Dialogs::instance().shortDateFormat();
    EFecIni = comun::nombrado(new QDateEdit(this), "EFecIni");
    EFecFin = comun::nombrado(new QDateEdit(this), "EFecFin");
    for (QDateEdit* fecha : {EFecIni, EFecFin}) {
        fecha->setDisplayFormat(formato);
        fecha->setCalendarPopup(true);
    }
    Edit1 = comun::nombrado(new QLineEdit(this), "Edit1");
    Edit2 = comun::nombrado(new QLineEdit(this), "Edit2");
    Edit3 = comun::nombrado(new QLineEdit(this), "Edit3");
    Edit5 = comun::nombrado(new QLineEdit(this), "Edit5");
    Edit6 = comun::nombrado(new QLineEdit(this), "Edit6");
    const char* nombresEtiqueta[5] = {"Labpar1", "Labpar2", "Labpar3", "Labpar4", "Labpar5"};
    for (int n = 0; n < 5; ++n)
        Labpar[n] = comun::nombrado(new QLabel(this), nombresEtiqueta[n]);
    ckfiltro =
        comun::nombrado(new QCheckBox(QStringLiteral("Habilitar filtros"), this), "ckfiltro");
    SpeedButton5 = comun::nombrado(new QToolButton(this), "SpeedButton5");
    SpeedButton5->setText(QStringLiteral("F5:Generar"));

    auto* arriba = new QGridLayout;
    arriba->addWidget(new QLabel(QStringLiteral("Nombre del procedimiento:"), this), 0, 0);
    arriba->addWidget(LProceso, 0, 1, 1, 3);
    arriba->addWidget(new QLabel(QStringLiteral("Desde:"), this), 1, 0);
    arriba->addWidget(EFecIni, 1, 1);
    arriba->addWidget(new QLabel(QStringLiteral("Hasta:"), this), 1, 2);
    arriba->addWidget(EFecFin, 1, 3);
    const QList<QLineEdit*> cajas = parametros();
    for (int n = 0; n < 5; ++n) {
        arriba->addWidget(Labpar[n], 2 + n % 3, n < 3 ? 0 : 2);
        arriba->addWidget(cajas[n], 2 + n % 3, n < 3 ? 1 : 3);
    }
    arriba->addWidget(ckfiltro, 4, 3);
    arriba->addWidget(SpeedButton5, 0, 4, 2, 1);
    LimiteFilas = LecturaFondo::limiteFilas(this);
    arriba->addWidget(new QLabel(QStringLiteral("Máximo de filas:"), this), 2, 4);
    arriba->addWidget(LimiteFilas, 3, 4);
    arriba->setColumnStretch(5, 1);

    DBGridEh1 = comun::nombrado(new platform::DataGrid(this), "DBGridEh1");
    DBGridEh1->setDataSet(CProcusr);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setEnterMovesLikeTab(true);
    DBGridEh1->setAllowedActions(platform::DataGrid::Copy | platform::DataGrid::SelectAll);
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setFilterRowVisible(false);

    DBNavigator1 = comun::nombrado(
        new DataNavigator(this, DataNavigator::First | DataNavigator::Prior | DataNavigator::Next |
                                    DataNavigator::Last | DataNavigator::Insert |
                                    DataNavigator::Delete | DataNavigator::Refresh),
        "DBNavigator1");
    DBNavigator1->setDataSet(CProcusr);
    DBNavigator1->onRefresh = [this] {
        if (!lectura->leyendo())
            ejecutar();
    };
    SBGrabar = comun::nombrado(new QToolButton(this), "SBGrabar");
    SBGrabar->setText(QStringLiteral("F2:Grabar"));
    SBCancelar = comun::nombrado(new QToolButton(this), "SBCancelar");
    SBCancelar->setText(QStringLiteral("Esc:Salir"));
    BCancelar = LecturaFondo::botonCancelar(this);
    LEstado = LecturaFondo::lineaEstado(this);
    auto* abajo = new QHBoxLayout;
    abajo->addWidget(DBNavigator1);
    abajo->addStretch(1);
    abajo->addWidget(BCancelar);
    abajo->addWidget(SBGrabar);
    abajo->addWidget(SBCancelar);

    auto* columna = new QVBoxLayout(this);
    columna->addLayout(arriba);
    columna->addWidget(DBGridEh1, 1);
    columna->addWidget(LEstado);
    columna->addLayout(abajo);

    Panel3 = comun::panelCentrado(
        this, "Panel3", QStringLiteral("Ejecutando procedimiento. espere un momento ..."));
    lectura = new LecturaFondo(sesion, this, CProcusr, {Panel3, BCancelar, LEstado, LimiteFilas});
    // Numeric columns get their format and a sum over the whole result.
    lectura->alLlegarColumnas = [this] {
        DBGridEh1->setColumns(herramientas::columnasConSumas(*CProcusr));
    };
    lectura->alTerminar = [this] { DBGridEh1->recalcFooter(); };

    for (QToolButton* boton : {SBGrabar, SBCancelar})
        boton->setFocusPolicy(Qt::NoFocus);
    setTabOrder(LProceso, EFecIni);
    setTabOrder(EFecIni, EFecFin);
    setTabOrder(EFecFin, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, ckfiltro);
    setTabOrder(ckfiltro, Edit5);
    setTabOrder(Edit5, Edit6);
    setTabOrder(Edit6, SpeedButton5);
    setTabOrder(SpeedButton5, DBGridEh1);
    platform::enterMovesFocus({LProceso, EFecIni, EFecFin, Edit1, Edit2, Edit3, Edit5, Edit6});

    comun::alPulsar(SpeedButton5, this, [this] { SpeedButton5Click(); });
    platform::connectGuarded(ckfiltro, &QCheckBox::clicked, this, [this] { ckfiltroClick(); });
    comun::alPulsar(SBGrabar, this, [this] { SBGrabarClick(); });
    comun::alPulsar(SBCancelar, this, [this] { SBCancelarClick(); });
    comun::tablaDeTeclas(this, {comun::teclaDeBoton(Qt::Key_F5, SpeedButton5),
                                comun::teclaDeBoton(Qt::Key_F2, SBGrabar),
                                comun::teclaDeBoton(Qt::Key_Escape, SBCancelar)});

    salida = new SalidaGrilla(this, DBGridEh1, QString(), ListaTipos::EspanolTres,
                              QStringLiteral("Busqueda de Comprobantes"));
    salida->usarMenuEn(DBGridEh1);
}

void Tfprocusr::LProcesoChange() {
    const int fila = LProceso->currentIndex();
    if (fila >= 0)
        CProcesos->setCurrentRow(fila);
    for (int n = 0; n < 5; ++n)
        Labpar[n]->setText(fila >= 0 ? CProcesos->text(campoParametro(n)) : QString());
    // Files are saved under the procedure's name.
    salida->setNombrePorDefecto(LProceso->currentText());
}

void Tfprocusr::SpeedButton5Click() {
    if (lectura->leyendo())
        return;
    if (Edit1->text().isEmpty()) {
        Dialogs::instance().notice(this,
                                   QStringLiteral("Debe indicar un parámetro al procedimiento."));
        return;
    }
    CProcusr->close();
    QStringList titulos;
    QStringList valores;
    const QList<QLineEdit*> cajas = parametros();
    for (int n = 0; n < 5; ++n) {
        titulos << Labpar[n]->text();
        valores << cajas[n]->text();
    }
    Dialogs& dialogos = Dialogs::instance();
    const QString registrado = LProceso->currentData().toString();
    const QString procedimiento =
        herramientas::procedimientoSeleccionable(*CProcusr->connection(), registrado);
    if (procedimiento.isEmpty()) {
        dialogos.error(this, QStringLiteral("El procedimiento \"%1\" no existe en la base de "
                                            "datos o no devuelve filas.")
                                 .arg(registrado));
        return;
    }
    // A value the parameter cannot take is said before anything is sent.
    if (const QString rechazo = herramientas::rechazoParametros(*CProcusr->connection(),
                                                                procedimiento, titulos, valores);
        !rechazo.isEmpty()) {
        dialogos.notice(this, rechazo);
        return;
    }
    CProcusr->setCommandText(herramientas::sentenciaProcedimiento(
        procedimiento, dialogos.shortDate(EFecIni->date()), dialogos.shortDate(EFecFin->date()),
        titulos, valores));
    ejecutar();
}

void Tfprocusr::ejecutar() {
    DBGridEh1->setColumns({});
    lectura->ejecutar();
}

void Tfprocusr::ckfiltroClick() {
    DBGridEh1->setFilterRowVisible(ckfiltro->isChecked());
}

void Tfprocusr::SBGrabarClick() {
    salida->seleccionartodo();
    salida->guardarseleccion();
}

void Tfprocusr::SBCancelarClick() {
    close();
}

void Tfprocusr::closeEvent(QCloseEvent* event) {
    // During a reading: "¿Cancelar la consulta?" first.
    if (!lectura->permiteCerrar()) {
        event->ignore();
        return;
    }
    CProcusr->close();
    CProcesos->close();
    QWidget::closeEvent(event);
}
