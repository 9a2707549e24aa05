#include "platform/grid/compoundfile.h"

#include "platform/grid/exportsink.h"

namespace platform {

void finishCompoundFile(Sink& sink, QIODevice& out, qint64 streamSize,
                        const QList<QPair<qint64, quint32>>& patches) {
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFat = 0xFFFFFFFD, kDifat = 0xFFFFFFFC;
    const qint64 padded = std::max<qint64>(streamSize, 4096); // no mini stream
    const qint64 streamSectors = (padded + 511) / 512;
    sink.put(QByteArray(int(streamSectors * 512 - streamSize), '\0'));
    qint64 fatSectors = 1, difatSectors = 0;
    for (;;) {
        const qint64 total = streamSectors + 1 + fatSectors + difatSectors;
        const qint64 needFat = (total + 127) / 128;
        const qint64 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirSector = quint32(streamSectors);
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + quint32(fatSectors);

    // Directory: root entry, the stream, two unused entries.
    Bytes dir;
    auto entry = [&](const QString& name, int type, quint32 child, quint32 start, quint32 size) {
        Bytes e;
        for (QChar c : name)
            e.u16(c.unicode());
        e.u16(0);
        e.zeros(64 - e.data.size());
        e.u16(name.isEmpty() ? 0 : int(name.size() + 1) * 2);
        e.u8(type);
        e.u8(1); // black
        e.u32(kFree);
        e.u32(kFree);
        e.u32(child);
        e.zeros(16 + 4 + 8 + 8); // class id, state bits, times
        e.u32(start);
        e.u32(size);
        e.u32(0);
        dir.raw(e.data);
    };
    entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    entry(QStringLiteral("Workbook"), 2, kFree, 0, quint32(padded));
    entry(QString(), 0, kFree, kFree, 0);
    entry(QString(), 0, kFree, kFree, 0);
    sink.put(dir.data);

    // Allocation table.
    const qint64 entries = fatSectors * 128;
    Bytes fat;
    fat.data.reserve(int(entries * 4));
    for (qint64 i = 0; i < entries; ++i) {
        quint32 v = kFree;
        if (i < streamSectors)
            v = i + 1 < streamSectors ? quint32(i + 1) : kEnd;
        else if (i == dirSector)
            v = kEnd;
        else if (i >= firstFat && i < firstDifat)
            v = kFat;
        else if (i >= firstDifat && i < firstDifat + difatSectors)
            v = kDifat;
        fat.u32(v);
        if (fat.data.size() >= (1 << 20)) {
            sink.put(fat.data);
            fat.data.clear();
        }
    }
    sink.put(fat.data);

    // Extension of the table's sector list beyond the 109 in the header.
    for (qint64 d = 0; d < difatSectors; ++d) {
        Bytes b;
        for (int k = 0; k < 127; ++k) {
            const qint64 fatIndex = 109 + d * 127 + k;
            b.u32(fatIndex < fatSectors ? firstFat + quint32(fatIndex) : kFree);
        }
        b.u32(d + 1 < difatSectors ? firstDifat + quint32(d + 1) : kEnd);
        sink.put(b.data);
    }
    sink.flush();

    Bytes header;
    header.raw(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header.zeros(16);
    header.u16(0x003E);
    header.u16(0x0003);
    header.u16(0xFFFE);
    header.u16(9);
    header.u16(6);
    header.zeros(6);
    header.u32(0);
    header.u32(quint32(fatSectors));
    header.u32(dirSector);
    header.u32(0);
    header.u32(4096);
    header.u32(kEnd);
    header.u32(0);
    header.u32(difatSectors > 0 ? firstDifat : kEnd);
    header.u32(quint32(difatSectors));
    for (int i = 0; i < 109; ++i)
        header.u32(i < fatSectors ? firstFat + quint32(i) : kFree);
    auto writeAt = [&](qint64 at, const QByteArray& bytes) {
        if (!out.seek(at) || out.write(bytes) != bytes.size())
            throw FileError(QStringLiteral("Cannot write file. %1").arg(out.errorString()));
    };
    writeAt(0, header.data);
    for (const auto& [offset, value] : patches) {
        Bytes b;
        b.u32(value);
        writeAt(kCompoundHeaderSize + offset, b.data);
    }
}

} // namespace platform
