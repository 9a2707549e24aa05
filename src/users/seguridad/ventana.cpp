#include "users/seguridad/ventana.h"

#include "common/controles.h"
#include "common/teclas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "session/sesion.h"
#include "users/seguridad/filasello.h"
#include "users/seguridad/indiceconcedidos.h"
#include "users/seguridad/lectura.h"
#include "users/seguridad/paginabitacora.h"
#include "users/seguridad/paginafirmas.h"
#include "users/seguridad/paginamatriz.h"
#include "users/seguridad/paginaquien.h"
#include "users/seguridad/paginareglas.h"
#include "users/seguridad/paginarevision.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace seguridad {

namespace {
// Company databases read at the same time, each on an attachment of its
// own: the server scans them in parallel, and a few more would only queue.
constexpr int kLecturasALaVez = 3;
} // namespace

Tfseguridad::Tfseguridad(Sesion& sesion, QWidget* owner)
    : QWidget(owner)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("fseguridad"));
    setWindowTitle(QStringLiteral("Seguridad de accesos"));
    // Whole, frame included, in the main window of a 1366x768 screen: the
    // pages' keys are on their bottom line.
    resize(1180, 610);
    LResumen = comun::nombrado(new QLabel(this), "LResumen");
    LResumen->setWordWrap(true);
    Paginas = comun::nombrado(new QTabWidget(this), "Paginas");
    quien = new PaginaQuien(Paginas);
    matriz = new PaginaMatriz(Paginas);
    reglas = new PaginaReglas(sesion_, Paginas);
    incompatibilidades = new PaginaIncompatibilidades(Paginas);
    revision = new PaginaRevision(sesion_, Paginas);
    Paginas->addTab(quien, QStringLiteral("¿Quién puede?"));
    Paginas->addTab(matriz, QStringLiteral("Matriz"));
    Paginas->addTab(reglas, QStringLiteral("Reglas de incompatibilidad"));
    Paginas->addTab(incompatibilidades, QStringLiteral("Incompatibilidades"));
    bitacoraCambios = new PaginaBitacora(sesion_, Paginas);
    revisionAccesos = new PaginaFirmas(sesion_, Paginas);
    Paginas->addTab(bitacoraCambios, QStringLiteral("Bitácora de cambios"));
    Paginas->addTab(revisionAccesos, QStringLiteral("Revisión de accesos"));
    Paginas->addTab(revision, QStringLiteral("Revisión de seguridad"));
    Panel3 = comun::panelEspera(this, QStringLiteral("Panel3"),
                                QStringLiteral("Leyendo las compañías..."));

    auto* releer = comun::botonAccion(this, QStringLiteral("SpeedButton5"),
                                      QStringLiteral("F5: &Leer de nuevo"));
    auto* indice = comun::botonAccion(this, QStringLiteral("SBIndice"),
                                      QStringLiteral("F11: Í&ndice de lectura"));
    auto* salir =
        comun::botonAccion(this, QStringLiteral("SpeedButton3"), QStringLiteral("ESC: &Salir"));
    comun::alPulsar(releer, this, [this] { SpeedButton5Click(); });
    comun::alPulsar(indice, this, [this] { SBIndiceClick(); });
    comun::alPulsar(salir, this, [this] { close(); });
    // The summary and the window's keys share the top line: the pages keep
    // the height.
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(LResumen, 1);
    arriba->addWidget(releer);
    arriba->addWidget(indice);
    arriba->addWidget(salir);
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(arriba);
    columna->addWidget(Paginas, 1);

    connect(reglas, &PaginaReglas::cambiadas, this,
            [this] { platform::guarded(this, [this] { mostrarIncompatibilidades(); }); });
    const auto en = [this](QWidget* pagina) { return [this, pagina] { return enPagina(pagina); }; };
    comun::tablaDeTeclas(
        this, {{Qt::Key_F5, [this] { SpeedButton5Click(); }},
               {Qt::Key_F11, [this] { SBIndiceClick(); }},
               {Qt::Key_Escape, [this] { close(); }},
               {Qt::Key_F2, [this] { quien->SBConsultarClick(); }, Qt::NoModifier, en(quien)},
               {Qt::Key_F3, [this] { matriz->SBExportarClick(); }, Qt::NoModifier, en(matriz)},
               {Qt::Key_F4, [this] { matriz->SBExportarTodasClick(); }, Qt::NoModifier, en(matriz)},
               {Qt::Key_F4, [this] { reglas->SBNuevaClick(); }, Qt::NoModifier, en(reglas)},
               {Qt::Key_F6, [this] { reglas->SBModificarClick(); }, Qt::NoModifier, en(reglas)},
               {Qt::Key_F8, [this] { reglas->SBBorrarClick(); }, Qt::NoModifier, en(reglas)},
               {Qt::Key_F2, [this] { bitacoraCambios->SBConsultarClick(); }, Qt::NoModifier,
                en(bitacoraCambios)},
               {Qt::Key_F7, [this] { bitacoraCambios->SBActivarClick(); }, Qt::NoModifier,
                en(bitacoraCambios)},
               {Qt::Key_F2, [this] { revisionAccesos->SBFirmarClick(); }, Qt::NoModifier,
                en(revisionAccesos)},
               {Qt::Key_F6, [this] { revisionAccesos->SBCompararClick(); }, Qt::NoModifier,
                en(revisionAccesos)},
               {Qt::Key_F8, [this] { revisionAccesos->sello->SBComprobarSelloClick(); },
                Qt::NoModifier, en(revisionAccesos)},
               {Qt::Key_F8, [this] { bitacoraCambios->sello->SBComprobarSelloClick(); },
                Qt::NoModifier, en(bitacoraCambios)},
               {Qt::Key_F9, [this] { revision->SBRevisarClick(); }, Qt::NoModifier, en(revision)},
               {Qt::Key_F7, [this] { revision->SBClavesClick(); }, Qt::NoModifier, en(revision)},
               {Qt::Key_F6, [this] { revision->SBConciliarClick(); }, Qt::NoModifier, en(revision)},
               {Qt::Key_F8, [this] { revision->SBDetenerClick(); }, Qt::NoModifier, en(revision)}});
}

Tfseguridad::~Tfseguridad() = default;

bool Tfseguridad::enPagina(QWidget* pagina) const {
    return !leyendo() && Paginas->currentWidget() == pagina;
}

// The first read starts once the window is on screen, so that its waiting
// panel shows.
void Tfseguridad::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (leido_)
        return;
    leido_ = true;
    QTimer::singleShot(0, this, [this] { platform::guarded(this, [this] { leer(); }); });
}

void Tfseguridad::SpeedButton5Click() {
    if (!leyendo())
        leer();
}

// The console's index on the granted rights: made where the companies read
// lack it, or, once every one has it, dropped; only when the administrator
// agrees.
void Tfseguridad::SBIndiceClick() {
    if (leyendo())
        return;
    QStringList sin;
    QStringList con;
    for (const CompaniaAccesos& c : accesos_.companias)
        if (c.leida())
            (c.indiceConcedidos ? con : sin) << c.codigo;
    platform::Dialogs& dialogos = platform::Dialogs::instance();
    if (sin.isEmpty() && con.isEmpty()) {
        dialogos.message(this, QStringLiteral("No hay compañías leídas."),
                         platform::Dialogs::Icon::Information);
        return;
    }
    const bool crear = !sin.isEmpty();
    if (!dialogos.confirm(this, crear ? preguntaCrearIndice(sin) : preguntaQuitarIndice(con)))
        return;
    ResultadoIndice r;
    {
        auto ocultar = qScopeGuard([this] { comun::pasoEnPanel(Panel3, QString()); });
        r = cambiarIndice(sesion_, crear ? sin : con, crear,
                          [this](const QString& paso) { comun::pasoEnPanel(Panel3, paso); });
    }
    for (CompaniaAccesos& c : accesos_.companias)
        if (r.hechas.contains(c.codigo))
            c.indiceConcedidos = crear;
    dialogos.message(this, r.mensaje,
                     r.completo() ? platform::Dialogs::Icon::Information
                                  : platform::Dialogs::Icon::Error);
}

void Tfseguridad::leer() {
    Panel3->setText(QStringLiteral("Leyendo los usuarios de la BD general..."));
    comun::mostrarPanel(Panel3, true);
    Accesos general;
    try {
        general = leerGeneral(sesion_.orvilex, sesion_.usuario_actual);
    } catch (...) {
        comun::mostrarPanel(Panel3, false);
        throw;
    }
    const int total = int(general.companias.size());
    comun::pasoEnPanel(Panel3, QStringLiteral("Leyendo las compañías: 0 de %1...").arg(total));
    lectura_ = std::make_unique<LecturaAccesos>(sesion_, std::move(general), kLecturasALaVez);
    connect(lectura_.get(), &LecturaAccesos::avance, this, [this](int leidas, int todas) {
        Panel3->setText(
            QStringLiteral("Leyendo las compañías: %1 de %2...").arg(leidas).arg(todas));
    });
    connect(lectura_.get(), &LecturaAccesos::terminada, this,
            [this] { platform::guarded(this, [this] { alTerminar(); }); });
}

void Tfseguridad::alTerminar() {
    accesos_ = lectura_->accesos();
    // The reader goes once its signal has returned.
    lectura_.release()->deleteLater();
    comun::mostrarPanel(Panel3, false);
    int sinAbrir = 0;
    QStringList cuales;
    for (const CompaniaAccesos& c : accesos_.companias)
        if (!c.leida()) {
            ++sinAbrir;
            cuales << c.codigo;
        }
    LResumen->setText(
        QStringLiteral("%1 usuarios de la suite, %2 compañías leídas%3.")
            .arg(accesos_.usuarios.size())
            .arg(accesos_.companias.size() - sinAbrir)
            .arg(sinAbrir == 0 ? QString()
                               : QStringLiteral("; no se pudieron leer: %1 (su motivo en la "
                                                "lista de compañías)")
                                     .arg(cuales.join(QStringLiteral(", ")))) +
        (accesos_.sinPermisos().isEmpty() ? QString() : QLatin1Char(' ') + accesos_.sinPermisos()));
    reglas->leer();
    quien->mostrar(&accesos_);
    matriz->mostrar(&accesos_);
    mostrarIncompatibilidades();
    QStringList codigos;
    for (const CompaniaAccesos& c : accesos_.companias)
        codigos << c.codigo;
    bitacoraCambios->ponerCompanias(codigos);
    revisionAccesos->mostrar(&accesos_);
    emit leido();
}

void Tfseguridad::mostrarIncompatibilidades() {
    incompatibilidades->mostrar(accesos_, reglas->reglas());
}

} // namespace seguridad
