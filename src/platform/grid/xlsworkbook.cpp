#include "platform/grid/xlsworkbook.h"

#include "platform/grid/compoundfile.h"
#include "platform/grid/exportsink.h"

namespace platform {

// The workbook stream, written into the compound file as it is built.
class Workbook {
public:
    explicit Workbook(Sink& sink)
        : sink_(sink) {}

    void record(int type, const Bytes& body) { record(type, body.data); }
    void record(int type, const QByteArray& body) {
        char head[4] = {char(type & 0xFF), char(type >> 8), char(body.size() & 0xFF),
                        char(body.size() >> 8)};
        sink_.put(head, 4);
        sink_.put(body);
    }
    // Offset in the stream of the next byte.
    qint64 position() const { return sink_.written() - kCompoundHeaderSize; }

private:
    Sink& sink_;
};

namespace {

bool fitsCompressed(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Characters of a BIFF8 string: one byte each when they all fit, else UTF-16LE.
void putChars(Bytes& b, const QString& s, bool compressed) {
    if (compressed) {
        for (QChar c : s)
            b.u8(c.unicode());
    } else {
        for (QChar c : s)
            b.u16(c.unicode());
    }
}

// XLUnicodeString: 16-bit length, flags, characters.
void putString16(Bytes& b, const QString& s) {
    const bool compressed = fitsCompressed(s);
    b.u16(int(s.size()));
    b.u8(compressed ? 0 : 1);
    putChars(b, s, compressed);
}

// ShortXLUnicodeString: 8-bit length, flags, characters.
void putString8(Bytes& b, const QString& s) {
    const bool compressed = fitsCompressed(s);
    b.u8(int(s.size()));
    b.u8(compressed ? 0 : 1);
    putChars(b, s, compressed);
}

void bof(Workbook& wb, int kind) {
    Bytes b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0x00000041);
    b.u32(0x00000006);
    wb.record(0x0809, b);
}

void u16Record(Workbook& wb, int type, int value) {
    Bytes b;
    b.u16(value);
    wb.record(type, b);
}

void font(Workbook& wb, bool bold) {
    Bytes b;
    b.u16(200); // 10 points
    b.u16(0);
    b.u16(0x7FFF);
    b.u16(bold ? 700 : 400);
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    putString8(b, QStringLiteral("Arial"));
    wb.record(0x0031, b);
}

void format(Workbook& wb, int index, const QString& code) {
    Bytes b;
    b.u16(index);
    putString16(b, code);
    wb.record(0x041E, b);
}

void xf(Workbook& wb, int fontIndex, int formatIndex, bool style, int usedAttributes) {
    Bytes b;
    b.u16(fontIndex);
    b.u16(formatIndex);
    b.u16(style ? 0xFFF5 : 0x0001); // style XF / cell XF locked, parent style 0
    b.u8(0x20);                     // bottom aligned
    b.u8(0);
    b.u8(0);
    b.u8(usedAttributes);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);
    wb.record(0x00E0, b);
}

// Cell formats after the 16 standard ones.
enum { kXfDefault = 15, kXfTitle = 16, kXfDate = 17, kXfDateTime = 18 };

constexpr int kMaxRowsPerSheet = 65536;
constexpr int kMaxColumns = 256;
constexpr int kMaxLabel = 255;
constexpr int kMaxCellText = 32767;

void writeGlobals(Workbook& wb, int sheets, const SharedStrings& sst,
                  QList<qint64>& sheetOffsetAt) {
    bof(wb, 0x0005);
    u16Record(wb, 0x00E1, 0x04B0); // INTERFACEHDR
    u16Record(wb, 0x00C1, 0);      // MMS
    wb.record(0x00E2, QByteArray());
    {
        Bytes b; // WRITEACCESS: user name padded with blanks
        putString16(b, QStringLiteral("Orvilex"));
        b.data.append(QByteArray(112 - b.data.size(), ' '));
        wb.record(0x005C, b);
    }
    u16Record(wb, 0x0042, 0x04B0); // CODEPAGE: UTF-16
    u16Record(wb, 0x0161, 0);      // DSF
    {
        Bytes b; // TABID
        for (int i = 0; i < sheets; ++i)
            b.u16(i + 1);
        wb.record(0x013D, b);
    }
    u16Record(wb, 0x0019, 0); // WINDOWPROTECT
    u16Record(wb, 0x0012, 0); // PROTECT
    u16Record(wb, 0x0013, 0); // PASSWORD
    {
        Bytes b; // WINDOW1
        b.u16(0x0168);
        b.u16(0x001E);
        b.u16(0x3A5C);
        b.u16(0x2328);
        b.u16(0x0038);
        b.u16(0);
        b.u16(0);
        b.u16(1);
        b.u16(0x0258);
        wb.record(0x003D, b);
    }
    u16Record(wb, 0x0040, 0); // BACKUP
    u16Record(wb, 0x008D, 0); // HIDEOBJ
    u16Record(wb, 0x0022, 0); // DATEMODE 1900
    u16Record(wb, 0x000E, 1); // PRECISION
    u16Record(wb, 0x01B7, 0); // REFRESHALL
    u16Record(wb, 0x00DA, 0); // BOOKBOOL
    // Font 4 is never referenced in the format: five records give 0-3 and 5.
    for (int i = 0; i < 4; ++i)
        font(wb, false);
    font(wb, true); // index 5: titles
    format(wb, 164, QStringLiteral("dd/mm/yyyy"));
    format(wb, 165, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    xf(wb, 0, 0, true, 0x00);
    for (int i = 1; i < 15; ++i)
        xf(wb, i < 3 ? 1 : i < 5 ? 2 : 0, 0, true, 0xF4);
    xf(wb, 0, 0, false, 0x00);   // 15: default cell
    xf(wb, 5, 0, false, 0x08);   // 16: titles (bold font)
    xf(wb, 0, 164, false, 0x04); // 17: dates
    xf(wb, 0, 165, false, 0x04); // 18: dates with time
    {
        Bytes b; // STYLE "Normal"
        b.u16(0x8000);
        b.u8(0);
        b.u8(0xFF);
        wb.record(0x0293, b);
    }
    u16Record(wb, 0x0160, 0); // USESELFS
    for (int i = 0; i < sheets; ++i) {
        Bytes b; // BOUNDSHEET; its offset is filled in when the sheet starts
        sheetOffsetAt << wb.position() + 4;
        b.u32(0);
        b.u8(0);
        b.u8(0);
        putString8(b, QStringLiteral("Hoja%1").arg(i + 1));
        wb.record(0x0085, b);
    }
    {
        Bytes b; // COUNTRY
        b.u16(1);
        b.u16(1);
        wb.record(0x008C, b);
    }
    if (!sst.isEmpty())
        sst.write(wb);
    wb.record(0x000A, QByteArray()); // EOF
}

FileError doesNotFit(const QString& what) {
    return FileError(what + QStringLiteral(" Guarde la selección como texto o CSV."));
}

// `shared` counts the shared strings of cells written so far.
void writeSheet(Workbook& wb, const ExportSource& source, const XlsPlan& plan, int firstRow,
                int rows, bool first, quint32& shared) {
    bof(wb, 0x0010);
    const int columns = source.columnCount();
    u16Record(wb, 0x000D, 1);   // CALCMODE
    u16Record(wb, 0x000C, 100); // CALCCOUNT
    u16Record(wb, 0x000F, 1);   // REFMODE
    u16Record(wb, 0x0011, 0);   // ITERATION
    {
        Bytes b; // DELTA
        b.f64(0.001);
        wb.record(0x0010, b);
    }
    u16Record(wb, 0x005F, 1); // SAVERECALC
    u16Record(wb, 0x002A, 0); // PRINTHEADERS
    u16Record(wb, 0x002B, 0); // PRINTGRIDLINES
    u16Record(wb, 0x0082, 1); // GRIDSET
    {
        Bytes b; // GUTS
        b.zeros(8);
        wb.record(0x0080, b);
    }
    {
        Bytes b; // DEFAULTROWHEIGHT
        b.u16(0);
        b.u16(0x00FF);
        wb.record(0x0225, b);
    }
    u16Record(wb, 0x0081, 0x04C1); // WSBOOL
    for (int c = 0; c < columns; ++c) {
        const int pixels = source.width(c);
        if (pixels <= 0)
            continue;
        Bytes b; // COLINFO: width in 1/256 of a character
        b.u16(c);
        b.u16(c);
        b.u16(int(std::clamp<qint64>(qint64(pixels) * 256 / 7, 256, 255 * 256)));
        b.u16(kXfDefault);
        b.u16(0);
        b.u16(0);
        wb.record(0x007D, b);
    }
    {
        Bytes b; // DIMENSIONS
        b.u32(0);
        b.u32(quint32(rows + 1));
        b.u16(0);
        b.u16(columns);
        b.u16(0);
        wb.record(0x0200, b);
    }
    Bytes cell;
    auto label = [&](int row, int col, int xfIndex, const QString& text) {
        cell.data.clear();
        cell.u16(row);
        cell.u16(col);
        cell.u16(xfIndex);
        putString16(cell, text);
        wb.record(0x0204, cell);
    };
    auto sharedLabel = [&](int row, int col, int xfIndex, quint32 index) {
        cell.data.clear(); // LABELSST
        cell.u16(row);
        cell.u16(col);
        cell.u16(xfIndex);
        cell.u32(index);
        wb.record(0x00FD, cell);
    };
    for (int c = 0; c < columns; ++c) {
        if (plan.titleString[c] >= 0)
            sharedLabel(0, c, kXfTitle, quint32(plan.titleString[c]));
        else
            label(0, c, kXfTitle, source.title(c));
    }
    for (int r = 0; r < rows; ++r) {
        const int sourceRow = firstRow + r;
        for (int c = 0; c < columns; ++c) {
            const ExportSource::Value v = source.value(sourceRow, c);
            switch (v.type) {
            case ExportSource::Type::Empty:
                break;
            case ExportSource::Type::Number:
            case ExportSource::Type::Date:
            case ExportSource::Type::DateTime:
                cell.data.clear();
                cell.u16(r + 1);
                cell.u16(c);
                cell.u16(v.type == ExportSource::Type::Number ? kXfDefault
                         : v.type == ExportSource::Type::Date ? kXfDate
                                                              : kXfDateTime);
                cell.f64(v.number);
                wb.record(0x0203, cell);
                break;
            case ExportSource::Type::Text:
                if (v.text.size() > kMaxLabel && !plan.longColumn[c])
                    throw FileError(QStringLiteral("La columna \"%1\" tiene textos más largos "
                                                   "que los %2 caracteres que declara.")
                                        .arg(source.title(c))
                                        .arg(source.maxTextLength(c)));
                if (v.text.size() > kMaxLabel) {
                    sharedLabel(r + 1, c, kXfDefault, shared++);
                } else if (!v.text.isEmpty()) {
                    label(r + 1, c, kXfDefault, v.text);
                }
                break;
            }
        }
    }
    {
        Bytes b; // WINDOW2
        b.u16(first ? 0x06B6 : 0x00B6);
        b.u16(0);
        b.u16(0);
        b.u16(0x40);
        b.u16(0);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        wb.record(0x023E, b);
    }
    wb.record(0x000A, QByteArray()); // EOF
}

} // namespace

void SharedStrings::write(Workbook& wb) const {
    QByteArray current;
    Bytes head;
    head.u32(quint32(strings_.size()));
    head.u32(quint32(strings_.size()));
    current = head.data;
    int type = 0x00FC;
    constexpr int kMax = 8224;
    for (const QString& s : strings_) {
        if (current.size() + 3 + 2 > kMax) {
            wb.record(type, current);
            current.clear();
            type = 0x003C;
        }
        Bytes h;
        h.u16(int(s.size()));
        h.u8(1);
        current += h.data;
        qsizetype at = 0;
        while (at < s.size()) {
            const qsizetype room = (kMax - current.size()) / 2;
            if (room <= 0) {
                wb.record(type, current);
                type = 0x003C;
                current = QByteArray(1, '\x01');
                continue;
            }
            const qsizetype n = std::min(room, s.size() - at);
            Bytes chars;
            putChars(chars, s.mid(at, n), false);
            current += chars.data;
            at += n;
        }
    }
    wb.record(type, current);
}

XlsPlan planXls(const ExportSource& source) {
    const int columns = source.columnCount();
    if (columns > kMaxColumns)
        throw doesNotFit(QStringLiteral("Un libro de Excel admite hasta %1 columnas y la "
                                        "selección tiene %2.")
                             .arg(kMaxColumns)
                             .arg(columns));
    XlsPlan plan;
    const auto tooLong = [](const QString& where, qsizetype size) {
        return doesNotFit(QStringLiteral("%1 tiene %2 caracteres y una celda de Excel admite "
                                         "hasta %3.")
                              .arg(where)
                              .arg(size)
                              .arg(kMaxCellText));
    };
    QList<int> longColumns;
    for (int c = 0; c < columns; ++c) {
        const QString title = source.title(c);
        if (title.size() > kMaxCellText)
            throw tooLong(QStringLiteral("El título de la columna %1").arg(c + 1), title.size());
        plan.titleString << (title.size() > kMaxLabel ? qint64(plan.titleStrings++) : -1);
        if (title.size() > kMaxLabel)
            plan.sst.add(title);
        plan.longColumn << (source.maxTextLength(c) < 0 || source.maxTextLength(c) > kMaxLabel);
        if (plan.longColumn.last())
            longColumns << c;
    }
    // One pass over the columns that may hold long texts.
    for (int r = 0; r < source.rowCount() && !longColumns.isEmpty(); ++r)
        for (int c : longColumns) {
            const ExportSource::Value v = source.value(r, c);
            if (v.type != ExportSource::Type::Text || v.text.size() <= kMaxLabel)
                continue;
            if (v.text.size() > kMaxCellText)
                throw tooLong(QStringLiteral("El texto de la fila %1 en la columna \"%2\"")
                                  .arg(r + 1)
                                  .arg(source.title(c)),
                              v.text.size());
            plan.sst.add(v.text);
        }
    return plan;
}

void writeWorkbook(const ExportSource& source, const XlsPlan& plan, QIODevice& out) {
    const int rows = source.rowCount();
    const int perSheet = kMaxRowsPerSheet - 1; // the title row takes one
    const int sheets = std::max(1, (rows + perSheet - 1) / perSheet);
    Sink sink(out);
    sink.put(QByteArray(kCompoundHeaderSize, '\0')); // header, written last
    Workbook wb(sink);
    QList<qint64> offsetAt;
    writeGlobals(wb, sheets, plan.sst, offsetAt);
    QList<QPair<qint64, quint32>> patches;
    quint32 shared = plan.titleStrings;
    for (int s = 0; s < sheets; ++s) {
        patches.append({offsetAt[s], quint32(wb.position())});
        const int first = s * perSheet;
        writeSheet(wb, source, plan, first, std::max(0, std::min(perSheet, rows - first)), s == 0,
                   shared);
    }
    const qint64 streamSize = wb.position();
    finishCompoundFile(sink, out, streamSize, patches);
}

} // namespace platform
