#include "users/seguridad/paginareglas.h"

#include "common/controles.h"
#include "common/tablaspropias.h"
#include "platform/data/dberror.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "session/sesion.h"
#include "users/catalogo.h"
#include "users/seguridad/regla.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using platform::Dialogs;
using platform::FieldKind;

namespace seguridad {

namespace {

// "COMPRAS 1 / BANCOS 1": the options of each side counted per module.
QString ladosDe(const Regla& regla) {
    QStringList lados;
    for (const Opciones& o : regla.opcionesPorLado()) {
        QList<int> lista;
        for (qsizetype i = 0; i < catalogo::opciones().size(); ++i)
            if (o.test(size_t(i)))
                lista.append(int(i));
        lados << porModulos(lista);
    }
    return lados.join(QStringLiteral(" / "));
}

// "1 regla", "3 reglas".
QString cuantos(qsizetype n, const char* cosa) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(cosa)).arg(n == 1 ? "" : "s");
}

QString mayuscula(QString texto) {
    if (!texto.isEmpty())
        texto[0] = texto[0].toUpper();
    return texto;
}

} // namespace

PaginaReglas::PaginaReglas(Sesion& sesion, QWidget* padre)
    : QWidget(padre)
    , sesion_(sesion) {
    setObjectName(QStringLiteral("PaginaReglas"));
    lista = crearLista(
        this, QStringLiteral("DBGridReglas"), QStringLiteral("Reglas"),
        QStringLiteral("Reglas de incompatibilidad"),
        {{QStringLiteral("NOMBRE"), FieldKind::String, 60, false, QStringLiteral("Nombre")},
         {QStringLiteral("DESCRIPCION"), FieldKind::String, 250, false,
          QStringLiteral("Descripción")},
         {QStringLiteral("LADOS"), FieldKind::String, 250, false, QStringLiteral("Lados")},
         {QStringLiteral("FILA"), FieldKind::Integer}},
        {columnaDe("NOMBRE", 160), columnaDe("DESCRIPCION", 260), columnaDe("LADOS", 260)});
    auto* barra = new QHBoxLayout;
    const auto boton = [&](const char* nombre, const QString& texto, std::function<void()> accion) {
        QToolButton* b = comun::botonAccion(this, QLatin1String(nombre), texto);
        comun::alPulsar(b, this, std::move(accion));
        barra->addWidget(b);
    };
    boton("SBNueva", QStringLiteral("F4: &Nueva"), [this] { SBNuevaClick(); });
    boton("SBModificar", QStringLiteral("F6: &Modificar"), [this] { SBModificarClick(); });
    boton("SBBorrar", QStringLiteral("F8: &Borrar"), [this] { SBBorrarClick(); });
    barra->addStretch(1);
    auto* columna = new QVBoxLayout(this);
    columna->addWidget(lista.caja, 1);
    columna->addLayout(barra);
}

void PaginaReglas::leer() {
    hayTablas_ = hayTablasDeReglas(sesion_.orvilex);
    sinPermiso_.clear();
    try {
        reglas_ = hayTablas_ ? leerReglas(sesion_.orvilex) : QList<Regla>();
    } catch (const platform::DbError& error) {
        sinPermiso_ = reglasSinPermiso(sesion_.usuario_actual, error.text());
        if (sinPermiso_.isEmpty())
            throw;
        reglas_.clear();
    }
    mostrar();
}

void PaginaReglas::mostrar() {
    QList<QVariantList> filas;
    for (qsizetype r = 0; r < reglas_.size(); ++r)
        filas.append({reglas_[r].nombre, reglas_[r].descripcion, ladosDe(reglas_[r]), int(r)});
    if (!sinPermiso_.isEmpty()) {
        lista.llenar(filas, sinPermiso_);
        return;
    }
    lista.llenar(filas, hayTablas_ ? QStringLiteral("%1. Una regla se incumple donde un usuario "
                                                    "puede usar opciones de dos de sus lados o "
                                                    "más en una compañía.")
                                         .arg(mayuscula(cuantos(reglas_.size(), "regla")))
                                   : QStringLiteral("Las reglas se guardan en tablas propias de "
                                                    "la consola que aún no existen en la base de "
                                                    "datos general: F4 ofrece crearlas."));
}

int PaginaReglas::actual() const {
    if (lista.datos->isEmpty() || lista.datos->eof())
        return -1;
    return lista.datos->value(QStringLiteral("FILA")).toInt();
}

void PaginaReglas::SBNuevaClick() {
    if (!comun::asegurarTablas(this, sesion_.orvilex, QStringLiteral("general"),
                               QStringLiteral("general"),
                               QStringLiteral("las reglas de incompatibilidad")))
        return;
    Tfregla editor(sesion_, this, Regla{});
    if (editor.exec() != QDialog::Accepted)
        return;
    leer();
    emit cambiadas();
}

void PaginaReglas::SBModificarClick() {
    const int r = actual();
    if (r < 0)
        return;
    Tfregla editor(sesion_, this, reglas_[r]);
    if (editor.exec() != QDialog::Accepted)
        return;
    leer();
    emit cambiadas();
}

void PaginaReglas::SBBorrarClick() {
    const int r = actual();
    if (r < 0)
        return;
    if (!Dialogs::instance().confirm(
            this, QStringLiteral("¿Borrar la regla \"%1\"?").arg(reglas_[r].nombre)))
        return;
    borrarRegla(sesion_.orvilex, reglas_[r].id, bitacora::autorDe(sesion_));
    leer();
    emit cambiadas();
}

// ---------------------------------------------------------------- incompatibilities

PaginaIncompatibilidades::PaginaIncompatibilidades(QWidget* padre)
    : QWidget(padre) {
    setObjectName(QStringLiteral("PaginaIncompatibilidades"));
    const QList<platform::FieldDef> campos{
        {QStringLiteral("REGLA"), FieldKind::String, 60, false, QStringLiteral("Regla")},
        {QStringLiteral("CODIGO"), FieldKind::String, 31, false, QStringLiteral("Código")},
        {QStringLiteral("NOMBRE"), FieldKind::String, 60, false, QStringLiteral("Nombre")},
        {QStringLiteral("COMPANIA"), FieldKind::String, 3, false, QStringLiteral("Compañía")},
        {QStringLiteral("LADOS"), FieldKind::String, 250, false,
         QStringLiteral("Opciones de cada lado")}};
    const QList<platform::GridColumn> columnas{columnaDe("REGLA", 150), columnaDe("CODIGO", 80),
                                               columnaDe("NOMBRE", 140), columnaDe("COMPANIA"),
                                               columnaDe("LADOS", 300)};
    usuarios = crearLista(this, QStringLiteral("DBGridIncompatibles"),
                          QStringLiteral("Incompatibilidades"),
                          QStringLiteral("Incompatibilidades"), campos, columnas);
    administradores =
        crearLista(this, QStringLiteral("DBGridAdministradores"),
                   QStringLiteral("IncompatibilidadesAdministradores"),
                   QStringLiteral("Incompatibilidades de administradores"), campos, columnas);
    auto* division = new QSplitter(Qt::Vertical, this);
    division->addWidget(usuarios.caja);
    division->addWidget(administradores.caja);
    division->setStretchFactor(0, 3);
    division->setStretchFactor(1, 1);
    auto* columna = new QVBoxLayout(this);
    columna->addWidget(division);
}

void PaginaIncompatibilidades::mostrar(const Accesos& accesos, const QList<Regla>& reglas) {
    QList<QVariantList> comunes, admins;
    for (const Incumplimiento& i : incumplimientos(accesos, reglas)) {
        QStringList lados;
        for (const QList<int>& lado : i.porLado)
            lados << (lado.isEmpty() ? QStringLiteral("-") : porModulos(lado));
        (i.administrador ? admins : comunes)
            .append({reglas[i.regla].nombre, i.codigo, i.nombre, i.compania,
                     lados.join(QStringLiteral(" / "))});
    }
    usuarios.llenar(comunes, reglas.isEmpty()
                                 ? QStringLiteral("No hay reglas de incompatibilidad: defínalas en "
                                                  "la página \"Reglas de incompatibilidad\".")
                                 : QStringLiteral("Incumplimientos: %1, de %2.")
                                       .arg(cuantos(comunes.size(), "incumplimiento"))
                                       .arg(cuantos(reglas.size(), "regla")));
    administradores.llenar(admins, QStringLiteral("Administradores (tienen todas las opciones): "
                                                  "%1.")
                                       .arg(cuantos(admins.size(), "incumplimiento")));
}

} // namespace seguridad
