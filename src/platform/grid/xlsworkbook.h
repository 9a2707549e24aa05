#pragma once

#include "platform/grid/gridexport.h"

#include <QList>
#include <QStringList>

// The Excel 97-2003 workbook of the grid exports: BIFF8 records in the
// "Workbook" stream of a compound file.

namespace platform {

class Workbook;

// Shared strings, only for texts longer than a text cell holds.
class SharedStrings {
public:
    void add(const QString& s) { strings_ << s; }
    bool isEmpty() const { return strings_.isEmpty(); }
    // SST with CONTINUE records; strings are stored as UTF-16 so that a
    // string split between records restarts with the same flag byte.
    void write(Workbook& wb) const;

private:
    QStringList strings_;
};

// What a workbook needs before its first byte: the shared strings, which
// come before the sheets and hold the texts longer than a text cell takes.
// Long titles come first, once for every sheet; then long cell texts in
// row order, the order the sheets are written in.
struct XlsPlan {
    SharedStrings sst;
    QList<qint64> titleString; // index of each title among the shared strings; -1: none
    quint32 titleStrings = 0;
    QList<bool> longColumn; // may hold texts longer than a text cell takes
};

// Refuses, before anything is written, a table a workbook cannot hold
// (FileError), and gathers what the workbook needs first.
XlsPlan planXls(const ExportSource& source);
// Writes the workbook planned for the source (see writeXls).
void writeWorkbook(const ExportSource& source, const XlsPlan& plan, QIODevice& out);

} // namespace platform
