#pragma once

#include "platform/data/field.h"
#include "platform/data/rowsort.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class FieldCodec;

// Rows held column by column: numbers in 64-bit slots, texts and blobs as
// UTF-8 or raw bytes in one arena per column. Compact enough to hold a few
// hundred thousand rows of a free query. How a field's values go in and out
// of its slots is its kind's FieldCodec.
struct ColumnStore {
    struct Column {
        FieldKind kind;
        int scale = 0;
        const FieldCodec* codec;
        std::vector<qint64> num;
        std::vector<double> real;
        std::vector<std::pair<quint32, quint32>> span; // offset, length in arena
        QByteArray arena;
        std::vector<bool> null;

        // Texts and blobs, in the arena.
        bool holdsBytes() const;
        QByteArrayView bytes(int row) const {
            return QByteArrayView(arena.constData() + span[row].first, span[row].second);
        }
        // Text as UTF-8 straight into the arena, without a temporary.
        void putText(int row, QStringView text, bool trimRight);
        // Bytes already in the column's encoding (UTF-8 text, raw blob).
        void putBytes(int row, QByteArrayView bytes);
    };

    explicit ColumnStore(const QList<FieldDef>& fields);

    int addRow();
    // A value of a field; `trimRight`: a CHAR column's value, padded with
    // blanks by the server.
    void set(int row, int col, const QVariant& v, bool trimRight = false);
    // Raw values fetched by the client library, already in the slot's form.
    void setBytes(int row, int col, QByteArrayView bytes);
    void setNumber(int row, int col, qint64 value);
    void setReal(int row, int col, double value);

    bool isNull(int row, int col) const { return columns[col].null[row]; }
    // The value as the data set gives it; null values as an invalid QVariant.
    QVariant get(int row, int col) const;
    // The text a cell shows; empty for a null.
    QString text(int row, int col) const;
    // Numbers, dates and times as a number (0 for a null or a text).
    double number(int row, int col) const;

    // Takes the rows of another store of the same fields after its own.
    void append(ColumnStore& other);
    // Gives back the room kept for growth once a whole result is in.
    void shrink();

    std::vector<Column> columns;
    int rows = 0;
    // Per field, the ranks a sort made of its values (see RowView): kept
    // for the next sort until the rows change.
    std::unordered_map<int, rowsort::Key> ranks;
};

} // namespace platform
