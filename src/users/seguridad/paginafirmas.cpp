#include "users/seguridad/paginafirmas.h"

#include "common/bitacora.h"
#include "common/controles.h"
#include "common/tablaspropias.h"
#include "platform/data/dberror.h"
#include "platform/reports/textpdf.h"
#include "platform/ui/dialogs.h"
#include "session/sesion.h"
#include "users/seguridad/bitacoras.h"
#include "users/seguridad/comparacion.h"
#include "users/seguridad/filasello.h"
#include "users/seguridad/revision.h"
#include "users/seguridad/sello.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using platform::Dialogs;
using platform::FieldDef;
using platform::FieldKind;

namespace seguridad {

namespace {

const QString kTodas = QStringLiteral("Todas las compañías");

QString textoAlcance(const QString& alcance) {
    return alcance.isEmpty() ? QStringLiteral("todas las compañías")
                             : QStringLiteral("la compañía ") + alcance;
}

QString fechaHora(const QDateTime& momento) {
    return momento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

PaginaFirmas::PaginaFirmas(Sesion& sesion, QWidget* padre)
    : QWidget(padre)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("PaginaFirmas"));
    Alcance = comun::nombrado(new QComboBox(this), "Alcance");
    Alcance->addItem(kTodas);
    Alcance->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Nota = comun::nombrado(new QLineEdit(this), "Nota");
    Nota->setMaxLength(2000);
    Nota->setPlaceholderText(QStringLiteral("Nota de la revisión"));
    Panel3 = comun::panelEspera(this, QStringLiteral("Panel3Firmas"),
                                QStringLiteral("Comparando con la última revisión..."));
    auto* firmar = comun::botonAccion(this, QStringLiteral("SBFirmar"),
                                      QStringLiteral("F2: &Firmar revisión"));
    auto* comparar =
        comun::botonAccion(this, QStringLiteral("SBComparar"), QStringLiteral("F6: C&omparar"));
    comun::alPulsar(firmar, this, [this] { SBFirmarClick(); });
    comun::alPulsar(comparar, this, [this] { SBCompararClick(); });

    cambios = crearLista(this, QStringLiteral("DBGridCambios"), QStringLiteral("CambiosRevision"),
                         QStringLiteral("Cambios desde la última revisión"),
                         {texto("COMPANIA", 3, "Compañía"), texto("USUARIO", 31, "Usuario"),
                          texto("QUE", 30, "Qué"), texto("DETALLE", 200, "Detalle"),
                          texto("ANTES", 200, "En la revisión"), texto("AHORA", 200, "Ahora"),
                          texto("EXPLICACION", 400, "Registro")},
                         {columnaDe("COMPANIA"), columnaDe("USUARIO", 70), columnaDe("QUE", 110),
                          columnaDe("DETALLE", 160), columnaDe("ANTES", 90), columnaDe("AHORA", 90),
                          columnaDe("EXPLICACION", 320)});
    historial = crearLista(
        this, QStringLiteral("DBGridRevisiones"), QStringLiteral("Revisiones"),
        QStringLiteral("Revisiones de accesos firmadas"),
        {{QStringLiteral("NUMERO"), FieldKind::Integer, 9, false, QStringLiteral("Número")},
         texto("FECHA", 19, "Firmada"),
         texto("REVISOR", 31, "Revisor"),
         texto("ESTACION", 100, "Estación"),
         texto("ALCANCE", 30, "Alcance"),
         texto("NOTA", 2000, "Nota"),
         texto("HUELLA", 64, "Huella")},
        {columnaDe("NUMERO"), columnaDe("FECHA", 120), columnaDe("REVISOR", 70),
         columnaDe("ESTACION", 80), columnaDe("ALCANCE", 110), columnaDe("NOTA", 260),
         columnaDe("HUELLA", 120)});

    auto* arriba = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("&Alcance:"), this);
    rotulo->setBuddy(Alcance);
    auto* rotuloNota = new QLabel(QStringLiteral("&Nota:"), this);
    rotuloNota->setBuddy(Nota);
    arriba->addWidget(rotulo);
    arriba->addWidget(Alcance);
    arriba->addWidget(rotuloNota);
    arriba->addWidget(Nota, 1);
    arriba->addWidget(firmar);
    arriba->addWidget(comparar);
    auto* partes = new QSplitter(Qt::Vertical, this);
    partes->addWidget(cambios.caja);
    partes->addWidget(historial.caja);
    partes->setStretchFactor(0, 3);
    partes->setStretchFactor(1, 1);
    sello = new FilaSello(sesion_, this);
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(arriba);
    columna->addWidget(sello);
    columna->addWidget(partes, 1);
}

QString PaginaFirmas::alcance() const {
    return Alcance->currentText() == kTodas ? QString() : Alcance->currentText();
}

void PaginaFirmas::mostrar(const Accesos* accesos) {
    accesos_ = accesos;
    const QString actual = Alcance->currentText();
    Alcance->clear();
    Alcance->addItem(kTodas);
    for (const CompaniaAccesos& c : accesos->companias)
        Alcance->addItem(c.codigo);
    Alcance->setCurrentText(actual);
    cambios.llenar({}, QStringLiteral("F6 compara el estado leído con la última revisión "
                                      "firmada."));
    leerHistorial();
}

void PaginaFirmas::leerHistorial() {
    QList<QVariantList> filas;
    QStringList huellas;
    QList<Revision> firmadas;
    try {
        firmadas = revisiones(sesion_.orvilex);
    } catch (const platform::DbError& error) {
        if (!comun::sinPermiso(error.text()))
            throw;
        historial.llenar({}, comun::textoSinLectura(sesion_.usuario_actual,
                                                    QStringLiteral("las revisiones firmadas"),
                                                    {QStringLiteral("MANT_REVISIONES"),
                                                     QStringLiteral("MANT_REVISION_COMPANIAS")},
                                                    {QStringLiteral("la BD general")}));
        return;
    }
    for (const Revision& r : firmadas) {
        filas.append({r.id, fechaHora(r.fecha), r.revisor, r.estacion, textoAlcance(r.alcance),
                      r.nota, r.huella});
        huellas.append(r.huella);
    }
    historial.llenar(filas, filas.isEmpty() ? QStringLiteral("Aún no se firmó ninguna revisión.")
                                            : contar(filas.size(), "revisión firmada.",
                                                     "revisiones firmadas, la última primero."));
    // A fingerprint is compared whole, never by its start.
    historial.mostrarEnteros({{QStringLiteral("HUELLA"), huellas}});
}

void PaginaFirmas::SBFirmarClick() {
    if (!accesos_)
        return;
    if (!comun::asegurarTablas(this, sesion_.orvilex, QStringLiteral("general"),
                               QStringLiteral("general"),
                               QStringLiteral("las revisiones de accesos y la bitácora")))
        return;
    const QString cual = alcance();
    if (!firmarSobreRoturas(cual))
        return;
    QString selloNuevo;
    const int numero = firmar(sesion_.orvilex, bitacora::autorDe(sesion_), *accesos_, cual,
                              Nota->text().trimmed(), &selloNuevo);
    Nota->clear();
    leerHistorial();
    cambios.llenar(
        {}, QStringLiteral("Revisión %1 firmada para %2 con el estado leído el %3. "
                           "Sello: %4.")
                .arg(numero)
                .arg(textoAlcance(cual), fechaHora(accesos_->leido), selloLegible(selloNuevo)));
    entregarSello(numero, selloNuevo);
}

bool PaginaFirmas::firmarSobreRoturas(const QString& cual) {
    QStringList companias;
    for (const CompaniaAccesos& c : accesos_->companias)
        if (enAlcance(cual, c.codigo) && c.leida())
            companias << c.codigo;
    QList<BitacoraDe> bitacoras;
    {
        comun::pasoEnPanel(Panel3, QStringLiteral("Revisando la cadena de las bitácoras..."));
        auto ocultar = qScopeGuard([this] { comun::pasoEnPanel(Panel3, QString()); });
        bitacoras = leerBitacoras(sesion_, companias, {}, [](int, int) {});
    }
    QStringList rotas;
    for (const BitacoraDe& b : bitacoras)
        if (!b.lectura.roturas.isEmpty()) {
            QStringList filas;
            for (const bitacora::Rotura& r : b.lectura.roturas)
                filas << QString::number(r.id);
            rotas << QStringLiteral("%1 (filas %2)")
                         .arg(nombreBase(b.compania), filas.join(QStringLiteral(", ")));
        }
    if (rotas.isEmpty())
        return true;
    return Dialogs::instance().confirm(
        this, QStringLiteral("La bitácora está rota en %1: esas filas se tocaron fuera de la "
                             "consola. Si firma, la revisión da por bueno el estado de hoy; la "
                             "rotura seguirá a la vista al comparar (F6). ¿Firmar de todos "
                             "modos?")
                  .arg(rotas.join(QStringLiteral("; "))));
}

void PaginaFirmas::entregarSello(int numero, const QString& selloNuevo) {
    QStringList cubre;
    for (const CabezaSellada& c : cabezasSelladas(sesion_.orvilex, numero))
        cubre << QStringLiteral("%1 hasta la fila %2")
                     .arg(c.compania.isEmpty() ? QStringLiteral("BD general")
                                               : QStringLiteral("compañía ") + c.compania)
                     .arg(c.id);
    const QString cubiertas = cubre.isEmpty() ? QStringLiteral("ninguna bitácora todavía")
                                              : cubre.join(QStringLiteral(", "));
    Dialogs& dialogos = Dialogs::instance();
    dialogos.message(this,
                     QStringLiteral("Revisión %1 firmada. Su sello es:\n%2\nCubre la revisión y "
                                    "las bitácoras: %3.\nGuárdelo fuera de la base de datos: a "
                                    "continuación puede guardarlo en un PDF de una página para "
                                    "imprimirlo. Con él, F8 comprueba después que ni la revisión "
                                    "ni esas filas de las bitácoras se cambiaron.")
                         .arg(numero)
                         .arg(selloLegible(selloNuevo), cubiertas),
                     Dialogs::Icon::Information);
    Dialogs::SaveRequest pedido;
    pedido.title = QStringLiteral("Guardar el sello de la revisión %1").arg(numero);
    pedido.fileName = QStringLiteral("sello-revision-%1.pdf").arg(numero);
    pedido.filter = QStringLiteral("Adobe Acrobat (*.pdf)|*.pdf");
    pedido.defaultSuffix = QStringLiteral("pdf");
    pedido.overwritePrompt = true;
    if (!dialogos.saveFile(this, pedido))
        return;
    const Revision* r = nullptr;
    const QList<Revision> firmadas = revisiones(sesion_.orvilex);
    for (const Revision& x : firmadas)
        if (x.id == numero)
            r = &x;
    QStringList lineas{QStringLiteral("Revisión: %1").arg(numero),
                       QStringLiteral("Firmada: %1").arg(r ? fechaHora(r->fecha) : QString()),
                       QStringLiteral("Revisor: %1 (estación %2)")
                           .arg(r ? r->revisor : QString(), r ? r->estacion : QString()),
                       QStringLiteral("Alcance: %1").arg(textoAlcance(r ? r->alcance : QString())),
                       QStringLiteral("Nota: %1").arg(r ? r->nota : QString()),
                       QString(),
                       QStringLiteral("Sello:"),
                       selloLegible(selloNuevo),
                       QString(),
                       QStringLiteral("Bitácoras cubiertas: %1.").arg(cubiertas),
                       QString(),
                       textoQueMuestraElSello()};
    try {
        platform::writeTextPdf(pedido.fileName,
                               QStringLiteral("Sello de la revisión de accesos %1").arg(numero),
                               lineas);
    } catch (const std::exception& error) {
        dialogos.error(this, QStringLiteral("No se pudo guardar el sello en %1: %2. Anótelo: %3")
                                 .arg(pedido.fileName, QString::fromUtf8(error.what()),
                                      selloLegible(selloNuevo)));
    }
}

void PaginaFirmas::SBCompararClick() {
    if (!accesos_)
        return;
    const QString cual = alcance();
    comun::mostrarPanel(Panel3, true);
    QList<Diferencia> lista;
    std::optional<Firmada> firmada;
    EstadoSello estadoSello;
    try {
        firmada = ultimaFirmada(sesion_.orvilex, cual);
        if (firmada)
            estadoSello = comprobarSello(sesion_.orvilex, firmada->revision.id);
        // A review that is not as it was signed is no base to compare with.
        const bool sinBase =
            firmada && !estadoSello.intacta() && estadoSello.cual != EstadoSello::Cual::SinSello;
        if (firmada && !sinBase)
            lista = cambiosDesde(sesion_, *firmada, *accesos_);
    } catch (...) {
        comun::mostrarPanel(Panel3, false);
        throw;
    }
    comun::mostrarPanel(Panel3, false);
    if (!firmada) {
        cambios.llenar({}, QStringLiteral("No hay ninguna revisión firmada de %1: F2 firma la "
                                          "primera.")
                               .arg(textoAlcance(cual)));
        return;
    }
    if (!estadoSello.intacta() && estadoSello.cual != EstadoSello::Cual::SinSello) {
        cambios.llenar({{QString(), QString(), QStringLiteral("Revisión"),
                         QStringLiteral("revisión %1").arg(firmada->revision.id), QString(),
                         QString(), estadoSello.texto}},
                       estadoSello.texto + QStringLiteral(" No se compara nada con ella."));
        return;
    }
    QList<QVariantList> filas;
    int sinRegistro = 0;
    if (estadoSello.cual == EstadoSello::Cual::SinSello)
        filas.append({QString(), QString(), QStringLiteral("Revisión"),
                      QStringLiteral("revisión %1").arg(firmada->revision.id), QString(), QString(),
                      estadoSello.texto});
    for (const Diferencia& d : lista) {
        filas.append({d.compania, d.usuario, d.que, d.detalle, d.antes, d.ahora, d.explicacion});
        sinRegistro += d.sinRegistro ? 1 : 0;
    }
    const Revision& r = firmada->revision;
    cambios.llenar(
        filas,
        QStringLiteral("Cambios desde la última revisión (la %1, firmada el %2 por %3 "
                       "para %4), con el estado leído el %5: %6, %7.")
            .arg(r.id)
            .arg(fechaHora(r.fecha), r.revisor, textoAlcance(r.alcance), fechaHora(accesos_->leido))
            .arg(contar(lista.size(), "cambio", "cambios"))
            .arg(QStringLiteral("%1 sin registro").arg(sinRegistro)));
}

} // namespace seguridad
