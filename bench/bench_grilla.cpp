// The data grid over 200,000 rows × 8 columns read from the server (50,000
// with BENCH_REDUCIDO): sorting by a title click, by one column and by two,
// and the filter row, on text, number and date columns, each up to the grid
// painted again. Targets: one column under 100 ms, two under 150 ms, the
// filter row under 50 ms. Each sort starts from rows read afresh, whose sort
// keys are not prepared yet; a second column is a Ctrl+click after a sort
// by the first. The sort is set beside the obvious design: a
// stable sort of the rows comparing their values (texts ignoring case).
#include "medicion.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/grid/datagrid.h"
#include "support/servidor.h"
#include "tabla.h"

#include <QApplication>
#include <QDateTime>
#include <cstdio>

using namespace platform;

namespace {

const int kFilas = int(tabla::tamano(200000, 50000));
const int kVeces = tabla::reducido() ? 3 : 7;

// Mixed case, accents, repeated names and empty cells, as a customer list has.
QString crearTabla() {
    const QString valores = QStringLiteral(
        ":i, 'C' || lpad(mod(:i * 7919, 1000000), 7, '0'), "
        "decode(mod(:i * 7, 12), 0, 'Ñandú', 1, 'álvaro', 2, 'Zapata', 3, 'martínez', "
        "4, 'Gómez', 5, 'ortiz', 6, 'Éfeso', 7, 'Bravo', 8, 'árbol', 9, 'Castro', 10, 'DÍAZ', "
        "11, 'peña') || ' ' || decode(mod(:i * 13, 7), 0, 'Comercial', 1, 'ltda', 2, 'y Cía', "
        "3, 'Hermanos', 4, 'S.A.S.', 5, 'distribuciones', 6, 'Ñ') || ' ' || mod(:i * 37, 5000), "
        "iif(mod(:i, 50) = 0, null, dateadd(mod(:i * 113, 3650) day to date '2016-01-01')), "
        "dateadd(:i * 17 second to timestamp '2026-01-01 08:00:00'), mod(:i * 7, 1000), "
        "(mod(:i * 7919, 20000000) - 10000000) / 100.0, "
        "iif(mod(:i, 3) = 0, null, 'Nota ' || mod(:i, 97))");
    return ServidorPrueba::instancia().baseConScript(
        QStringLiteral("create table clientes (id integer, codigo char(8), nombre varchar(40), "
                       "fecha date, creado timestamp, cantidad integer, valor numeric(15,2), "
                       "nota varchar(60));\ncommit;\n") +
        insertarFilas(QStringLiteral("clientes"), kFilas, valores));
}

struct Banco {
    std::unique_ptr<Connection> conexion;
    DataSet* datos = nullptr;
    DataGrid* grilla = nullptr;
    QString tamano;

    Banco() {
        conexion = ServidorPrueba::instancia().conexionSysdba(crearTabla(), QStringLiteral("grid"));
        datos = new DataSet(QStringLiteral("CClientes"), conexion.get());
        datos->setCommandText(QStringLiteral("select * from clientes"));
        datos->open();
        grilla = new DataGrid;
        grilla->setDataSet(datos);
        grilla->setFilterRowVisible(true);
        grilla->resize(1100, 700);
        grilla->show();
        pintar();
        tamano = QStringLiteral("%1 × %2").arg(datos->rowCount()).arg(datos->fieldCount());
    }
    ~Banco() {
        delete grilla;
        delete datos;
    }
    int campo(const char* nombre) const { return datos->fieldIndex(QLatin1String(nombre)); }
    void pintar() {
        grilla->viewport()->repaint();
        QCoreApplication::processEvents();
    }
};

// The obvious design: values taken out once, rows sorted by comparing them.
void ordenDirecto(const DataSet& datos, const QList<int>& campos) {
    const int n = datos.rowCount();
    std::vector<std::vector<QVariant>> valores(campos.size());
    for (qsizetype k = 0; k < campos.size(); ++k) {
        valores[k].reserve(n);
        const bool numero = datos.field(campos[k]).isNumber();
        for (int r = 0; r < n; ++r) {
            const QVariant v = datos.valueAt(r, campos[k]);
            valores[k].push_back(numero && !v.isNull() ? QVariant(v.toDouble()) : v);
        }
    }
    std::vector<int> filas(n);
    for (int r = 0; r < n; ++r)
        filas[r] = r;
    std::stable_sort(filas.begin(), filas.end(), [&](int a, int b) {
        for (const std::vector<QVariant>& v : valores) {
            const QVariant &x = v[a], &y = v[b];
            int cmp = 0;
            if (x.isNull() || y.isNull())
                cmp = int(!x.isNull()) - int(!y.isNull());
            else if (x.typeId() == QMetaType::QString)
                cmp = x.toString().compare(y.toString(), Qt::CaseInsensitive);
            else
                cmp = QVariant::compare(x, y) < 0 ? -1 : QVariant::compare(x, y) > 0 ? 1 : 0;
            if (cmp != 0)
                return cmp < 0;
        }
        return false;
    });
}

void ordenar(Banco& b, const char* nombre, const QList<const char*>& campos, double objetivo) {
    QList<int> indices;
    for (const char* c : campos)
        indices << b.campo(c);
    const double ms = medicion::medianaMs(
        kVeces,
        [&] {
            // The rows read again: no sort key of theirs is prepared yet. A
            // second column is added to a sort by the first (Ctrl+click).
            b.datos->setSort({});
            b.datos->close();
            b.datos->open();
            if (indices.size() > 1)
                b.grilla->sortByField(indices[0], false);
            b.pintar();
        },
        [&] {
            b.grilla->sortByField(indices.last(), indices.size() > 1);
            b.pintar();
        });
    const double directo =
        medicion::medianaMs(tabla::reducido() ? 1 : 3, [&] { ordenDirecto(*b.datos, indices); });
    std::printf("%-30s %8.1f ms   (orden directo %.1f ms)\n", nombre, ms, directo);
    tabla::fila(QStringLiteral("grilla: ordenar por ") + QString::fromUtf8(nombre), b.tamano, ms,
                QStringLiteral("ms"), QStringLiteral("orden directo"), directo,
                QStringLiteral("< %1 ms").arg(objetivo));
}

// A click on the title of the column the rows are sorted by: the other
// direction, with the keys prepared for the first click.
void invertir(Banco& b, const char* nombre, const char* campo) {
    const int indice = b.campo(campo);
    b.datos->setSort({});
    b.grilla->sortByField(indice, false);
    const double ms = medicion::medianaMs(kVeces, [&] {
        b.grilla->sortByField(indice, false);
        b.pintar();
    });
    std::printf("%-30s %8.1f ms\n", nombre, ms);
    tabla::fila(QStringLiteral("grilla: invertir el orden por ") + QString::fromUtf8(nombre),
                b.tamano, ms, QStringLiteral("ms"), {}, 0, QStringLiteral("< 100 ms"));
}

void filtrar(Banco& b, const char* nombre, const char* campo, const QString& texto) {
    const QString field = QString::fromLatin1(campo);
    int filas = 0;
    const double ms = medicion::medianaMs(
        kVeces,
        [&] {
            b.grilla->clearFilters();
            b.pintar();
        },
        [&] {
            b.grilla->setFilterText(field, texto);
            b.pintar();
            filas = b.datos->rowCount();
        });
    b.grilla->clearFilters();
    std::printf("%-30s %8.1f ms   (%d filas)\n", nombre, ms, filas);
    tabla::fila(QStringLiteral("grilla: fila de filtro, ") + QString::fromUtf8(nombre), b.tamano,
                ms, QStringLiteral("ms"), {}, 0, QStringLiteral("< 50 ms"));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Banco b;
    std::printf("%s filas\n", qPrintable(b.tamano));
    ordenar(b, "texto", {"NOMBRE"}, 100);
    ordenar(b, "código", {"CODIGO"}, 100);
    ordenar(b, "número", {"VALOR"}, 100);
    ordenar(b, "fecha", {"FECHA"}, 100);
    ordenar(b, "texto y número", {"NOMBRE", "CANTIDAD"}, 150);
    ordenar(b, "fecha y texto", {"FECHA", "NOMBRE"}, 150);
    ordenar(b, "número y fecha", {"CANTIDAD", "FECHA"}, 150);
    invertir(b, "texto", "NOMBRE");
    filtrar(b, "texto contiene", "NOMBRE", QStringLiteral("ñandú"));
    filtrar(b, "número mayor", "VALOR", QStringLiteral(">50000"));
    filtrar(b, "fecha desde", "FECHA", QStringLiteral(">=01/06/2020"));
    filtrar(b, "fecha contiene", "FECHA", QStringLiteral("/2021"));
    return 0;
}
