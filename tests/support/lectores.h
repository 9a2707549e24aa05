#pragma once

// Real readers of the files the program writes.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace lectores {

// The text of a PDF file as pdftotext reads it ("-layout" keeps the columns
// side by side).
inline QString textoPdf(const QString& archivo, const QStringList& opciones = {}) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), QStringList(opciones) << archivo << "-");
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace lectores
