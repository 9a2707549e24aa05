#include "tools/lecturafondo.h"

#include "common/controles.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/dialogs.h"
#include "session/sesion.h"

#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

using platform::QueryReader;

namespace {
QString cantidad(qsizetype n) {
    return platform::formatDecimal(QStringLiteral("#,##0"), QString::number(n));
}
} // namespace

LecturaFondo::LecturaFondo(Sesion& sesion, QWidget* ventana, platform::DataSet* datos,
                           Controles controles)
    : QObject(ventana)
    , sesion_(sesion)
    , ventana_(ventana)
    , datos_(datos)
    , controles_(controles)
    , lector_(new QueryReader(datos, this)) {
    controles_.cancelar->hide();
    comun::alPulsar(controles_.cancelar, ventana, [this] { cancelar(); });
    connect(lector_, &QueryReader::columnsArrived, this, [this] {
        sesion_.proteger(ventana_, [this] {
            if (alLlegarColumnas)
                alLlegarColumnas();
        });
    });
    connect(lector_, &QueryReader::rowsArrived, this, &LecturaFondo::llegaronFilas);
    connect(lector_, &QueryReader::finished, this, &LecturaFondo::termino);
}

QToolButton* LecturaFondo::botonCancelar(QWidget* ventana) {
    auto* boton = comun::nombrado(new QToolButton(ventana), "BCancelar");
    boton->setText(QStringLiteral("Cancelar"));
    boton->setToolTip(QStringLiteral("Detiene la consulta en el servidor; las filas ya leídas "
                                     "quedan a la vista."));
    boton->setFocusPolicy(Qt::NoFocus);
    return boton;
}

QLabel* LecturaFondo::lineaEstado(QWidget* ventana) {
    auto* estado = comun::nombrado(new QLabel(ventana), "LEstado");
    estado->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A line of its own under the grid: long texts wrap, never cut.
    estado->setWordWrap(true);
    return estado;
}

QSpinBox* LecturaFondo::limiteFilas(QWidget* ventana) {
    auto* limite = comun::nombrado(new QSpinBox(ventana), "LimiteFilas");
    limite->setRange(1000, 2000000000);
    limite->setSingleStep(100000);
    limite->setGroupSeparatorShown(true);
    limite->setValue(kLimitePredeterminado);
    limite->setToolTip(QStringLiteral("Filas que se leen como máximo: una consulta que devuelve "
                                      "más se detiene ahí, sin agotar la memoria."));
    return limite;
}

void LecturaFondo::mostrarEspera(bool visible) {
    if (controles_.panel->isVisible() == visible)
        return;
    comun::mostrarPanel(controles_.panel, visible);
}

void LecturaFondo::ejecutar() {
    controles_.estado->setText(QStringLiteral("Ejecutando la consulta…"));
    mostrarEspera(true);
    try {
        lector_->start(controles_.limite->value());
    } catch (...) {
        mostrarEspera(false);
        controles_.estado->clear();
        throw;
    }
    controles_.cancelar->setEnabled(true);
    controles_.cancelar->show();
}

void LecturaFondo::cancelar() {
    if (!leyendo())
        return;
    controles_.cancelar->setEnabled(false);
    controles_.estado->setText(QStringLiteral("Cancelando la consulta…"));
    lector_->cancel();
}

bool LecturaFondo::permiteCerrar() {
    if (!leyendo())
        return true;
    if (!sesion_.cerrandoPrograma &&
        !platform::Dialogs::instance().confirm(ventana_, QStringLiteral("¿Cancelar la consulta?")))
        return false;
    cancelar();
    return true;
}

void LecturaFondo::llegaronFilas(int filas) {
    mostrarEspera(false);
    if (!lector_->cancelling())
        controles_.estado->setText(QStringLiteral("Leyendo… %1 filas").arg(cantidad(filas)));
}

void LecturaFondo::termino(QueryReader::Outcome fin, const QString& error) {
    mostrarEspera(false);
    controles_.cancelar->hide();
    const int filas = lector_->rowsRead();
    switch (fin) {
    case QueryReader::Outcome::Complete:
        controles_.estado->setText(filas == 1 ? QStringLiteral("1 fila")
                                              : QStringLiteral("%1 filas").arg(cantidad(filas)));
        break;
    case QueryReader::Outcome::Cancelled:
        controles_.estado->setText(
            datos_->isOpen() ? QStringLiteral("Consulta cancelada: %1 filas leídas (resultado "
                                              "incompleto)")
                                   .arg(cantidad(filas))
                             : QStringLiteral("Consulta cancelada."));
        break;
    case QueryReader::Outcome::LimitReached:
        controles_.estado->setText(
            QStringLiteral("Resultado incompleto: se leyeron las primeras %1 filas (máximo de "
                           "filas)")
                .arg(cantidad(filas)));
        platform::Dialogs::instance().notice(
            ventana_,
            QStringLiteral("La consulta devuelve más de %1 filas, el máximo de filas de esta "
                           "ventana. Se muestran las primeras %1 y no se leyó el resto, para no "
                           "agotar la memoria. Para ver más, aumente el máximo de filas o acote "
                           "la consulta.")
                .arg(cantidad(filas)));
        break;
    case QueryReader::Outcome::Failed:
        controles_.estado->setText(
            datos_->isOpen() ? QStringLiteral("La lectura falló: %1 filas leídas (resultado "
                                              "incompleto)")
                                   .arg(cantidad(filas))
                             : QString());
        sesion_.proteger(
            ventana_, [&] { throw platform::DbError(platform::DbError::Kind::Statement, error); });
        break;
    }
    if (alTerminar)
        sesion_.proteger(ventana_, alTerminar);
}
