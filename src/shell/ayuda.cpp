#include "shell/ayuda.h"

#include "common/controles.h"
#include "common/teclas.h"
#include "platform/data/fbclient.h"
#include "platform/ui/guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

// The page is compiled into the shell's static library, whose resources are
// registered only when asked for (outside any namespace, as Qt declares them).
static void registrarManual() {
    Q_INIT_RESOURCE(manual);
}

Tfayuda::Tfayuda(QWidget* owner)
    : QDialog(owner) {
    registrarManual();
    setObjectName(QStringLiteral("fayuda"));
    setWindowTitle(QStringLiteral("Manual de Mantenimiento - Orvilex"));
    Contenido = new QTextBrowser(this);
    Contenido->setObjectName(QStringLiteral("Contenido"));
    Contenido->setOpenExternalLinks(true);
    Contenido->setSource(QUrl(QStringLiteral("qrc:/ayuda/manual.html")));
    EBuscar = new QLineEdit(this);
    EBuscar->setObjectName(QStringLiteral("EBuscar"));
    EBuscar->setClearButtonEnabled(true);
    BSiguiente = new QToolButton(this);
    BSiguiente->setObjectName(QStringLiteral("BSiguiente"));
    BSiguiente->setText(QStringLiteral("F3: Siguiente"));
    BSiguiente->setFocusPolicy(Qt::NoFocus);
    LResultado = new QLabel(this);
    LResultado->setObjectName(QStringLiteral("LResultado"));
    auto* busqueda = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("&Buscar:"), this);
    rotulo->setBuddy(EBuscar);
    busqueda->addWidget(rotulo);
    busqueda->addWidget(EBuscar, 1);
    busqueda->addWidget(BSiguiente);
    busqueda->addWidget(LResultado);
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(busqueda);
    columna->addWidget(Contenido, 1);
    resize(760, 640);

    // The text is found as it is typed; F3 goes on to the next place.
    platform::connectGuarded(EBuscar, &QLineEdit::textChanged, this, [this] { buscar(true); });
    comun::alPulsar(BSiguiente, this, [this] { buscarSiguiente(); });
    comun::tablaDeTeclas(this, {comun::teclaDeBoton(Qt::Key_F3, BSiguiente)});
}

void Tfayuda::mostrarContenido() {
    Contenido->setSource(QUrl(QStringLiteral("qrc:/ayuda/manual.html")));
    Contenido->scrollToAnchor(QStringLiteral("contenido"));
    Contenido->setFocus();
}

void Tfayuda::mostrarBusqueda() {
    EBuscar->setFocus();
    EBuscar->selectAll();
}

void Tfayuda::buscarSiguiente() {
    buscar(false);
}

void Tfayuda::buscar(bool desdeElPrincipio) {
    const QString texto = EBuscar->text();
    LResultado->clear();
    if (texto.isEmpty())
        return;
    if (desdeElPrincipio)
        Contenido->moveCursor(QTextCursor::Start);
    if (Contenido->find(texto))
        return;
    // Past the last place: from the start again.
    Contenido->moveCursor(QTextCursor::Start);
    if (!Contenido->find(texto))
        LResultado->setText(QStringLiteral("No se encontró."));
}

QString textoAcercaDe(const QString& sitio) {
    const QString cliente = platform::fbclient::clientVersion();
    return QStringLiteral("Mantenimiento - Orvilex\n"
                          "Consola de mantenimiento y seguridad del sistema contable Orvilex.\n\n"
                          "Versión %1\n"
                          "Qt %2\n"
                          "Cliente de Firebird: %3\n\n"
                          "%4")
        .arg(QStringLiteral(MANTENIMIENTO_VERSION), QString::fromLatin1(qVersion()),
             cliente.isEmpty() ? QStringLiteral("no se encontró la biblioteca fbclient") : cliente,
             sitio);
}
