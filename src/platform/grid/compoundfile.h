#pragma once

#include <QList>
#include <QPair>

class QIODevice;

namespace platform {

class Sink;

// The room left at the start of the file for the compound file's header,
// which is written last: the stream starts after it.
constexpr qint64 kCompoundHeaderSize = 512;

// The compound file around one stream "Workbook" that starts at sector 0.
// Sectors of 512 bytes; the stream is contiguous, then the directory, the
// allocation table and, for large files, its extension (DIFAT) sectors.
// `streamSize` bytes of the stream are already in `sink`, after the header's
// room; `patches` are 32-bit values to write at offsets of the stream once
// it is whole (the device must be seekable).
void finishCompoundFile(Sink& sink, QIODevice& out, qint64 streamSize,
                        const QList<QPair<qint64, quint32>>& patches);

} // namespace platform
