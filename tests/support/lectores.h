#pragma once

// Real readers of the files the program writes.
#include <QProcess>
#include <QRegularExpression>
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

inline QString sinBlancos(QString texto) {
    return texto.remove(QRegularExpression(QStringLiteral("\\s")));
}

// What a plain-text report shows between two cells across, page after page
// and line after line, without blanks: a value is whole when its
// characters are there in a row, however its cell wrapped it.
inline QString columnaDeTexto(const QString& texto, int desde, int ancho) {
    QString columna;
    for (const QString& linea : texto.split(QRegularExpression(QStringLiteral("[\f\n]"))))
        columna += linea.mid(desde, ancho);
    return sinBlancos(columna);
}

// The same read from a PDF report, cropped to the cells (half a cell more
// on each side) at 720 dpi, where a cell is 72 pixels across.
inline QString columnaDePdf(const QString& archivo, int desde, int ancho) {
    return sinBlancos(
        textoPdf(archivo, {"-layout", "-r", "720", "-x", QString::number(desde * 72 - 36), "-y",
                           "0", "-W", QString::number(ancho * 72 + 72), "-H", "100000"}));
}

} // namespace lectores
