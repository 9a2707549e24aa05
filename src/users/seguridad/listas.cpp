#include "users/seguridad/listas.h"

#include "common/salidagrilla.h"

#include <QLabel>
#include <QVBoxLayout>

namespace seguridad {

void Lista::llenar(const QList<QVariantList>& filas, const QString& textoResumen) {
    datos->loadRows(filas);
    resumen->setText(textoResumen);
}

void Lista::llenar(int cuantas,
                   const std::function<void(int, platform::DataSet::RowWriter&)>& llenarFila,
                   const QString& textoResumen) {
    datos->loadRows(cuantas, llenarFila);
    resumen->setText(textoResumen);
}

void Lista::mostrarEnteros(const QList<QPair<QString, QStringList>>& campos) {
    QList<platform::GridColumn> columnas = grilla->columns();
    for (platform::GridColumn& c : columnas)
        for (const auto& [campo, valores] : campos) {
            if (c.field.compare(campo, Qt::CaseInsensitive) != 0)
                continue;
            c.minWidth = 0;
            for (const QString& v : valores)
                c.minWidth = std::max(c.minWidth, grilla->cellWidth(v));
        }
    grilla->setColumns(columnas);
}

Lista crearLista(QWidget* padre, const QString& nombre, const QString& archivo,
                 const QString& titulo, const QList<platform::FieldDef>& campos,
                 const QList<platform::GridColumn>& columnas) {
    Lista lista;
    lista.caja = new QWidget(padre);
    lista.resumen = new QLabel(lista.caja);
    lista.resumen->setObjectName(QStringLiteral("LResumen") + nombre);
    lista.resumen->setWordWrap(true);
    lista.datos = new platform::DataSet(QStringLiteral("Datos") + nombre, nullptr, padre);
    lista.datos->setFields(campos);
    lista.datos->createDataSet();
    lista.grilla = new platform::DataGrid(lista.caja);
    lista.grilla->setObjectName(nombre);
    lista.grilla->setDataSet(lista.datos);
    // The first column's footer counts the rows the filter row lets through.
    QList<platform::GridColumn> conCuenta = columnas;
    if (!conCuenta.isEmpty()) {
        conCuenta[0].footerCount = true;
        conCuenta[0].footerFormat = QStringLiteral("Filas: %1");
    }
    lista.grilla->setColumns(conCuenta);
    lista.grilla->setFooterVisible(true);
    lista.grilla->setReadOnly(true);
    lista.grilla->setFitColumnsToWidth(true);
    lista.grilla->setFilterRowVisible(true);
    lista.grilla->setAllowedActions(platform::DataGrid::Copy | platform::DataGrid::SelectAll);
    lista.salida = new SalidaGrilla(padre, lista.grilla, archivo, ListaTipos::EspanolCinco, titulo);
    lista.salida->usarMenuEn(lista.grilla);
    auto* columna = new QVBoxLayout(lista.caja);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(lista.resumen);
    columna->addWidget(lista.grilla, 1);
    return lista;
}

QString contar(qsizetype n, const char* una, const char* varias) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? una : varias));
}

platform::FieldDef texto(const char* nombre, int tamano, const char* etiqueta) {
    return {QLatin1String(nombre), platform::FieldKind::String, tamano, false,
            QString::fromUtf8(etiqueta)};
}

platform::GridColumn columnaDe(const char* campo, int ancho) {
    platform::GridColumn c{QLatin1String(campo)};
    c.width = ancho;
    return c;
}

} // namespace seguridad
