#pragma once

#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"

#include <QList>
#include <QString>
#include <QVariant>

class QLabel;
class QWidget;
class SalidaGrilla;

namespace seguridad {

// A list of the security window: a summary line over the shared grid (its
// filter row, sorting, a footer that counts the rows shown, and the pop-up
// menu that copies, prints and saves it in the five formats), over rows
// held in memory.
struct Lista {
    QWidget* caja = nullptr; // the summary and the grid, for a layout
    QLabel* resumen = nullptr;
    platform::DataGrid* grilla = nullptr;
    platform::DataSet* datos = nullptr;
    SalidaGrilla* salida = nullptr;

    // Replaces the rows and the summary line.
    void llenar(const QList<QVariantList>& filas, const QString& textoResumen);
    // The same for `cuantas` rows whose cells `llenarFila` writes: for
    // lists of many thousand rows.
    void llenar(int cuantas,
                const std::function<void(int fila, platform::DataSet::RowWriter&)>& llenarFila,
                const QString& textoResumen);
    // Keeps the columns of `campos` at least as wide as the widest of their
    // values given (short values a cut would spoil: dates, codes, kinds);
    // the other columns give up their room first.
    void mostrarEnteros(const QList<QPair<QString, QStringList>>& campos);
};

// `nombre` names the grid (and, with a prefix, its summary and data set);
// `archivo` is the name the save dialog proposes and `titulo` the heading
// of the printed list.
Lista crearLista(QWidget* padre, const QString& nombre, const QString& archivo,
                 const QString& titulo, const QList<platform::FieldDef>& campos,
                 const QList<platform::GridColumn>& columnas);

// "1 revisión firmada", "3 revisiones firmadas".
QString contar(qsizetype n, const char* una, const char* varias);

// A text field of a list: its name, length and caption.
platform::FieldDef texto(const char* nombre, int tamano, const char* etiqueta);

// A column at least `ancho` pixels wide (the grid widens it to its values).
platform::GridColumn columnaDe(const char* campo, int ancho = 0);

} // namespace seguridad
