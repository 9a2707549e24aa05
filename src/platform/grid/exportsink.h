#pragma once

#include "platform/grid/gridexport.h"

#include <QByteArray>
#include <QIODevice>
#include <cstring>

// Pieces the export writers share: buffered output and little-endian bytes
// for the binary formats.

namespace platform {

// Buffered output: the writers append small pieces, the device gets large ones.
class Sink {
public:
    explicit Sink(QIODevice& device)
        : device_(device) {
        buffer_.reserve(kChunk + 4096);
    }
    // The writers flush at their end; a failed write leaves the rest unsent.
    void put(const QByteArray& bytes) { put(bytes.constData(), bytes.size()); }
    void put(const char* data, qsizetype size) {
        buffer_.append(data, size);
        written_ += size;
        if (buffer_.size() >= kChunk)
            flush();
    }
    void put(char c) {
        buffer_.append(c);
        ++written_;
        if (buffer_.size() >= kChunk)
            flush();
    }
    void flush() {
        if (buffer_.isEmpty())
            return;
        if (device_.write(buffer_) != buffer_.size()) {
            buffer_.clear();
            throw FileError(QStringLiteral("Cannot write file. %1").arg(device_.errorString()));
        }
        buffer_.clear();
    }
    qint64 written() const { return written_; }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    QIODevice& device_;
    QByteArray buffer_;
    qint64 written_ = 0;
};

// Little-endian record builder.
class Bytes {
public:
    QByteArray data;
    void u8(int v) { data.append(char(v & 0xFF)); }
    void u16(int v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v) {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    void f64(double v) {
        char raw[8];
        std::memcpy(raw, &v, 8);
        data.append(raw, 8); // little-endian hosts (x86, ARM)
    }
    void raw(const QByteArray& bytes) { data.append(bytes); }
    void zeros(int n) { data.append(QByteArray(n, '\0')); }
};

} // namespace platform
