// The grid export writers fed with odd tables: any number of columns,
// titles and texts of any UTF-16 units and length, numbers and dates that
// are not finite or far out of range, widths of any size.
#include "platform/grid/gridexport.h"
#include "qtfuzz.h"

#include <QBuffer>
#include <QDateTime>
#include <QStandardItemModel>
#include <cmath>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>
#include <numeric>

using namespace platform;

namespace {

// Long texts (past the 255 and 32,767 characters of a workbook's cells)
// come from repeating a short one; `budget` bounds the table's characters.
QString oddText(FuzzedDataProvider& in, qsizetype& budget) {
    QString text;
    const int units = in.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < units; ++i)
        text += QChar(in.ConsumeIntegral<char16_t>());
    if (in.ConsumeBool() && !text.isEmpty())
        text = text.repeated(qMin<qsizetype>(in.ConsumeIntegralInRange(1, 3000),
                                             qMax<qsizetype>(1, budget / text.size())));
    budget -= text.size();
    return text;
}

double oddNumber(FuzzedDataProvider& in) {
    constexpr double kOdd[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::denorm_min(),
                               -0.0,
                               -693594.0, // 01/01/0001 as a serial
                               2958466.0, // after 31/12/9999
                               1e300};
    if (in.ConsumeBool())
        return in.PickValueInArray(kOdd);
    return in.ConsumeFloatingPoint<double>();
}

// A table read from the fuzzer's bytes. The longest text of a column is
// told honestly or not at all, as the sources of the program do.
class OddSource : public ExportSource {
public:
    explicit OddSource(FuzzedDataProvider& in) {
        qsizetype budget = 40000;
        columns_ = in.ConsumeIntegralInRange(0, 300);
        rows_ = in.ConsumeIntegralInRange(0, 12);
        for (int c = 0; c < columns_; ++c) {
            titles_ << oddText(in, budget);
            widths_ << in.ConsumeIntegral<int>();
            tellsLength_ << in.ConsumeBool();
            longest_ << 0;
        }
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < columns_; ++c) {
                Value v;
                v.type = Type(in.ConsumeIntegralInRange(0, int(Type::DateTime)));
                v.text = v.type == Type::Empty ? QString() : oddText(in, budget);
                v.number = oddNumber(in);
                cells_ << v;
                shown_ << (in.ConsumeBool() ? v.text : oddText(in, budget));
                longest_[c] = qMax(longest_[c], int(qMax(v.text.size(), shown_.last().size())));
            }
    }
    int rowCount() const override { return rows_; }
    int columnCount() const override { return columns_; }
    QString title(int column) const override { return titles_[column]; }
    QString text(int row, int column) const override { return shown_[row * columns_ + column]; }
    Value value(int row, int column) const override { return cells_[row * columns_ + column]; }
    int width(int column) const override { return widths_[column]; }
    int maxTextLength(int column) const override {
        return tellsLength_[column] ? longest_[column] : -1;
    }

    // What a workbook cannot hold.
    bool tooBigForXls() const {
        if (columns_ > 256)
            return true;
        for (const QString& title : titles_)
            if (title.size() > 32767)
                return true;
        for (const Value& v : cells_)
            if (v.type == Type::Text && v.text.size() > 32767)
                return true;
        return false;
    }

private:
    int columns_ = 0, rows_ = 0;
    QStringList titles_, shown_;
    QList<int> widths_, longest_;
    QList<bool> tellsLength_;
    QList<Value> cells_;
};

// A value of any kind an item model may hand the export.
QVariant oddVariant(FuzzedDataProvider& in, qsizetype& budget) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return QVariant();
    case 1:
        return oddText(in, budget);
    case 2:
        return oddNumber(in);
    case 3:
        return in.ConsumeIntegral<qlonglong>();
    case 4:
        return in.ConsumeIntegral<qulonglong>();
    case 5:
        return QDate::fromJulianDay(in.ConsumeIntegral<qint64>());
    case 6:
        return QDateTime(QDate::fromJulianDay(in.ConsumeIntegral<qint32>()),
                         QTime::fromMSecsSinceStartOfDay(in.ConsumeIntegral<int>()));
    default:
        return QVariant::fromValue(in.ConsumeBool() ? QDate() : QDate(9999, 12, 31));
    }
}

// The same writers over an item model (the tables the program shows that
// are not data sets).
void writeModel(FuzzedDataProvider& in) {
    qsizetype budget = 20000;
    const int rows = in.ConsumeIntegralInRange(0, 6);
    const int columns = in.ConsumeIntegralInRange(1, 6);
    QStandardItemModel model(rows, columns);
    for (int c = 0; c < columns; ++c)
        model.setHeaderData(c, Qt::Horizontal, oddVariant(in, budget));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            model.setData(model.index(r, c), oddVariant(in, budget));
    QList<int> all(columns);
    std::iota(all.begin(), all.end(), 0);
    QList<int> allRows(rows);
    std::iota(allRows.begin(), allRows.end(), 0);
    const ModelExportSource source(model, allRows, all);
    for (auto writer : {writeText, writeCsv, writeRtf, writeXls}) {
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        writer(source, out);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        writeModel(in);
        return 0;
    }
    const OddSource source(in);
    const auto write = [](auto writer) {
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        writer(out);
    };
    write([&](QIODevice& out) { writeText(source, out); });
    write([&](QIODevice& out) { writeCsv(source, out); });
    write([&](QIODevice& out) { writeHtml(source, out, HtmlEncoding::Ansi); });
    write([&](QIODevice& out) { writeHtml(source, out, HtmlEncoding::Utf8); });
    write([&](QIODevice& out) { writeRtf(source, out); });
    write([&](QIODevice& out) { writeClipboardText(source, out, true); });
    QBuffer xls;
    xls.open(QIODevice::ReadWrite);
    bool refused = false;
    try {
        writeXls(source, xls);
    } catch (const FileError&) {
        refused = true;
    }
    // A workbook is refused exactly when the table does not fit, and then
    // nothing is written.
    FUZZ_CHECK(refused == source.tooBigForXls());
    FUZZ_CHECK(refused ? xls.size() == 0 : xls.size() >= 4096);
    return 0;
}
