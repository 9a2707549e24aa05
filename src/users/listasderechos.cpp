#include "users/listasderechos.h"

#include "common/controles.h"
#include "common/salidagrilla.h"
#include "common/teclas.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "platform/ui/guard.h"
#include "users/catalogo.h"
#include "users/companiaeditada.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using platform::DataSet;
using platform::FieldKind;
using platform::GridColumn;
using usuarios::Diferencia;

namespace {

enum Campo { Modulo, Grupo, Opcion, Primero, Segundo };

} // namespace

ListaDerechos::ListaDerechos(QWidget* owner, const QString& nombre, const QString& titulo,
                             const QString& archivo, const QString& encabezado)
    : QDialog(owner) {
    setObjectName(nombre);
    setWindowTitle(titulo);
    setModal(true);
    resize(620, 420);

    LResumen = comun::nombrado(new QLabel(this), "LResumen");
    LResumen->setWordWrap(true);

    Lista = new DataSet(QStringLiteral("Lista"), nullptr, this);
    Lista->setFields(
        {{QStringLiteral("MODULO"), FieldKind::String, 20, false, QStringLiteral("Módulo")},
         {QStringLiteral("GRUPO"), FieldKind::String, 30, false, QStringLiteral("Grupo")},
         {QStringLiteral("OPCION"), FieldKind::String, 40, false, QStringLiteral("Opción")},
         {QStringLiteral("ESTADO1"), FieldKind::String, 12},
         {QStringLiteral("ESTADO2"), FieldKind::String, 12}});
    Lista->createDataSet();
    DBGridEh1 = comun::nombrado(new platform::DataGrid(this), "DBGridEh1");
    DBGridEh1->setDataSet(Lista);
    DBGridEh1->setAllowedActions(platform::DataGrid::Copy | platform::DataGrid::SelectAll);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setFitColumnsToWidth(true);
    salida = new SalidaGrilla(this, DBGridEh1, archivo, ListaTipos::EspanolCinco, encabezado);
    salida->usarMenuEn(DBGridEh1);

    SpeedButton3 =
        comun::botonAccion(this, QStringLiteral("SpeedButton3"), QStringLiteral("ESC: &Salir"));
    comun::alPulsar(SpeedButton3, this, [this] { close(); });
    comun::tablaDeTeclas(this, {{Qt::Key_Escape, [this] { close(); }}});

    columna = new QVBoxLayout(this);
    columna->addWidget(LResumen);
    columna->addWidget(DBGridEh1, 1);
    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    barra->addWidget(SpeedButton3);
    columna->addLayout(barra);
}

void ListaDerechos::titulosEstados(const QString& primero, const QString& segundo) {
    QList<GridColumn> columnas;
    for (const char* campo : {"MODULO", "GRUPO", "OPCION"})
        columnas.append({QLatin1String(campo)});
    columnas.append({QStringLiteral("ESTADO1"), primero});
    columnas.append({QStringLiteral("ESTADO2"), segundo});
    DBGridEh1->setColumns(columnas);
}

void ListaDerechos::llenar(const QList<Diferencia>& lista) {
    const QList<catalogo::Opcion>& opciones = catalogo::opciones();
    Lista->createDataSet();
    for (const Diferencia& d : lista) {
        const catalogo::Opcion& o = opciones[d.opcion];
        Lista->append();
        Lista->setValue(Modulo, o.modulo);
        Lista->setValue(Grupo, o.grupo);
        Lista->setValue(Opcion, o.titulo);
        Lista->setValue(Primero, usuarios::textoEstado(d.antes));
        Lista->setValue(Segundo, usuarios::textoEstado(d.despues));
        Lista->post();
    }
    Lista->first();
}

// ---------------------------------------------------------------- pending changes

Tfcambiospendientes::Tfcambiospendientes(QWidget* owner, const QString& usuario,
                                         const QList<Diferencia>& cambios)
    : ListaDerechos(owner, QStringLiteral("fcambiospendientes"),
                    QStringLiteral("Cambios sin grabar de ") + usuario, QStringLiteral("Cambios"),
                    QStringLiteral("Cambios sin grabar de ") + usuario) {
    titulosEstados(QStringLiteral("Guardado"), QStringLiteral("Nuevo"));
    llenar(cambios);
    QString resumen = usuarios::textoPendientes(usuarios::balance(cambios));
    if (!cambios.isEmpty())
        resumen += QStringLiteral(". Por módulo: ") + usuarios::cuentaPorModulo(cambios);
    LResumen->setText(resumen);
    DBGridEh1->setFocus();
}

// ---------------------------------------------------------------- comparison

Tfcomparacion::Tfcomparacion(usuarios::CompaniaEditada& editor, QWidget* owner,
                             const usuarios::Estados& propios)
    : ListaDerechos(owner, QStringLiteral("fcomparacion"),
                    QStringLiteral("Comparar accesos de ") + editor.usuario(),
                    QStringLiteral("Comparacion"),
                    QStringLiteral("Comparación de accesos de ") + editor.usuario())
    , editor_(editor)
    , propios_(propios) {
    Usua = comun::nombrado(new QComboBox(this), "Usua");
    Usua->setMinimumWidth(160);
    editor_.llenarLookupUsuarios(Usua);
    auto* fila = new QHBoxLayout;
    fila->addWidget(new QLabel(QStringLiteral("Comparar con:"), this));
    fila->addWidget(Usua, 1);
    columna->insertLayout(0, fila);
    titulosEstados(editor_.usuario(), QStringLiteral("Otro usuario"));
    LResumen->setText(QStringLiteral("Elija el usuario con el que se comparan los derechos "
                                     "grabados de %1.")
                          .arg(editor_.usuario()));
    platform::connectGuarded(Usua, &QComboBox::currentIndexChanged, this,
                             [this] { comparar(Usua->currentText()); });
    Usua->setFocus();
}

void Tfcomparacion::comparar(const QString& otro) {
    if (otro.isEmpty())
        return;
    const usuarios::Estados ajenos =
        usuarios::porOpcion(usuarios::leerDerechos(editor_.conexion(), otro));
    const QList<Diferencia> lista = usuarios::diferencias(propios_, ajenos);
    titulosEstados(editor_.usuario(), otro);
    llenar(lista);
    QString resumen = lista.isEmpty() ? QStringLiteral("Sin diferencias")
                                      : QStringLiteral("%1 opciones difieren. Por módulo: %2")
                                            .arg(lista.size())
                                            .arg(usuarios::cuentaPorModulo(lista));
    if (editor_.general(otro).second == QLatin1String("S"))
        resumen +=
            QStringLiteral("\n%1 es administrador: tiene acceso a todas las opciones.").arg(otro);
    LResumen->setText(resumen);
}
