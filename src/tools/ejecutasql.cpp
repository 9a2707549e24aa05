#include "tools/ejecutasql.h"

#include "common/ajustes.h"
#include "common/controles.h"
#include "common/teclas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/keypreview.h"
#include "session/sesion.h"
#include "tools/corridascript.h"
#include "tools/herramientas.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

using platform::Dialogs;

namespace {
const QString kClaveCarpetaIsql = QStringLiteral("script/carpetaIsql");
}

Tfejecutasql::Tfejecutasql(Sesion& sesion, QWidget* owner)
    : QWidget(owner)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("fejecutasql"));
    setWindowTitle(QStringLiteral("Ejecutar script SQL"));
    // The program's own folder; an installed program's folder is not the
    // user's to write, and then the application folder takes its place.
    carpeta_programa = QCoreApplication::applicationDirPath();
    if (!herramientas::carpetaEscribible(carpeta_programa))
        carpeta_programa = sesion_.Diraplicacion();
    construir();
    llenarCompanias();
    // The tool's folder of the last run at this workstation.
    QString carpetaIsql = ajustes::texto(sesion_.Diraplicacion(), kClaveCarpetaIsql, 1024);
    if (carpetaIsql.isEmpty())
        carpetaIsql = herramientas::carpetaIsqlPredeterminada();
    Rutaisql->setText(QDir::toNativeSeparators(carpetaIsql));
    comun::tablaDeTeclas(this, {comun::teclaDeBoton(Qt::Key_F2, SpeedButton5),
                                {Qt::Key_Escape, [this] { close(); }}});
}

Tfejecutasql::~Tfejecutasql() {
    detener();
}

void Tfejecutasql::construir() {
    resize(820, 520);
    Memo1 = comun::nombrado(new QPlainTextEdit(this), "Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    SpeedButton1 = comun::nombrado(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral(" Abrir archivo"));
    Ubicacion = comun::nombrado(new QLineEdit(this), "Ubicacion");
    SpeedButton2 = comun::nombrado(new QToolButton(this), "SpeedButton2");
    SpeedButton2->setText(QStringLiteral(" Configurar ISQL"));
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(SpeedButton1);
    arriba->addWidget(new QLabel(QStringLiteral("Archivo:"), this));
    arriba->addWidget(Ubicacion, 1);
    arriba->addWidget(SpeedButton2);

    SpeedButton5 = comun::nombrado(new QToolButton(this), "SpeedButton5");
    SpeedButton5->setText(QStringLiteral("F2:Ejecutar"));
    SpeedButton3 = comun::nombrado(new QToolButton(this), "SpeedButton3");
    SpeedButton3->setText(QStringLiteral("Esc: Salir"));
    BCancelar = comun::nombrado(new QToolButton(this), "BCancelar");
    BCancelar->setText(QStringLiteral("Cancelar"));
    BCancelar->hide();
    LEstado = comun::nombrado(new QLabel(this), "LEstado");
    LEstado->setWordWrap(true);
    auto* abajo = new QHBoxLayout;
    abajo->addWidget(LEstado, 1);
    abajo->addWidget(BCancelar);
    abajo->addWidget(SpeedButton5);
    abajo->addWidget(SpeedButton3);

    auto* centro = new QHBoxLayout;
    centro->addWidget(Memo1, 1);
    centro->addWidget(construirCompanias());
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(arriba);
    columna->addLayout(centro, 1);
    columna->addLayout(abajo);

    // The tool-location panel floats over the window.
    AdvPanel1 = comun::nombrado(new QFrame(this), "AdvPanel1");
    AdvPanel1->setFrameShape(QFrame::Panel);
    AdvPanel1->setFrameShadow(QFrame::Raised);
    AdvPanel1->setAutoFillBackground(true);
    auto* titulo = new QLabel(QStringLiteral("Ubicación Firebird"), AdvPanel1);
    titulo->setStyleSheet(QStringLiteral("font-weight: bold"));
    auto* cerrarPanel = comun::nombrado(new QToolButton(AdvPanel1), "CerrarPanel");
    cerrarPanel->setText(QStringLiteral("×"));
    cerrarPanel->setAutoRaise(true);
    Rutaisql = comun::nombrado(new QLineEdit(AdvPanel1), "Rutaisql");
    SpeedButton4 = comun::nombrado(new QToolButton(AdvPanel1), "SpeedButton4");
    SpeedButton4->setText(QStringLiteral(" Explorar"));
    auto* rejilla = new QGridLayout(AdvPanel1);
    rejilla->addWidget(titulo, 0, 0, 1, 2);
    rejilla->addWidget(cerrarPanel, 0, 2, Qt::AlignRight);
    rejilla->addWidget(new QLabel(QStringLiteral("Ubicación isql.exe"), AdvPanel1), 1, 0, 1, 3);
    rejilla->addWidget(Rutaisql, 2, 0, 1, 2);
    rejilla->addWidget(SpeedButton4, 2, 2);
    AdvPanel1->resize(460, 110);
    AdvPanel1->hide();

    Panel4 = comun::panelCentrado(this, "Panel4",
                                  QStringLiteral("Generando informe. espere un momento..."));

    for (QToolButton* boton : {SpeedButton1, SpeedButton2, SpeedButton5, SpeedButton3, BCancelar})
        boton->setFocusPolicy(Qt::NoFocus);
    comun::alPulsar(SpeedButton1, this, [this] { SpeedButton1Click(); });
    comun::alPulsar(SpeedButton2, this, [this] { SpeedButton2Click(); });
    connect(cerrarPanel, &QToolButton::clicked, AdvPanel1, &QWidget::hide);
    comun::alPulsar(SpeedButton4, this, [this] { SpeedButton4Click(); });
    comun::alPulsar(SpeedButton5, this, [this] { SpeedButton5Click(); });
    comun::alPulsar(SpeedButton3, this, [this] { SpeedButton3Click(); });
    comun::alPulsar(BCancelar, this, [this] { BCancelarClick(); });
}

// The companies the script may run on, beside the script box.
QWidget* Tfejecutasql::construirCompanias() {
    auto* panel = new QWidget(this);
    ListaCompanias = comun::nombrado(new QListWidget(panel), "ListaCompanias");
    ListaCompanias->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ckDetenerse = comun::nombrado(
        new QCheckBox(QStringLiteral("Detenerse en el primer error"), panel), "ckDetenerse");
    ckDetenerse->setChecked(true);
    auto* columna = new QVBoxLayout(panel);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(new QLabel(QStringLiteral("Compañías:"), panel));
    columna->addWidget(ListaCompanias, 1);
    columna->addWidget(ckDetenerse);
    panel->setFixedWidth(250);
    return panel;
}

void Tfejecutasql::llenarCompanias() {
    QList<herramientas::Compania> companias;
    // A list that cannot be read leaves the working company alone.
    sesion_.proteger(this, [&] {
        companias = herramientas::companiasDelUsuario(sesion_.orvilex, sesion_.usuario_actual);
    });
    const bool conLaDeTrabajo =
        std::any_of(companias.begin(), companias.end(),
                    [this](const auto& c) { return c.codigo == sesion_.compania_actual; });
    if (!conLaDeTrabajo)
        companias.prepend({sesion_.compania_actual, QString()});
    for (const herramientas::Compania& compania : companias) {
        const QString texto = compania.nombre.isEmpty()
                                  ? compania.codigo
                                  : compania.codigo + QStringLiteral(" - ") + compania.nombre;
        auto* item = new QListWidgetItem(texto, ListaCompanias);
        item->setData(Qt::UserRole, compania.codigo);
        item->setData(Qt::UserRole + 1, compania.nombre);
        item->setToolTip(texto);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(compania.codigo == sesion_.compania_actual ? Qt::Checked
                                                                       : Qt::Unchecked);
    }
}

QList<herramientas::Compania> Tfejecutasql::companiasMarcadas() const {
    QList<herramientas::Compania> marcadas;
    for (int i = 0; i < ListaCompanias->count(); ++i) {
        const QListWidgetItem* item = ListaCompanias->item(i);
        if (item->checkState() == Qt::Checked)
            marcadas.append(
                {item->data(Qt::UserRole).toString(), item->data(Qt::UserRole + 1).toString()});
    }
    return marcadas;
}

bool Tfejecutasql::ejecutando() const {
    return corrida_ && corrida_->enCurso();
}

QProcess* Tfejecutasql::proceso() const {
    return corrida_ ? corrida_->proceso() : nullptr;
}

QString Tfejecutasql::rutaScript() const {
    return QDir(carpeta_programa).filePath(QStringLiteral("script.sql"));
}

QString Tfejecutasql::rutaResultado() const {
    return QDir(carpeta_programa).filePath(QStringLiteral("resultado.txt"));
}

void Tfejecutasql::SpeedButton1Click() {
    const QString archivo = Dialogs::instance().openFile(this, QString(), QString(), QString());
    if (archivo.isEmpty())
        return;
    if (const QString motivo = herramientas::motivoArchivoGrande(archivo); !motivo.isEmpty()) {
        Dialogs::instance().notice(this, motivo);
        return;
    }
    Ubicacion->setText(QDir::toNativeSeparators(archivo));
    Memo1->setPlainText(herramientas::leerArchivoTexto(archivo));
}

void Tfejecutasql::SpeedButton2Click() {
    AdvPanel1->move((width() - AdvPanel1->width()) / 2, 40);
    AdvPanel1->show();
    AdvPanel1->raise();
}

void Tfejecutasql::SpeedButton4Click() {
    const QString carpeta = Dialogs::instance().chooseFolder(
        this, QStringLiteral("Seleccione la ubicación del archivo isql.exe"), Rutaisql->text());
    if (!carpeta.isEmpty())
        Rutaisql->setText(QDir::toNativeSeparators(carpeta));
}

void Tfejecutasql::SpeedButton5Click() {
    // One run at a time per window.
    if (ejecutando()) {
        Dialogs::instance().beep();
        return;
    }
    if (Memo1->toPlainText().trimmed().isEmpty()) {
        Dialogs::instance().notice(this, QStringLiteral("No hay un script que ejecutar: escríbalo "
                                                        "o cárguelo con \"Abrir archivo\"."));
        return;
    }
    // The script file is Windows-1252: a character it lacks would reach the
    // server as a '?' nobody typed.
    const QString faltan = herramientas::caracteresSinAnsi(Memo1->toPlainText());
    if (!faltan.isEmpty()) {
        Dialogs::instance().notice(
            this, QStringLiteral("El script tiene caracteres que no existen en la página de "
                                 "códigos Windows-1252: %1. No se ejecutó.")
                      .arg(QStringList(faltan.begin(), faltan.end()).join(QStringLiteral(" "))));
        return;
    }
    const QList<herramientas::Compania> companias = companiasMarcadas();
    if (companias.isEmpty()) {
        Dialogs::instance().notice(
            this, QStringLiteral("Marque en la lista \"Compañías:\" la compañía o las compañías "
                                 "en las que se ejecuta el script."));
        return;
    }
    const Sesion& p = sesion_;
    const QString programa = herramientas::programaIsql(Rutaisql->text());
    if (!programa.isEmpty())
        ajustes::guardar(p.Diraplicacion(), {{kClaveCarpetaIsql, Rutaisql->text()}});
    delete corrida_;
    corrida_ =
        new CorridaScript({programa, Rutaisql->text(), QDir::toNativeSeparators(rutaScript()),
                           QDir::toNativeSeparators(rutaResultado()), p.ubicaciondb(),
                           p.usuario_actual, p.clave(), ckDetenerse->isChecked()},
                          companias, this);
    connect(corrida_, &CorridaScript::companiaIniciada, this, [this](int posicion) {
        if (corrida_->total() > 1)
            LEstado->setText(QStringLiteral("Ejecutando el script en %1 - %2 (%3 de %4)…")
                                 .arg(corrida_->actual().codigo, corrida_->actual().nombre)
                                 .arg(posicion + 1)
                                 .arg(corrida_->total()));
    });
    connect(corrida_, &CorridaScript::terminada, this,
            [this](bool arranco) { sesion_.proteger(this, [&] { terminado(arranco); }); });
    comun::mostrarPanel(Panel4, true);
    try {
        herramientas::guardarScript(rutaScript(), Memo1->toPlainText());
        corrida_->iniciar();
    } catch (...) {
        Panel4->hide();
        LEstado->clear();
        delete corrida_;
        corrida_ = nullptr;
        throw;
    }
    // The window stays responsive; terminado() follows when the run ends.
    BCancelar->setVisible(ejecutando());
    BCancelar->setEnabled(true);
    // The companies of a run are fixed when it starts.
    ListaCompanias->setEnabled(!ejecutando());
    ckDetenerse->setEnabled(!ejecutando());
}

void Tfejecutasql::terminado(bool arranco) {
    Dialogs& dialogos = Dialogs::instance();
    BCancelar->hide();
    LEstado->clear();
    ListaCompanias->setEnabled(true);
    ckDetenerse->setEnabled(true);
    const QList<herramientas::ResultadoCompania>& resultados = corrida_->resultados();
    QString texto;
    if (!arranco) {
        dialogos.notice(this, QStringLiteral("Error ejecutado script"));
        if (QFile::exists(rutaResultado()))
            texto = herramientas::leerArchivoTexto(rutaResultado());
    } else if (resultados.size() == 1) {
        const herramientas::ResultadoCompania& r = resultados[0];
        // A failed statement is never reported as a script run well.
        if (r.estado == herramientas::EstadoCorrida::Correcto)
            dialogos.notice(this, QStringLiteral("Script ejecutado"));
        else
            dialogos.error(this, QStringLiteral("El script terminó con errores en la compañía %1 "
                                                "- %2: las sentencias que fallaron están en el "
                                                "resultado (resultado.txt), con el texto del "
                                                "servidor.")
                                     .arg(r.compania.codigo, r.compania.nombre));
        texto = r.salida;
    } else {
        // One file for the whole run: its sections and the summary.
        texto = herramientas::informeVarias(resultados);
        herramientas::guardarScript(rutaResultado(), texto);
        dialogos.notice(this, herramientas::resumenVarias(resultados));
    }
    Memo1->setPlainText(texto);
    Panel4->hide();
}

void Tfejecutasql::BCancelarClick() {
    if (!ejecutando())
        return;
    const herramientas::Compania& actual = corrida_->actual();
    const bool varias = corrida_->total() > 1;
    const QString pregunta =
        varias ? QStringLiteral("¿Detener el script ya, también en la compañía en curso (%1 - "
                                "%2)?\n\nSí: se detiene ahora.\nNo: termina en esa compañía y no "
                                "sigue con las demás.")
                     .arg(actual.codigo, actual.nombre)
               : QStringLiteral("¿Detener el script ya?");
    // While the question is open no other company starts and the run does
    // not end: the answer is about the company it names.
    const QPointer<CorridaScript> corrida = corrida_;
    corrida->retener();
    const bool ya = Dialogs::instance().confirm(this, pregunta);
    if (!corrida)
        return; // the window went while the question was open
    if (ya) {
        corrida->detenerYa();
    } else if (varias) {
        corrida->detenerDespuesDeLaActual();
        BCancelar->setEnabled(false);
        LEstado->setText(LEstado->text() + QStringLiteral(" No sigue con las demás compañías."));
    }
    corrida->soltar();
}

void Tfejecutasql::detener() {
    delete corrida_; // kills a tool still running
    corrida_ = nullptr;
}

void Tfejecutasql::SpeedButton3Click() {
    close();
}

void Tfejecutasql::closeEvent(QCloseEvent* event) {
    if (ejecutando()) {
        if (!sesion_.cerrandoPrograma &&
            !Dialogs::instance().confirm(
                this, QStringLiteral("El script todavía se está ejecutando. ¿Desea detenerlo y "
                                     "cerrar la ventana?"))) {
            event->ignore();
            return;
        }
        detener();
    }
    QWidget::closeEvent(event);
}
