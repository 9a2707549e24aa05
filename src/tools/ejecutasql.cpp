#include "tools/ejecutasql.h"

#include "common/controles.h"
#include "common/teclas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/keypreview.h"
#include "session/sesion.h"
#include "tools/herramientas.h"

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
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

using platform::Dialogs;

Tfejecutasql::Tfejecutasql(Sesion& sesion, QWidget* owner)
    : QWidget(owner)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("fejecutasql"));
    setWindowTitle(QStringLiteral("Ejecutar script SQL"));
    // The program's own folder; an installed program's folder is not the
    // user's to write, and then the application folder takes its place.
    carpeta_programa = QCoreApplication::applicationDirPath();
    if (!QFileInfo(carpeta_programa).isWritable())
        carpeta_programa = sesion_.Diraplicacion();
    construir();
    Rutaisql->setText(QDir::toNativeSeparators(herramientas::carpetaIsqlPredeterminada()));
    comun::tablaDeTeclas(this, {{Qt::Key_Escape, [this] { close(); }}});
}

Tfejecutasql::~Tfejecutasql() {
    detener();
}

void Tfejecutasql::construir() {
    resize(820, 520);
    Memo1 = comun::nombrado(new QPlainTextEdit(QStringLiteral("Memo1"), this), "Memo1");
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
    auto* abajo = new QHBoxLayout;
    abajo->addStretch(1);
    abajo->addWidget(SpeedButton5);
    abajo->addWidget(SpeedButton3);

    auto* columna = new QVBoxLayout(this);
    columna->addLayout(arriba);
    columna->addWidget(Memo1, 1);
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

    for (QToolButton* boton : {SpeedButton1, SpeedButton2, SpeedButton5, SpeedButton3})
        boton->setFocusPolicy(Qt::NoFocus);
    comun::alPulsar(SpeedButton1, this, [this] { SpeedButton1Click(); });
    comun::alPulsar(SpeedButton2, this, [this] { SpeedButton2Click(); });
    connect(cerrarPanel, &QToolButton::clicked, AdvPanel1, &QWidget::hide);
    comun::alPulsar(SpeedButton4, this, [this] { SpeedButton4Click(); });
    comun::alPulsar(SpeedButton5, this, [this] { SpeedButton5Click(); });
    comun::alPulsar(SpeedButton3, this, [this] { SpeedButton3Click(); });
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
    Panel4->show();
    Panel4->raise();
    Panel4->repaint();
    try {
        herramientas::guardarScript(rutaScript(), Memo1->toPlainText());
        // The tool appends to its output file: start it empty, so the box
        // shows this run's output only, never an earlier run's.
        QFile resultado(rutaResultado());
        if (resultado.exists() && !resultado.resize(0))
            throw std::runtime_error(
                QStringLiteral("No se pudo vaciar el archivo de resultados \"%1\" (%2). El script "
                               "no se ejecutó.")
                    .arg(QDir::toNativeSeparators(rutaResultado()), resultado.errorString())
                    .toStdString());
    } catch (...) {
        Panel4->hide();
        throw;
    }

    const Sesion& p = sesion_;
    const QString programa = herramientas::programaIsql(Rutaisql->text());
    delete proceso_;
    proceso_ = new QProcess(this);
    proceso_->setProgram(programa);
    proceso_->setArguments(herramientas::argumentosIsql(
        QDir::toNativeSeparators(rutaScript()), QDir::toNativeSeparators(rutaResultado()),
        herramientas::rutaBasePrincipal(p.ubicaciondb(), p.compania_actual)));
    proceso_->setProcessEnvironment(herramientas::entornoIsql(p.usuario_actual, p.clave()));
    proceso_->setWorkingDirectory(Rutaisql->text());
    proceso_->setProcessChannelMode(QProcess::MergedChannels);
    connect(proceso_, &QProcess::finished, this, [this](int, QProcess::ExitStatus estado) {
        platform::guarded(this, [&] { terminado(estado == QProcess::NormalExit); });
    });
    if (programa.isEmpty()) {
        terminado(false);
        return;
    }
    proceso_->start();
    if (!proceso_->waitForStarted())
        terminado(false);
    // The window stays responsive; terminado() follows when the tool ends.
}

void Tfejecutasql::terminado(bool arranco) {
    Dialogs& dialogos = Dialogs::instance();
    if (arranco)
        dialogos.notice(this, QStringLiteral("Script ejecutado"));
    else
        dialogos.notice(this, QStringLiteral("Error ejecutado script"));
    Memo1->clear();
    QString texto;
    if (QFile::exists(rutaResultado()))
        texto = herramientas::leerArchivoTexto(rutaResultado());
    // Whatever the tool said outside its output file (it could not open it, say).
    const QString consola =
        proceso_->isOpen() ? QString::fromLocal8Bit(proceso_->readAll()).trimmed() : QString();
    if (!consola.isEmpty())
        texto += (texto.isEmpty() ? QString() : QStringLiteral("\n")) + consola;
    Memo1->setPlainText(texto);
    Panel4->hide();
}

void Tfejecutasql::detener() {
    if (!ejecutando())
        return;
    proceso_->disconnect(this);
    proceso_->kill();
    proceso_->waitForFinished(5000);
}

void Tfejecutasql::SpeedButton3Click() {
    close();
}

void Tfejecutasql::closeEvent(QCloseEvent* event) {
    if (ejecutando()) {
        if (!Dialogs::instance().confirm(
                this, QStringLiteral("El script todavía se está ejecutando. ¿Desea detenerlo y "
                                     "cerrar la ventana?"))) {
            event->ignore();
            return;
        }
        detener();
    }
    QWidget::closeEvent(event);
}
