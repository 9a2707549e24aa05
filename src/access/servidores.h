#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A server list holds a few lines: only the first ones are offered, and of
// the file only its first bytes are read, so that a large file put there by
// mistake never keeps the login dialog from appearing.
constexpr int kMaximoServidores = 100;
constexpr qint64 kMaximoBytesServidores = 64 * 1024;

// SERVIDORES.cfg: one server location per line. A line ends at a CR (which
// takes the byte after it along) or an LF; a last line without an end is
// not taken. Lines are kept whole, whatever their length; the first
// kMaximoServidores are taken.
QStringList leerServidores(const QByteArray& contenido);
// The list from the first kMaximoBytesServidores of the file in the
// application folder; empty when it is missing.
QStringList leerArchivoServidores(const QString& carpeta);
