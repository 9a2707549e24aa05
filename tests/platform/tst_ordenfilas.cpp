// Sorting a dataset in memory, as the grid's titles sort it: texts ignoring
// case (accented letters and other alphabets by their code, so after "z"),
// nulls first ascending and last descending, ties in their former order,
// numbers, dates and several keys. Checked against a plain comparison sort.
#include "platform/data/dataset.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <numeric>

using namespace platform;

class TstOrdenFilas : public QObject {
    Q_OBJECT
    std::unique_ptr<DataSet> datos;
    int filas = 0;

    void crear() {
        filas = 0;
        datos = std::make_unique<DataSet>(QStringLiteral("COrden"), nullptr);
        datos->setFields({{"ID", FieldKind::Integer},
                          {"TEXTO", FieldKind::String, 60},
                          {"IMPORTE", FieldKind::Numeric, 15, false, {}, false, 2},
                          {"REAL", FieldKind::Float},
                          {"FECHA", FieldKind::Date},
                          {"MOMENTO", FieldKind::DateTime}});
        datos->createDataSet();
    }

    void agregar(const QVariantList& valores) {
        datos->append();
        datos->setValue(0, ++filas);
        for (int f = 0; f < valores.size(); ++f)
            datos->setValue(f + 1, valores[f]);
        datos->post();
    }

    static QList<DataSet::SortKey> claves(const DataSet& d, const QString& lista) {
        QList<DataSet::SortKey> resultado;
        for (const QString& c : lista.split(QLatin1Char(',')))
            resultado.append({d.fieldIndex(c.mid(c.startsWith(QLatin1Char('-')) ? 1 : 0)),
                              c.startsWith(QLatin1Char('-'))});
        return resultado;
    }

    QList<int> ids() const {
        QList<int> lista;
        for (int r = 0; r < datos->rowCount(); ++r)
            lista << datos->valueAt(r, 0).toInt();
        return lista;
    }

    // The order a comparison sort of the values gives (the rows unsorted now).
    QList<int> esperado(const QList<DataSet::SortKey>& orden) const {
        const DataSet& d = *datos;
        std::vector<int> filas(size_t(d.rowCount()));
        std::iota(filas.begin(), filas.end(), 0);
        auto comparar = [&](int a, int b, int f) {
            const QVariant x = d.valueAt(a, f), y = d.valueAt(b, f);
            if (x.isNull() || y.isNull())
                return int(!x.isNull()) - int(!y.isNull());
            if (d.field(f).isText())
                return x.toString().compare(y.toString(), Qt::CaseInsensitive);
            if (d.field(f).kind == FieldKind::Numeric)
                return d.scaledAt(a, f) < d.scaledAt(b, f) ? -1
                                                           : d.scaledAt(a, f) > d.scaledAt(b, f);
            const QPartialOrdering o = QVariant::compare(x, y);
            return o == QPartialOrdering::Less ? -1 : o == QPartialOrdering::Greater ? 1 : 0;
        };
        std::stable_sort(filas.begin(), filas.end(), [&](int a, int b) {
            for (const DataSet::SortKey& k : orden)
                if (const int cmp = comparar(a, b, k.field); cmp != 0)
                    return k.descending ? cmp > 0 : cmp < 0;
            return false;
        });
        QList<int> lista;
        for (const int r : filas)
            lista << d.valueAt(r, 0).toInt();
        return lista;
    }

    // Letters that fold alike or not, accents, other alphabets and a pair of
    // surrogates (Deseret capital and small long I).
    static QString textoAzar(QRandomGenerator& azar) {
        static const QStringList letras{"a", "A", "á", "Á", "b", "ñ", "Ñ", "n", "z",
                                        "ß", "S", "s", "İ", "i", "ı", "ω", "Ω", "0",
                                        " ", "Z", "é", "𐐀", "𐐨", "𐐁", "€", "ÿ", "Ÿ"};
        QString t;
        const int largo = azar.bounded(12);
        for (int i = 0; i < largo; ++i)
            t += letras[azar.bounded(int(letras.size()))];
        return t;
    }

    // Rows of few distinct values, so that ties are many; codes with a long
    // shared beginning; reals 0 and -0 alike.
    void llenar(int cuantas) {
        crear();
        QRandomGenerator azar(19);
        const QDate base(2026, 1, 1);
        auto nulo = [&](QVariant v) { return azar.bounded(10) == 0 ? QVariant() : v; };
        for (int i = 0; i < cuantas; ++i) {
            const QString texto = azar.bounded(4) == 0
                                      ? QStringLiteral("CÓDIGO-%1").arg(azar.bounded(300))
                                      : textoAzar(azar);
            const double real = (azar.bounded(2) ? 0.5 : -0.5) * azar.bounded(3);
            agregar({nulo(texto), nulo(QString::number(azar.bounded(-500, 500) / 100.0, 'f', 2)),
                     nulo(real), nulo(base.addDays(azar.bounded(40))),
                     nulo(QDateTime(base.addDays(azar.bounded(3)),
                                    QTime::fromMSecsSinceStartOfDay(azar.bounded(5) * 1000)))});
        }
    }

    // The dataset sorted by `claves` is in the order of a comparison sort.
    void comprobar(const QList<DataSet::SortKey>& claves) {
        datos->setSort({});
        const QList<int> esperados = esperado(claves);
        datos->setSort(claves);
        QCOMPARE(ids(), esperados);
    }

private slots:
    void textosSinMayusculasYNulosPrimero() {
        crear();
        for (const QVariant& t :
             QVariantList{"b", "Á", "a", "A", {}, "á", "B", "Zeta", "zeta", "Ñandú"})
            agregar({t});
        datos->setSort({{1, false}});
        QCOMPARE(ids(), QList<int>({5, 3, 4, 1, 7, 8, 9, 2, 6, 10}));
        datos->setSort({{1, true}});
        QCOMPARE(ids(), QList<int>({10, 2, 6, 8, 9, 1, 7, 3, 4, 5}));
    }

    void comoUnaComparacion_data() {
        QTest::addColumn<QString>("orden");
        QTest::newRow("texto") << "TEXTO";
        QTest::newRow("texto descendente") << "-TEXTO";
        QTest::newRow("importe") << "IMPORTE";
        QTest::newRow("real descendente") << "-REAL";
        QTest::newRow("fecha") << "FECHA";
        QTest::newRow("momento descendente") << "-MOMENTO";
        QTest::newRow("importe y texto descendente") << "IMPORTE,-TEXTO";
        QTest::newRow("fecha descendente y texto") << "-FECHA,TEXTO";
        QTest::newRow("texto, importe, fecha") << "TEXTO,-IMPORTE,FECHA";
    }
    void comoUnaComparacion() {
        QFETCH(QString, orden);
        llenar(3000);
        const QList<DataSet::SortKey> claves = TstOrdenFilas::claves(*datos, orden);
        comprobar(claves);
        // Filtered rows are sorted alike.
        datos->setRowPredicate(
            [this](int fila) { return datos->storedValue(fila, 0).toInt() % 3; });
        comprobar(claves);
    }

    // A sorted dataset whose rows change sorts by the new values.
    void ordenSigueALosCambios() {
        llenar(300);
        const QList<DataSet::SortKey> claves = TstOrdenFilas::claves(*datos, "TEXTO,-IMPORTE");
        comprobar(claves);
        datos->setCurrentRow(datos->rowCount() - 1);
        datos->edit();
        datos->setValue("TEXTO", "a primera");
        datos->post();
        comprobar(claves);
        agregar({"aa nueva", "-1.00"});
        comprobar(claves);
        datos->cancelUpdates();
        comprobar(claves);
    }
};

TEST_CLASS(TstOrdenFilas)

#include "tst_ordenfilas.moc"
