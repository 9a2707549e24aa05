#include "users/seguridad/paginarevision.h"

#include "common/controles.h"
#include "platform/ui/dialogs.h"
#include "session/sesion.h"
#include "users/conciliar.h"
#include "users/seguridad/lecturarevision.h"
#include "users/seguridad/pruebaclaves.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using platform::Dialogs;
using platform::FieldKind;

namespace seguridad {

namespace {

// Databases read at the same time, each on an attachment of its own,
// beside the reconciliation's read on the session's connections.
constexpr int kBasesALaVez = 3;
// The hidden field FILA: the finding's place in the list.
constexpr int kFila = 5;

QString siNo(bool valor) {
    return valor ? QStringLiteral("Sí") : QStringLiteral("No");
}

// "unos segundos", "un minuto", "unos 5 minutos": how long the trial of
// `cuentas` accounts may take when most of them fail.
QString duracion(int cuentas) {
    const auto ventana = std::chrono::duration<double>(kVentanaFallos).count();
    const int segundos = int((cuentas - 1) / kFallosPorVentana * ventana) + 1;
    if (segundos < 60)
        return QStringLiteral("unos segundos");
    const int minutos = (segundos + 59) / 60;
    return minutos == 1 ? QStringLiteral("un minuto")
                        : QStringLiteral("unos %1 minutos").arg(minutos);
}

} // namespace

PaginaRevision::PaginaRevision(Sesion& sesion, QWidget* padre)
    : QWidget(padre)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("PaginaRevision"));
    lista = crearLista(
        this, QStringLiteral("DBGridHallazgos"), QStringLiteral("RevisionSeguridad"),
        QStringLiteral("Revisión de seguridad"),
        {{QStringLiteral("SEVERIDAD"), FieldKind::String, 12, false, QStringLiteral("Severidad")},
         {QStringLiteral("HALLAZGO"), FieldKind::String, 120, false, QStringLiteral("Hallazgo")},
         {QStringLiteral("DONDE"), FieldKind::String, 250, false, QStringLiteral("Dónde")},
         {QStringLiteral("SIGNIFICA"), FieldKind::String, 2000, false,
          QStringLiteral("Qué significa")},
         {QStringLiteral("HACER"), FieldKind::String, 500, false, QStringLiteral("Qué hacer")},
         {QStringLiteral("FILA"), FieldKind::Integer}},
        {columnaDe("SEVERIDAD"), columnaDe("HALLAZGO"), columnaDe("DONDE", 110),
         columnaDe("SIGNIFICA", 220), columnaDe("HACER", 220)});
    administradores = crearLista(
        this, QStringLiteral("DBGridAdministradores"), QStringLiteral("Administradores"),
        QStringLiteral("Administradores del servidor y de la suite"),
        {{QStringLiteral("CODIGO"), FieldKind::String, 31, false, QStringLiteral("Código")},
         {QStringLiteral("NOMBRE"), FieldKind::String, 60, false, QStringLiteral("Nombre")},
         {QStringLiteral("SERVIDOR"), FieldKind::String, 2, false, QStringLiteral("Servidor")},
         {QStringLiteral("SUITE"), FieldKind::String, 2, false, QStringLiteral("Suite")},
         {QStringLiteral("ACTIVA"), FieldKind::String, 10, false, QStringLiteral("Activa")}},
        {columnaDe("CODIGO", 90), columnaDe("NOMBRE", 180), columnaDe("SERVIDOR"),
         columnaDe("SUITE"), columnaDe("ACTIVA")});
    {
        // A code whole (twelve characters, as the suite keeps them) and the
        // flags at their titles' width: the name takes the rest.
        QList<platform::GridColumn> columnas = administradores.grilla->columns();
        columnas[0].minWidth =
            administradores.grilla->fontMetrics().horizontalAdvance(QStringLiteral("ABCDEFGHIJKL"));
        for (int c = 2; c < columnas.size(); ++c)
            columnas[c].fitted = false;
        administradores.grilla->setColumns(columnas);
    }
    lista.datos->afterScroll = [this] { detalle(); };

    LDetalle = comun::nombrado(new QLabel(this), "LDetalle");
    LDetalle->setWordWrap(true);
    LDetalle->setTextFormat(Qt::RichText);
    LDetalle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LDetalle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Panel3 = comun::panelEspera(this, QStringLiteral("Panel3"),
                                QStringLiteral("Revisando el servidor..."));

    auto* barra = new QHBoxLayout;
    const auto boton = [&](const char* nombre, const QString& texto, std::function<void()> accion) {
        QToolButton* b = comun::botonAccion(this, QLatin1String(nombre), texto);
        comun::alPulsar(b, this, std::move(accion));
        barra->addWidget(b);
        return b;
    };
    SBRevisar = boton("SBRevisar", QStringLiteral("F9: &Revisar"), [this] { SBRevisarClick(); });
    SBClaves = boton("SBClaves", QStringLiteral("F7: &Probar claves"), [this] { SBClavesClick(); });
    SBDetener = boton("SBDetener", QStringLiteral("F8: &Detener"), [this] { SBDetenerClick(); });
    SBConciliar =
        boton("SBConciliar", QStringLiteral("F6: &Conciliación"), [this] { SBConciliarClick(); });
    barra->addStretch(1);

    // The findings over the current one's whole text and the administrators.
    auto* detalle = new QScrollArea(this);
    detalle->setWidget(LDetalle);
    detalle->setWidgetResizable(true);
    detalle->setFrameShape(QFrame::NoFrame);
    auto* abajo = new QSplitter(Qt::Horizontal, this);
    abajo->addWidget(detalle);
    abajo->addWidget(administradores.caja);
    abajo->setSizes({480, 640});
    abajo->setChildrenCollapsible(false);
    auto* division = new QSplitter(Qt::Vertical, this);
    division->addWidget(lista.caja);
    division->addWidget(abajo);
    division->setSizes({300, 200});
    division->setChildrenCollapsible(false);
    auto* columna = new QVBoxLayout(this);
    columna->addWidget(division, 1);
    columna->addLayout(barra);
    mostrar();
}

PaginaRevision::~PaginaRevision() = default;

void PaginaRevision::botones() {
    SBRevisar->setEnabled(!probando());
    SBClaves->setEnabled(!probando());
    SBDetener->setEnabled(probando());
}

void PaginaRevision::estado(const QString& texto) {
    comun::pasoEnPanel(Panel3, texto);
}

void PaginaRevision::SBRevisarClick() {
    if (probando())
        return;
    {
        auto ocultar = qScopeGuard([this] { estado(QString()); });
        auto datos = std::make_unique<DatosRevision>(
            leerRevision(sesion_, kBasesALaVez, [this](const QString& t) { estado(t); }));
        datos_ = std::move(datos);
        cuando_ = Dialogs::instance().now();
    }
    mostrar();
    emit revisada();
}

void PaginaRevision::SBClavesClick() {
    if (probando())
        return;
    QList<Candidato> candidatos = candidatosClave(sesion_);
    if (candidatos.isEmpty()) {
        Dialogs::instance().notice(this, QStringLiteral("No hay cuentas del servidor de usuarios "
                                                        "de la suite que probar."));
        return;
    }
    const int total = int(candidatos.size());
    if (!Dialogs::instance().confirm(
            this, QStringLiteral("Se intentará entrar al servidor con cada una de las %1 cuentas "
                                 "de los usuarios de la suite, usando el código del usuario como "
                                 "clave. El servidor anota cada intento fallido y demora los que "
                                 "llegan seguidos, así que la prueba irá a su ritmo: %2. Ninguna "
                                 "clave se muestra ni se guarda.\n¿Desea continuar?")
                      .arg(total)
                      .arg(duracion(total))))
        return;
    estado(QStringLiteral("Probando las claves: 0 de %1 cuentas...").arg(total));
    prueba_ = std::make_unique<PruebaClaves>(sesion_.rutaGeneral(), std::move(candidatos),
                                             kIntentosALaVez);
    connect(prueba_.get(), &PruebaClaves::avance, this,
            [this](int probadas, int todas, int conCodigo) {
                estado(QStringLiteral("Probando las claves: %1 de %2 cuentas; %3 entran con su "
                                      "código. F8 detiene la prueba.")
                           .arg(probadas)
                           .arg(todas)
                           .arg(conCodigo));
            });
    connect(prueba_.get(), &PruebaClaves::terminada, this,
            [this] { sesion_.proteger(this, [this] { alTerminarPrueba(); }); });
    botones();
}

void PaginaRevision::SBDetenerClick() {
    if (!probando())
        return;
    prueba_->detener();
    estado(QStringLiteral("Deteniendo la prueba de claves..."));
}

void PaginaRevision::alTerminarPrueba() {
    claves_ = prueba_->resultado();
    // The trial goes once its signal has returned.
    prueba_.release()->deleteLater();
    estado(QString());
    botones();
    mostrar();
    emit revisada();
}

void PaginaRevision::SBConciliarClick() {
    auto* ventana = new Tfconciliacion(sesion_, this);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    ventana->exec();
}

void PaginaRevision::mostrar() {
    botones();
    if (!datos_ && !claves_.hecha) {
        hallazgos_.clear();
        lista.llenar(
            {}, QStringLiteral("F9 revisa el servidor: la clave de SYSDBA, si acepta la "
                               "autenticación antigua, si esta conexión va cifrada, quién puede "
                               "escribir en USUARIO, COMPANIA_USUARIO, ACCESO_USUARIO y "
                               "CONFIGURACION de cada base, las cuentas inactivas con permisos y "
                               "la conciliación de usuarios y cuentas. F7 prueba, si lo pide, las "
                               "claves iguales al código."));
        administradores.llenar({}, QString());
        detalle();
        return;
    }
    hallazgos_ = datos_ ? seguridad::hallazgos(*datos_) : QList<Hallazgo>();
    hallazgos_ += hallazgosClaves(claves_);
    ordenar(hallazgos_);
    QList<QVariantList> filas;
    for (qsizetype i = 0; i < hallazgos_.size(); ++i) {
        const Hallazgo& h = hallazgos_[i];
        filas.append(
            {textoSeveridad(h.severidad), h.titulo, h.donde, h.significa, h.hacer, int(i)});
    }
    QString resumen = QStringLiteral("Hallazgos: %1.").arg(cuentaPorSeveridad(hallazgos_));
    if (datos_)
        resumen = QStringLiteral("Revisión de las %1 en %2 bases. %3")
                      .arg(QLocale().toString(cuando_.time(), QLocale::ShortFormat))
                      .arg(datos_->bases.size())
                      .arg(resumen);
    lista.llenar(filas, resumen);
    anchoDeTitulos();

    QList<QVariantList> admins;
    int servidor = 0, suite = 0;
    if (datos_)
        for (const Administrador& a : seguridad::administradores(*datos_)) {
            admins.append({a.codigo, a.nombre, siNo(a.servidor), siNo(a.suite), a.activa});
            servidor += a.servidor;
            suite += a.suite;
        }
    administradores.llenar(admins, datos_ ? QStringLiteral("Administradores: %1 del servidor y "
                                                           "%2 de la suite.")
                                                .arg(servidor)
                                                .arg(suite)
                                          : QString());
    detalle();
}

// The severity and the finding's title are never cut.
void PaginaRevision::anchoDeTitulos() {
    const QFontMetrics medida = lista.grilla->fontMetrics();
    QList<platform::GridColumn> columnas = lista.grilla->columns();
    int severidad = 0, titulo = 0;
    for (const Hallazgo& h : hallazgos_) {
        severidad = std::max(severidad, medida.horizontalAdvance(textoSeveridad(h.severidad)));
        titulo = std::max(titulo, medida.horizontalAdvance(h.titulo));
    }
    columnas[0].minWidth = severidad + 16;
    columnas[1].minWidth = titulo + 16;
    lista.grilla->setColumns(columnas);
}

void PaginaRevision::detalle() {
    const bool hay = lista.datos->isOpen() && !lista.datos->isEmpty() && !lista.datos->eof();
    const int i = hay ? lista.datos->value(kFila).toInt() : -1;
    if (i < 0 || i >= hallazgos_.size()) {
        LDetalle->clear();
        return;
    }
    const Hallazgo& h = hallazgos_[i];
    // Names read from the server are shown as text, never as markup.
    const auto texto = [](const QString& t) { return t.toHtmlEscaped(); };
    QString html =
        QStringLiteral("<b>%1: %2</b>").arg(texto(textoSeveridad(h.severidad)), texto(h.titulo));
    if (!h.donde.isEmpty())
        html += QStringLiteral(" (en: %1)").arg(texto(h.donde));
    html += QStringLiteral("<p><b>Qué significa:</b> %1</p><p><b>Qué hacer:</b> %2</p>")
                .arg(texto(h.significa), texto(h.hacer));
    LDetalle->setText(html);
}

} // namespace seguridad
