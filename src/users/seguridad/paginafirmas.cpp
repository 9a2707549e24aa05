#include "users/seguridad/paginafirmas.h"

#include "common/bitacora.h"
#include "common/controles.h"
#include "common/tablaspropias.h"
#include "platform/data/dberror.h"
#include "platform/ui/dialogs.h"
#include "session/sesion.h"
#include "users/seguridad/comparacion.h"
#include "users/seguridad/revision.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
    auto* columna = new QVBoxLayout(this);
    columna->addLayout(arriba);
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
    const int numero = firmar(sesion_.orvilex, bitacora::autorDe(sesion_), *accesos_, cual,
                              Nota->text().trimmed());
    Nota->clear();
    leerHistorial();
    cambios.llenar({}, QStringLiteral("Revisión %1 firmada para %2 con el estado leído el %3.")
                           .arg(numero)
                           .arg(textoAlcance(cual), fechaHora(accesos_->leido)));
}

void PaginaFirmas::SBCompararClick() {
    if (!accesos_)
        return;
    const QString cual = alcance();
    comun::mostrarPanel(Panel3, true);
    QList<Diferencia> lista;
    std::optional<Firmada> firmada;
    try {
        firmada = ultimaFirmada(sesion_.orvilex, cual);
        if (firmada)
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
    QList<QVariantList> filas;
    int sinRegistro = 0;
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
            .arg(contar(filas.size(), "cambio", "cambios"))
            .arg(QStringLiteral("%1 sin registro").arg(sinRegistro)));
}

} // namespace seguridad
