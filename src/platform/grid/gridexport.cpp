#include "platform/grid/gridexport.h"

#include "platform/ansi.h"
#include "platform/data/dataset.h"
#include "platform/grid/exportsink.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/xlsworkbook.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <optional>

namespace platform {

namespace {

constexpr qint64 kExcelEpochJulian = 2415019; // 30/12/1899

// Dates as spreadsheet serials: days since 30/12/1899, the time of day as
// the fraction. A date that is not valid has no serial: its text is written.
void putDate(ExportSource::Value& v, ExportSource::Type type, const QDate& date,
             const QTime& time = QTime()) {
    if (!date.isValid()) {
        v.type = v.text.isEmpty() ? ExportSource::Type::Empty : ExportSource::Type::Text;
        return;
    }
    v.type = type;
    v.number = double(date.toJulianDay() - kExcelEpochJulian) +
               (time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0);
}

// A cell's value as a spreadsheet takes it: numbers as numbers, dates and
// timestamps as serials, anything else as its text.
void putValue(ExportSource::Value& v, const QVariant& data) {
    switch (data.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        v.type = ExportSource::Type::Number;
        v.number = data.toDouble();
        break;
    case QMetaType::QDate:
        putDate(v, ExportSource::Type::Date, data.toDate());
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = data.toDateTime();
        putDate(v, ExportSource::Type::DateTime, dt.date(), dt.time());
        break;
    }
    default:
        v.type = ExportSource::Type::Text;
        break;
    }
}

QString oneLine(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

// ---------------------------------------------------------------- sources

DataSetExportSource::DataSetExportSource(const DataSet& dataSet, QList<int> rows,
                                         QList<QPair<int, QString>> columns)
    : dataSet_(dataSet)
    , rows_(std::move(rows))
    , columns_(std::move(columns)) {}

DataSetExportSource::DataSetExportSource(const GridModel& model, const GridSelection& selection)
    : dataSet_(*model.dataSet())
    , rows_(selection.rows)
    , columns_(selection.columns)
    , model_(&model)
    , widths_(selection.widths) {}

QString DataSetExportSource::text(int row, int column) const {
    const int r = rows_[row];
    const int f = columns_[column].first;
    return model_ ? model_->displayText(r, f) : dataSet_.textAt(r, f);
}

ExportSource::Value DataSetExportSource::value(int row, int column) const {
    const int r = rows_[row];
    const int f = columns_[column].first;
    Value v;
    if (dataSet_.isNullAt(r, f))
        return v;
    v.text = dataSet_.textAt(r, f);
    if (dataSet_.field(f).isNumber()) {
        // Exact decimals as the nearest double, not through their text.
        v.type = Type::Number;
        v.number = dataSet_.storedNumber(dataSet_.storedRow(r), f);
    } else {
        putValue(v, dataSet_.valueAt(r, f));
    }
    return v;
}

int DataSetExportSource::maxTextLength(int column) const {
    const FieldDef& def = dataSet_.field(columns_[column].first);
    if (def.kind == FieldKind::Memo || (def.isText() && def.size <= 0))
        return -1;
    if (def.isText())
        return def.size;
    return def.kind == FieldKind::Blob ? 6 : 0; // "(BLOB)", numbers and dates
}

ModelExportSource::ModelExportSource(const QAbstractItemModel& model, QList<int> rows,
                                     QList<int> columns)
    : model_(model)
    , rows_(std::move(rows))
    , columns_(std::move(columns)) {}

QString ModelExportSource::title(int column) const {
    return model_.headerData(columns_[column], Qt::Horizontal, Qt::DisplayRole).toString();
}

QString ModelExportSource::text(int row, int column) const {
    return model_.index(rows_[row], columns_[column]).data(Qt::DisplayRole).toString();
}

ExportSource::Value ModelExportSource::value(int row, int column) const {
    const QVariant data = model_.index(rows_[row], columns_[column]).data(Qt::EditRole);
    Value v;
    if (!data.isValid() || data.isNull())
        return v;
    v.text = text(row, column);
    putValue(v, data);
    if (v.type == Type::Number)
        v.text = data.toString();
    return v;
}

// ---------------------------------------------------------------- inert cells

namespace {

// A text cell a spreadsheet would take for a formula when it opens the file
// (its first character "=", "+", "-" or "@", or a tab or a line break before
// one of them) is written behind an apostrophe: the cell then holds plain
// text that still reads as the value, and nothing is calculated. Numbers
// and dates are written as they are.
QString inert(const ExportSource::Value& value, const QString& text) {
    if (value.type != ExportSource::Type::Text || text.isEmpty())
        return text;
    static const QString peligrosos = QStringLiteral("=+-@\t\r\n");
    return peligrosos.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

QString cellText(const ExportSource& source, int row, int column) {
    return inert(source.value(row, column), source.text(row, column));
}

} // namespace

// ---------------------------------------------------------------- text and CSV

void writeText(const ExportSource& source, QIODevice& out) {
    Sink sink(out);
    const int columns = source.columnCount();
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            sink.put('\t');
        sink.put(toAnsi(oneLine(source.title(c))));
    }
    sink.put("\r\n", 2);
    for (int r = 0; r < source.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                sink.put('\t');
            sink.put(toAnsi(oneLine(cellText(source, r, c))));
        }
        sink.put("\r\n", 2);
    }
    sink.flush();
}

void writeClipboardText(const ExportSource& source, QIODevice& out, bool withTitles) {
    Sink sink(out);
    const int columns = source.columnCount();
    auto line = [&](auto cell) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                sink.put('\t');
            sink.put(oneLine(cell(c)).toUtf8());
        }
    };
    if (withTitles) {
        line([&](int c) { return source.title(c); });
        sink.put('\n');
    }
    for (int r = 0; r < source.rowCount(); ++r) {
        if (r > 0)
            sink.put('\n');
        line([&](int c) { return source.text(r, c); });
    }
    sink.flush();
}

namespace {

void putCsvField(Sink& sink, const QString& text) {
    bool quote = false;
    for (QChar c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n')) {
            quote = true;
            break;
        }
    if (!quote) {
        sink.put(toAnsi(text));
        return;
    }
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    sink.put('"');
    sink.put(toAnsi(inner));
    sink.put('"');
}

} // namespace

void writeCsv(const ExportSource& source, QIODevice& out) {
    Sink sink(out);
    const int columns = source.columnCount();
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            sink.put(',');
        putCsvField(sink, source.title(c));
    }
    sink.put("\r\n", 2);
    for (int r = 0; r < source.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                sink.put(',');
            const ExportSource::Value v = source.value(r, c);
            putCsvField(sink, inert(v, v.text));
        }
        sink.put("\r\n", 2);
    }
    sink.flush();
}

// ---------------------------------------------------------------- HTML

namespace {

QByteArray htmlEscaped(const QString& text, HtmlEncoding encoding) {
    QString s;
    s.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            s += QStringLiteral("&amp;");
            break;
        case '<':
            s += QStringLiteral("&lt;");
            break;
        case '>':
            s += QStringLiteral("&gt;");
            break;
        case '"':
            s += QStringLiteral("&quot;");
            break;
        default:
            s += c;
        }
    }
    if (encoding == HtmlEncoding::Utf8)
        return s.toUtf8();
    // Characters Windows-1252 lacks become character references.
    QByteArray bytes = toAnsi(s);
    if (!bytes.contains('?'))
        return bytes;
    QByteArray out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const QByteArray one = toAnsi(QString(c));
        if (one == "?" && c != QLatin1Char('?')) {
            const char32_t code = c.isHighSurrogate() && i + 1 < s.size()
                                      ? QChar::surrogateToUcs4(c, s.at(++i))
                                      : c.unicode();
            out += "&#" + QByteArray::number(quint32(code)) + ';';
        } else {
            out += one;
        }
    }
    return out;
}

} // namespace

void writeHtml(const ExportSource& source, QIODevice& out, HtmlEncoding encoding) {
    Sink sink(out);
    const QByteArray charset = encoding == HtmlEncoding::Utf8 ? "utf-8" : "windows-1252";
    sink.put("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r\n<html>\r\n<head>\r\n"
             "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
             charset + "\">\r\n</head>\r\n<body>\r\n");
    sink.put("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<thead>\r\n<tr>");
    const int columns = source.columnCount();
    for (int c = 0; c < columns; ++c)
        sink.put("<th>" + htmlEscaped(source.title(c), encoding) + "</th>");
    sink.put("</tr>\r\n</thead>\r\n<tbody>\r\n");
    for (int r = 0; r < source.rowCount(); ++r) {
        sink.put("<tr>");
        for (int c = 0; c < columns; ++c) {
            const ExportSource::Value v = source.value(r, c);
            sink.put(v.type == ExportSource::Type::Number ? "<td align=\"right\">" : "<td>");
            sink.put(htmlEscaped(inert(v, source.text(r, c)), encoding));
            sink.put("</td>");
        }
        sink.put("</tr>\r\n");
    }
    sink.put("</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n");
    sink.flush();
}

// ---------------------------------------------------------------- RTF

namespace {

QByteArray rtfEscaped(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            const QByteArray ansi = toAnsi(QString(c));
            if (ansi != "?") {
                out += "\\'" + QByteArray::number(quint8(ansi[0]), 16).rightJustified(2, '0');
            } else {
                // Outside the code page: the Unicode form, '?' for older readers.
                out += "\\u" + QByteArray::number(qint16(u)) + "?";
            }
        }
    }
    return out;
}

} // namespace

void writeRtf(const ExportSource& source, QIODevice& out) {
    Sink sink(out);
    sink.put("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
             "\\uc1\\f0\\fs18\r\n");
    const int columns = source.columnCount();
    QByteArray rowHead = "\\trowd\\trgaph70\\trleft0";
    qint64 right = 0;
    for (int c = 0; c < columns; ++c) {
        const qint64 pixels = source.width(c) > 0 ? source.width(c) : 120;
        right += pixels * 15; // twips at 96 dots per inch
        rowHead += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                   "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
                   QByteArray::number(right);
    }
    rowHead += "\r\n";
    sink.put(rowHead);
    for (int c = 0; c < columns; ++c)
        sink.put("\\pard\\intbl\\qc{\\b " + rtfEscaped(source.title(c)) + "}\\cell\r\n");
    sink.put("\\row\r\n");
    for (int r = 0; r < source.rowCount(); ++r) {
        sink.put(rowHead);
        for (int c = 0; c < columns; ++c) {
            const ExportSource::Value v = source.value(r, c);
            const bool number = v.type == ExportSource::Type::Number;
            sink.put(number ? "\\pard\\intbl\\qr " : "\\pard\\intbl\\ql ");
            sink.put(rtfEscaped(inert(v, source.text(r, c))));
            sink.put("\\cell\r\n");
        }
        sink.put("\\row\r\n");
    }
    sink.put("\\pard\\par\r\n}\r\n");
    sink.flush();
}

void writeXls(const ExportSource& source, QIODevice& out) {
    writeWorkbook(source, planXls(source), out);
}

// ---------------------------------------------------------------- files

void exportToFile(ExportKind kind, const ExportSource& source, const QString& path) {
    // A table a workbook cannot hold is refused before the file is touched.
    std::optional<XlsPlan> plan;
    if (kind == ExportKind::Xls)
        plan = planXls(source);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw FileError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    switch (kind) {
    case ExportKind::Text:
        writeText(source, file);
        break;
    case ExportKind::Csv:
        writeCsv(source, file);
        break;
    case ExportKind::Html:
        writeHtml(source, file);
        break;
    case ExportKind::Rtf:
        writeRtf(source, file);
        break;
    case ExportKind::Xls:
        writeWorkbook(source, *plan, file);
        break;
    }
    if (!file.flush())
        throw FileError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}

} // namespace platform
