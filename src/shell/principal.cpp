#include "shell/principal.h"

#include "access/companias.h"
#include "access/ctrlacceso.h"
#include "audit/auditoria.h"
#include "common/ajustes.h"
#include "common/imagenes.h"
#include "config/configuracion.h"
#include "config/defimpresoras.h"
#include "platform/data/dberror.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "session/canal.h"
#include "shell/ayuda.h"
#include "tools/conssql.h"
#include "tools/ejecutasql.h"
#include "tools/procesosusr.h"
#include "users/controles.h"
#include "users/seguridad/ventana.h"
#include "users/usuarios.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

using platform::DataSet;
using platform::Dialogs;
using platform::FieldDef;
using platform::FieldKind;

namespace {
const QString kSitio = QStringLiteral("https://orvilex.example/");
const QString kClaveGeometria = QStringLiteral("principal/geometria");
const QString kClaveEstado = QStringLiteral("principal/estado");
// The first control of a window in its tab order that can take the focus.
void enfocarPrimerControl(QWidget* ventana) {
    for (QWidget* w = ventana->nextInFocusChain(); w && w != ventana; w = w->nextInFocusChain())
        if (ventana->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(ventana)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    ventana->setFocus();
}

// The side panel's logo, drawn at the bottom of the room it is given and
// scaled down, never cut, when that room is short.
class LogoPanel : public QWidget {
public:
    LogoPanel(QPixmap imagen, QWidget* parent)
        : QWidget(parent)
        , imagen_(std::move(imagen)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return imagen_.deviceIndependentSize().toSize(); }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QSize tam =
            imagen_.deviceIndependentSize().toSize().scaled(size(), Qt::KeepAspectRatio);
        if (tam.height() < 24)
            return;
        QPainter pintor(this);
        pintor.setRenderHint(QPainter::SmoothPixmapTransform);
        pintor.drawPixmap(QRect(QPoint((width() - tam.width()) / 2, height() - tam.height()), tam),
                          imagen_);
    }

private:
    QPixmap imagen_;
};
} // namespace

Tfprincipal::Tfprincipal(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("fprincipal"));
    setWindowTitle(QStringLiteral("Mantenimiento - Orvilex"));
    pendiente_acceso = true;
    CUser = sesion_.cliente(usuarios::TUsuario(sesion_), QStringLiteral("CUser"),
                            {{QStringLiteral("USUA_COD"), FieldKind::String, 12, true},
                             {QStringLiteral("USUA_NOMBRE"), FieldKind::String, 60},
                             {QStringLiteral("USUA_ADMIN"), FieldKind::FixedString, 1}},
                            this);
    // The logged-in user's row in the working company (see revisarUsuario).
    const Fuente QUsuario{QStringLiteral("QUsuario"),
                          &sesion_.ConMantenim,
                          {},
                          QStringLiteral("select * from usuario")};
    CUsuario = sesion_.cliente(QUsuario, QStringLiteral("CUsuario"), {}, this);
    connect(&sesion_, &Sesion::mensaje, this, &Tfprincipal::setMensajeEstado);
    connect(&sesion_, &Sesion::advertencia, this, &Tfprincipal::mostrarAdvertencia);
    // A session manager's or a script's request to end is an exit.
    platform::watchTerminationSignals([this] { terminar(); });

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* centro = new QWidget(this);
    auto* columnas = new QHBoxLayout;
    columnas->setContentsMargins(0, 0, 0, 0);
    columnas->setSpacing(0);
    auto* vertical = new QVBoxLayout(centro);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);
    setCentralWidget(centro);
    construirEncabezado();
    vertical->addWidget(findChild<QWidget*>(QStringLiteral("PanelEncabezado")));
    vertical->addLayout(columnas, 1);
    construirPanel();
    columnas->addWidget(findChild<QWidget*>(QStringLiteral("PanelMan")));
    columnas->addWidget(mdi_, 1);
    construirMenus();
    construirEstado();
    qApp->installEventFilter(this);
}

// The windows and datasets go before the session whose connections they use.
Tfprincipal::~Tfprincipal() {
    platform::watchTerminationSignals({});
    delete takeCentralWidget();
    delete CUser;
    delete CUsuario;
}

// ---------------------------------------------------------------- look

void Tfprincipal::construirEncabezado() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelEncabezado"));
    panel->setAutoFillBackground(true);
    QPalette fondo = panel->palette();
    fondo.setColor(QPalette::Window, QColor(0x24, 0x3b, 0x55));
    fondo.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(fondo);
    auto* fila = new QHBoxLayout(panel);
    fila->setContentsMargins(12, 6, 12, 6);

    auto* logo = new QToolButton(panel);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setAutoRaise(true);
    logo->setIcon(imagenes::logo(QSize(160, 48)));
    logo->setIconSize(QSize(160, 48));
    logo->setCursor(Qt::PointingHandCursor);
    // Only a click opens the web site: no key may land on it.
    logo->setFocusPolicy(Qt::NoFocus);
    platform::connectGuarded(logo, &QToolButton::clicked, this,
                             [] { Dialogs::instance().openUrl(QUrl(kSitio)); });
    fila->addWidget(logo);
    fila->addSpacing(24);

    auto campo = [&](const QString& titulo, const QString& nombre, int ancho) {
        auto* columna = new QVBoxLayout;
        columna->setSpacing(2);
        auto* etiqueta = new QLabel(titulo, panel);
        columna->addWidget(etiqueta);
        auto* caja = new QLineEdit(panel);
        caja->setObjectName(nombre);
        caja->setReadOnly(true);
        caja->setFocusPolicy(Qt::NoFocus);
        caja->setMinimumWidth(ancho);
        columna->addWidget(caja);
        fila->addLayout(columna);
        return caja;
    };
    ECompania = campo(QStringLiteral("Compañia:"), QStringLiteral("ECompania"), 320);
    fila->addSpacing(12);
    EUsuario = campo(QStringLiteral("Usuario:"), QStringLiteral("EUsuario"), 200);
    fila->addStretch(1);

    auto* enlace = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:#cfe3ff\">%2</a>")
                                  .arg(kSitio, QStringLiteral("orvilex.example")),
                              panel);
    enlace->setObjectName(QStringLiteral("LinkLabel1"));
    enlace->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    enlace->setFocusPolicy(Qt::NoFocus);
    connect(enlace, &QLabel::linkActivated, this, [this](const QString& url) {
        platform::guarded(this, [&] { Dialogs::instance().openUrl(QUrl(url)); });
    });
    fila->addWidget(enlace);
    auto* derecha = new QLabel(panel);
    derecha->setObjectName(QStringLiteral("Image2"));
    derecha->setPixmap(imagenes::sello(QSize(48, 48)));
    fila->addWidget(derecha);
}

void Tfprincipal::construirPanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelMan"));
    panel->setFixedWidth(150);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* columna = new QVBoxLayout(panel);
    columna->setContentsMargins(8, 12, 8, 8);
    columna->setSpacing(8);
    using imagenes::Herramienta;
    struct Boton {
        const char* nombre;
        const char* texto;
        Herramienta icono;
        void (Tfprincipal::*accion)();
    };
    const Boton botones[] = {
        {"sButton2", "Configurar           impresoras       ", Herramienta::Impresoras,
         &Tfprincipal::sButton2Click},
        {"sButton3", "Administrar        usuarios        ", Herramienta::Usuarios,
         &Tfprincipal::sButton3Click},
        {"sButton4", " Configuración    ", Herramienta::Configuracion, &Tfprincipal::sButton4Click},
        {"sButton1", " Auditoría            ", Herramienta::Auditoria, &Tfprincipal::sButton1Click},
        {"sButton5", " Procedimientos      ", Herramienta::Procedimientos,
         &Tfprincipal::sButton5Click},
        {"AdvGlowButton1", "Consulta SQL     ", Herramienta::Consulta,
         &Tfprincipal::AdvGlowButton1Click},
        {"AdvGlowButton2", "Script SQL         ", Herramienta::Script,
         &Tfprincipal::AdvGlowButton2Click},
        {"sButton6", " Seguridad            ", Herramienta::Seguridad, &Tfprincipal::sButton6Click},
    };
    for (const Boton& b : botones) {
        auto* boton = new QToolButton(panel);
        boton->setObjectName(QString::fromLatin1(b.nombre));
        // The captions pad with blanks to wrap on the old buttons; shown here
        // on two lines when they hold two words.
        boton->setText(
            QString::fromUtf8(b.texto).simplified().replace(QLatin1Char(' '), QLatin1Char('\n')));
        boton->setProperty("caption", QString::fromUtf8(b.texto));
        boton->setIcon(imagenes::herramienta(b.icono));
        boton->setIconSize(QSize(28, 28));
        boton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        boton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        boton->setMinimumHeight(64);
        platform::connectGuarded(boton, &QToolButton::clicked, this,
                                 [this, accion = b.accion] { (this->*accion)(); });
        columna->addWidget(boton);
    }
    // The logo takes the room the buttons leave and shrinks with it: on a
    // 768-pixel screen the buttons come first.
    auto* pie = new LogoPanel(imagenes::panel(QSize(130, 90)), panel);
    pie->setObjectName(QStringLiteral("Image3"));
    columna->addWidget(pie, 1);
}

void Tfprincipal::construirMenus() {
    // An item of the menu bar: its handler runs inside the guard.
    const auto item = [this](QMenu* menu, const QString& texto, const char* nombre,
                             const QString& icono, std::function<void()> accion) {
        QAction* a = menu->addAction(QIcon::fromTheme(icono), texto);
        a->setObjectName(QLatin1String(nombre));
        platform::connectGuarded(a, &QAction::triggered, this, std::move(accion));
        return a;
    };
    QMenu* archivo = menuBar()->addMenu(QStringLiteral("&Archivo"));
    // Ctrl+S, as the suite's users know it.
    item(archivo, QStringLiteral("&Salir"), "Salir1", QStringLiteral("application-exit"), [this] {
        close();
    })->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    QMenu* edicion = menuBar()->addMenu(QStringLiteral("&Edición"));
    item(edicion, QStringLiteral("&Copiar"), "Copiar1", QStringLiteral("edit-copy"),
         [] { teclaAlFoco(QKeySequence::Copy); });
    item(edicion, QStringLiteral("Cor&tar"), "Cortar1", QStringLiteral("edit-cut"),
         [] { teclaAlFoco(QKeySequence::Cut); });
    item(edicion, QStringLiteral("&Pegar"), "Pegar1", QStringLiteral("edit-paste"),
         [] { teclaAlFoco(QKeySequence::Paste); });
    QMenu* opciones = menuBar()->addMenu(QStringLiteral("&Opciones"));
    item(opciones, QStringLiteral("Configurar &Impresoras"), "ConfigurarImpresoras1",
         QStringLiteral("printer"), [this] { sButton2Click(); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    item(opciones, QStringLiteral("Administración de &Usuarios"), "AdministracionUsuarios1",
         QStringLiteral("system-users"), [this] { sButton3Click(); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    item(opciones, QStringLiteral("&Configuración"), "Configuracion1",
         QStringLiteral("preferences-system"), [this] { sButton4Click(); });
    item(opciones, QStringLiteral("&Seguridad"), "Seguridad1", QStringLiteral("security-high"),
         [this] { sButton6Click(); });
    // No action is defined for it: shown, but not offered.
    QAction* avanzado = opciones->addAction(QStringLiteral("&Mantenimiento avanzado"));
    avanzado->setObjectName(QStringLiteral("MantenimientoAvanzado1"));
    avanzado->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    avanzado->setEnabled(false);
    menuVentana_ = menuBar()->addMenu(QStringLiteral("Ventana"));
    menuVentana_->setObjectName(QStringLiteral("Ventana1"));
    platform::connectGuarded(menuVentana_, &QMenu::aboutToShow, this,
                             [this] { actualizarMenuVentana(); });
    actualizarMenuVentana();
    QMenu* ayuda = menuBar()->addMenu(QStringLiteral("Ayuda"));
    item(ayuda, QStringLiteral("&Contenido"), "Contenido1", QStringLiteral("help-contents"),
         [this] { manual()->mostrarContenido(); });
    item(ayuda, QStringLiteral("&Búsqueda"), "Busqueda1", QStringLiteral("edit-find"),
         [this] { manual()->mostrarBusqueda(); });
    item(ayuda, QStringLiteral("&Acerca de"), "AcercaDe1", QStringLiteral("help-about"), [this] {
        Dialogs::instance().message(this, textoAcercaDe(kSitio), Dialogs::Icon::Information);
    });
}

// The menu bar's keys come first in the frame and its child windows, as in
// the suite's other programs: a text box would otherwise take Ctrl+U (delete
// the line) for itself. The key is kept from the shortcut system (it comes
// back as a key press, wherever the focus is) and acts here.
bool Tfprincipal::eventFilter(QObject* objeto, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    if ((tipo != QEvent::ShortcutOverride && tipo != QEvent::KeyPress) || !objeto->isWidgetType() ||
        static_cast<QWidget*>(objeto)->window() != this)
        return false;
    const QKeySequence pulsada(static_cast<QKeyEvent*>(evento)->keyCombination());
    for (QAction* a : menuBar()->findChildren<QAction*>())
        if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pulsada) {
            if (tipo == QEvent::ShortcutOverride)
                evento->accept();
            else
                a->trigger();
            return true;
        }
    return false;
}

// Copy, cut and paste of the "Edición" menu: the key that does it, sent to
// the text box or grid that has the focus.
void Tfprincipal::teclaAlFoco(QKeySequence::StandardKey accion) {
    QWidget* foco = QApplication::focusWidget();
    const QList<QKeySequence> teclas = QKeySequence::keyBindings(accion);
    if (!foco || teclas.isEmpty())
        return;
    const QKeyCombination tecla = teclas.first()[0];
    QKeyEvent pulsada(QEvent::KeyPress, tecla.key(), tecla.keyboardModifiers());
    QApplication::sendEvent(foco, &pulsada);
    QKeyEvent soltada(QEvent::KeyRelease, tecla.key(), tecla.keyboardModifiers());
    QApplication::sendEvent(foco, &soltada);
}

// The manual's window: one, beside the console.
Tfayuda* Tfprincipal::manual() {
    if (!ayuda_)
        ayuda_ = new Tfayuda(this);
    ayuda_->show();
    ayuda_->raise();
    ayuda_->activateWindow();
    return ayuda_;
}

// The Window menu is rebuilt each time it is shown: the five commands,
// enabled while child windows exist, then the open child windows.
void Tfprincipal::actualizarMenuVentana() {
    menuVentana_->clear();
    const QList<QMdiSubWindow*> hijas = mdi_->subWindowList();
    const bool hay = !hijas.isEmpty();
    auto comando = [&](const QString& texto, auto accion) {
        QAction* a = menuVentana_->addAction(texto, mdi_, accion);
        a->setEnabled(hay);
    };
    comando(QStringLiteral("&Organizar"), &QMdiArea::tileSubWindows);
    comando(QStringLiteral("&Cascada"), &QMdiArea::cascadeSubWindows);
    QAction* minimizar = menuVentana_->addAction(QStringLiteral("&Minimizar todas"), this, [this] {
        for (QMdiSubWindow* hija : mdi_->subWindowList())
            hija->showMinimized();
    });
    minimizar->setEnabled(hay);
    comando(QStringLiteral("Org. &Horizontalmente"), &QMdiArea::tileSubWindows);
    QAction* vertical =
        menuVentana_->addAction(QStringLiteral("Org. &Verticalmente"), this, [this] {
            // Side by side: each child the full height and an equal share of the width.
            const QList<QMdiSubWindow*> lista = mdi_->subWindowList();
            const int ancho = lista.isEmpty() ? 0 : mdi_->viewport()->width() / int(lista.size());
            int x = 0;
            for (QMdiSubWindow* hija : lista) {
                hija->showNormal();
                hija->setGeometry(x, 0, ancho, mdi_->viewport()->height());
                x += ancho;
            }
        });
    vertical->setEnabled(hay);
    if (hay)
        menuVentana_->addSeparator();
    int numero = 1;
    for (QMdiSubWindow* hija : hijas) {
        QAction* a =
            menuVentana_->addAction(QStringLiteral("&%1 %2").arg(numero++).arg(hija->windowTitle()),
                                    this, [this, hija] { mdi_->setActiveSubWindow(hija); });
        a->setCheckable(true);
        a->setChecked(hija == mdi_->activeSubWindow());
    }
}

void Tfprincipal::construirEstado() {
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setAutoFillBackground(true);
    panel0_ = new QLabel(QStringLiteral("Mensaje:"), StatusBar1);
    panel0_->setObjectName(QStringLiteral("Panel0"));
    panel0_->setMinimumWidth(700);
    panel1_ = new QLabel(StatusBar1);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setMinimumWidth(50);
    StatusBar1->addWidget(panel0_, 1);
    StatusBar1->addWidget(panel1_);
    // Beside the others for the whole session; dark text on amber, on a
    // light desktop and on a dark one.
    panelCifrado_ = new QLabel(
        QStringLiteral("Conexión sin cifrar: las claves y los datos viajan legibles por la red"),
        StatusBar1);
    panelCifrado_->setObjectName(QStringLiteral("PanelCifrado"));
    panelCifrado_->setAutoFillBackground(true);
    QPalette ambar = panelCifrado_->palette();
    ambar.setColor(QPalette::Window, QColor(255, 191, 0));
    ambar.setColor(QPalette::WindowText, Qt::black);
    panelCifrado_->setPalette(ambar);
    panelCifrado_->setContentsMargins(6, 0, 6, 0);
    panelCifrado_->hide();
    StatusBar1->addPermanentWidget(panelCifrado_);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(2500);
    platform::connectGuarded(Timer2, &QTimer::timeout, this, [this] { limpiarAdvertencia(); });
    TimerFecha = new QTimer(this);
    TimerFecha->setObjectName(QStringLiteral("TimerFecha"));
    TimerFecha->setSingleShot(true);
    platform::connectGuarded(TimerFecha, &QTimer::timeout, this, [this] { mostrarFecha(); });
    mostrarFecha();
}

// Today's date in the workstation's short format, again at midnight.
void Tfprincipal::mostrarFecha() {
    const QDateTime ahora = Dialogs::instance().now();
    panel1_->setText(Dialogs::instance().shortDate(ahora.date()));
    const QDateTime medianoche(ahora.date().addDays(1), QTime(0, 0));
    // A moment past midnight, so that the clock says the new day.
    TimerFecha->start(int(std::clamp<qint64>(ahora.msecsTo(medianoche), 0, 86400000)) + 500);
}

// ---------------------------------------------------------------- status bar

QString Tfprincipal::mensajeEstado() const {
    return panel0_->text();
}

void Tfprincipal::setMensajeEstado(const QString& texto) {
    // Any new text ends a warning shown before it.
    if (advertencia_)
        limpiarAdvertencia();
    panel0_->setText(texto);
}

void Tfprincipal::mostrarAdvertencia(const QString& texto, int milisegundos) {
    setMensajeEstado(texto);
    advertencia_ = true;
    QPalette rojo = StatusBar1->palette();
    rojo.setColor(QPalette::Window, Qt::red);
    // Dark text on the red, on a light desktop and on a dark one.
    rojo.setColor(QPalette::WindowText, Qt::black);
    StatusBar1->setPalette(rojo);
    Timer2->setInterval(milisegundos);
    Timer2->start();
}

void Tfprincipal::limpiarAdvertencia() {
    Timer2->stop();
    if (!advertencia_)
        return;
    advertencia_ = false;
    StatusBar1->setPalette(QPalette());
    panel0_->setText(QStringLiteral("Mensaje:"));
}

// ---------------------------------------------------------------- start-up

void Tfprincipal::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        activarDespues();
}

// Without a window manager a shown window may never be told it is active:
// the first showing starts the flow too (a flow already running is not
// started twice).
void Tfprincipal::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    activarDespues();
}

void Tfprincipal::activarDespues() {
    QTimer::singleShot(0, this, [this] { platform::guarded(this, [this] { FormActivate(); }); });
}

void Tfprincipal::FormActivate() {
    if (pendiente_acceso && !flujoEnCurso_ && !terminando_) {
        flujoEnCurso_ = true;
        try {
            flujoDeInicio();
        } catch (...) {
            flujoEnCurso_ = false;
            throw;
        }
        flujoEnCurso_ = false;
    }
    // File dialogs of the tool windows move the current folder.
    if (!QDir::setCurrent(sesion_.dir_aplicacion))
        throw std::runtime_error(
            ("I/O error: cannot change to folder " + sesion_.dir_aplicacion).toStdString());
}

void Tfprincipal::flujoDeInicio() {
    {
        auto* acceso = new Tfacceso(sesion_, this);
        acceso->setAttribute(Qt::WA_DeleteOnClose);
        connect(acceso, &Tfacceso::usuarioIdentificado, EUsuario, &QLineEdit::setText);
        if (acceso->exec() != QDialog::Accepted) {
            terminar();
            return;
        }
    }
    bool elegida = false;
    {
        auto* companias = new Tfcompanias(sesion_, this);
        companias->setAttribute(Qt::WA_DeleteOnClose);
        connect(companias, &Tfcompanias::companiaElegida, ECompania, &QLineEdit::setText);
        elegida = companias->exec() == QDialog::Accepted;
    }
    if (!elegida) {
        Dialogs::instance().error(
            this, QStringLiteral("Acceso no permitido. Ingrese al módulo principal o "
                                 "especifique un nombre de usuario válido."));
        terminar();
        return;
    }
    sesion_.apuntar(sesion_.orvilex, sesion_.rutaGeneral());
    sesion_.conectarCompaniaDeTrabajo();
    if (!revisarUsuario())
        return;
    pendiente_acceso = false;
    avisarSinCifrado();
    // The client library has set its own signal handlers by now.
    platform::watchTerminationSignals([this] { terminar(); });
}

// The user must exist in the general database, be an administrator and
// have a row in the working company.
bool Tfprincipal::revisarUsuario() {
    CUser->close();
    CUser->setFilter({{QStringLiteral("USUA_COD"), sesion_.usuario_actual}});
    CUser->setFiltered(true);
    CUser->open();
    auto rechazar = [this](const QString& mensaje) {
        CUser->close();
        Dialogs::instance().error(this, mensaje);
        terminar();
        return false;
    };
    if (CUser->rowCount() == 0)
        return rechazar(QStringLiteral("Nombre de usuario incorrecto."));
    if (CUser->text(QStringLiteral("USUA_ADMIN")) != QLatin1String("S"))
        return rechazar(QStringLiteral("El usuario debe ser administrador."));
    CUsuario->close();
    CUsuario->setCommandText(QStringLiteral("select * from usuario where user_cod = ?"),
                             {sesion_.usuario_actual});
    CUsuario->open();
    if (CUsuario->rowCount() < 1) {
        CUsuario->close();
        return rechazar(QStringLiteral("El usuario no tiene acceso a la compañía."));
    }
    EUsuario->setText(CUser->text(QStringLiteral("USUA_COD")));
    ECompania->setText(sesion_.configuracion(QStringLiteral("GENERAL"), QStringLiteral("GENERAL"),
                                             QStringLiteral("NOMBRE COMPANIA")));
    CUsuario->close();
    CUser->close();
    return true;
}

// What the console sends (account passwords among it) and reads is
// readable on the network when the server does not encrypt the attachment.
void Tfprincipal::avisarSinCifrado() {
    bool cifrada = true;
    try {
        cifrada = conexionCifrada(sesion_.orvilex);
    } catch (const platform::DbError&) {
        // Not knowing warns of nothing here; the security review says it.
    }
    panelCifrado_->setVisible(!cifrada);
}

void Tfprincipal::terminar() {
    terminando_ = true;
    close();
    QCoreApplication::quit();
}

// The size, place and state of the window at this workstation's last
// session, or the whole screen.
void Tfprincipal::mostrar() {
    const QString carpeta = sesion_.Diraplicacion();
    if (restoreGeometry(ajustes::leer(carpeta, kClaveGeometria).toByteArray())) {
        restoreState(ajustes::leer(carpeta, kClaveEstado).toByteArray());
        show();
        return;
    }
    // Fills the screen also where no window manager maximises it.
    resize(screen()->availableSize());
    showMaximized();
}

void Tfprincipal::closeEvent(QCloseEvent* event) {
    // Only a session's window is remembered, not one closed at the login.
    if (!pendiente_acceso)
        ajustes::guardar(sesion_.Diraplicacion(),
                         {{kClaveGeometria, saveGeometry()}, {kClaveEstado, saveState()}});
    // The frame closes whatever the children answer: none asks first.
    sesion_.cerrandoPrograma = true;
    mdi_->closeAllSubWindows();
    event->accept();
}

// ---------------------------------------------------------------- tool windows

void Tfprincipal::abrirHija(QWidget* ventana, bool maximizada) {
    mostrarHija(agregarHija(ventana), maximizada);
}

QMdiSubWindow* Tfprincipal::agregarHija(QWidget* ventana) {
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    // A window that gave itself a size (its form's) opens at it: the frame
    // would otherwise take the smaller size its layout asks for.
    const QSize propio = ventana->testAttribute(Qt::WA_Resized) ? ventana->size() : QSize();
    QMdiSubWindow* marco = mdi_->addSubWindow(ventana);
    if (propio.isValid())
        marco->resize(propio + marco->sizeHint() - ventana->sizeHint());
    dentroDelArea(marco);
    marco->setAttribute(Qt::WA_DeleteOnClose);
    marco->setWindowIcon(windowIcon());
    // The frame goes with the window it holds.
    connect(ventana, &QObject::destroyed, marco, &QMdiSubWindow::close);
    return marco;
}

// A child opens within the area, shrunk to its size when taller or wider,
// but never below the least size it can be laid out in (the area then
// scrolls). A hidden area has no size to go by yet.
void Tfprincipal::dentroDelArea(QMdiSubWindow* marco) {
    if (!mdi_->isVisible())
        return;
    const QSize minimo = marco->minimumSizeHint().expandedTo(marco->minimumSize());
    marco->resize(marco->size().boundedTo(mdi_->viewport()->size()).expandedTo(minimo));
}

void Tfprincipal::mostrarHija(QMdiSubWindow* marco, bool maximizada) {
    // A child opened while another fills the area fills it too, as the
    // children of a maximised frame do; never one drawn over the other.
    const QMdiSubWindow* activa = mdi_->activeSubWindow();
    if (maximizada || (activa && activa->isMaximized()))
        marco->showMaximized();
    else
        marco->show();
    // The new child is the active one with the focus on its first control,
    // so that its keys act at once.
    mdi_->setActiveSubWindow(marco);
    enfocarPrimerControl(marco->widget());
}

template <typename Ventana> void Tfprincipal::abrirModal() {
    auto* ventana = new Ventana(sesion_, this);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->exec();
}

template <typename Ventana> bool Tfprincipal::traerAlFrente(bool maximizada) {
    // A window already closed, waiting to be deleted, does not count: a
    // new one opens.
    for (QMdiSubWindow* hija : mdi_->subWindowList())
        if (qobject_cast<Ventana*>(hija->widget()) && !hija->isHidden() &&
            !hija->widget()->isHidden()) {
            mdi_->setActiveSubWindow(hija);
            if (maximizada)
                hija->showMaximized();
            return true;
        }
    return false;
}

void Tfprincipal::sButton2Click() {
    abrirModal<Tfdefimpresoras>();
}

void Tfprincipal::sButton3Click() {
    abrirModal<Tfusuarios>();
}

void Tfprincipal::sButton4Click() {
    if (traerAlFrente<Tfconfiguracion>(true))
        return;
    auto* ventana = new Tfconfiguracion(sesion_, this);
    QMdiSubWindow* marco = agregarHija(ventana);
    // The configuration fills the area for good, without border or caption
    // buttons; each time it comes forward it fills it again and lays
    // itself out anew.
    marco->setWindowFlags(Qt::FramelessWindowHint);
    connect(mdi_, &QMdiArea::subWindowActivated, ventana, [marco, ventana](QMdiSubWindow* activa) {
        if (activa != marco)
            return;
        platform::guarded(ventana, [&] {
            if (!marco->isMaximized())
                marco->showMaximized();
            ventana->FormActivate();
        });
    });
    mostrarHija(marco, true);
}

void Tfprincipal::sButton1Click() {
    abrirHija(new Tfauditoria(sesion_, this));
}

void Tfprincipal::sButton5Click() {
    abrirHija(new Tfprocusr(sesion_, this));
}

// Who may do what across every company: kept single, like the configuration.
void Tfprincipal::sButton6Click() {
    if (!traerAlFrente<seguridad::Tfseguridad>(false))
        abrirHija(new seguridad::Tfseguridad(sesion_, this));
}

void Tfprincipal::AdvGlowButton1Click() {
    abrirHija(new Tfconssql(sesion_, this));
}

void Tfprincipal::AdvGlowButton2Click() {
    abrirHija(new Tfejecutasql(sesion_, this));
}
