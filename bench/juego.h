#pragma once
// What the benchmarks on the suite's databases share to build their
// fixtures on the loopback test server: the codes they name things with,
// SQL that must work, and company databases made once and copied.
#include "medicion.h"
#include "support/servidor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace juego {

// "U0001": the code of user number `i`.
inline QString codigo(int i) {
    return QStringLiteral("U%1").arg(i, 4, 10, QLatin1Char('0'));
}

// "001": the code of company number `c`.
inline QString compania(int c) {
    return QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0'));
}

// Runs SQL as SYSDBA on a database; a failure ends the benchmark.
inline void isql(const QString& base, const QString& sql) {
    bool ok = false;
    const QString salida = ServidorPrueba::instancia().isql(base, sql, &ok);
    if (!ok)
        qFatal("isql: %s", qPrintable(salida));
}

// A script that runs `cuerpo` for each user from 1 to `hasta`: in it, U is
// the user's number, CODIGO its code ('U0001'...) and I a spare counter;
// `declaraciones` adds variables of the body's own.
inline QString paraCadaUsuario(int hasta, const QString& cuerpo,
                               const QString& declaraciones = QString()) {
    return QStringLiteral("set term ^;\n"
                          "execute block as\n"
                          "declare u integer = 1;\n"
                          "declare i integer;\n"
                          "declare codigo varchar(8);\n"
                          "%3"
                          "begin\n"
                          "  while (u <= %1) do begin\n"
                          "    codigo = 'U' || lpad(u, 4, '0');\n"
                          "%2"
                          "    u = u + 1;\n"
                          "  end\n"
                          "end^\n"
                          "set term ;^\n"
                          "commit;\n")
        .arg(hasta)
        .arg(cuerpo, declaraciones);
}

// The rows of COMPANIA for companies 1 to `companias` ("Compañía 001"...).
inline QString filasCompania(int companias) {
    QString sql;
    for (int c = 1; c <= companias; ++c)
        sql += QStringLiteral("insert into compania (comp_cod, com_nombre) values ('%1', "
                              "'Compañía %1');\n")
                   .arg(compania(c));
    return sql;
}

// Company 001 of the set in `carpeta` copied to companies 2 to
// `companias`, while the server has it closed.
inline void copiarCompania(const QString& carpeta, int companias) {
    const QString origen = carpeta + QStringLiteral("/datos/001/contabil.fdb");
    for (int c = 2; c <= companias; ++c) {
        const QString destino = carpeta + QStringLiteral("/datos/%1/contabil.fdb").arg(compania(c));
        QDir().mkpath(QFileInfo(destino).path());
        QFile::remove(destino);
        if (!QFile::copy(origen, destino))
            qFatal("cannot copy %s", qPrintable(destino));
    }
}

// Every company database of the set at `ubicacion` (folder `carpeta`) with
// users U0001 to `usuarios`, each granted `opciones` options.
inline void companiasConDerechos(const QString& ubicacion, const QString& carpeta, int companias,
                                 int usuarios, int opciones) {
    isql(ServidorPrueba::ruta(ubicacion, QStringLiteral("001/contabil.fdb")),
         paraCadaUsuario(usuarios, QStringLiteral("    insert into usuario (user_cod, user_anocnt, "
                                                  "user_percnt, sucu_id) values (:codigo, '2026', "
                                                  "3, 0);\n"
                                                  "    i = 0;\n"
                                                  "    while (i < %1) do begin\n"
                                                  "      insert into acceso_usuario values "
                                                  "(:codigo, 'MODULO' || mod(:i, 12), :i, 'S');\n"
                                                  "      i = i + 1;\n"
                                                  "    end\n")
                                       .arg(opciones)));
    copiarCompania(carpeta, companias);
}

// Milliseconds isql-fb takes to run `sentencia` on each database of
// `bases`, one after another in one session, its output thrown away: what
// an administrator would otherwise run.
inline double isqlBasePorBase(const QStringList& bases, const QString& sentencia) {
    QString script = QStringLiteral("set term ^;\n");
    for (const QString& base : bases)
        script += QStringLiteral("connect '%1'^\n%2^\n").arg(base, sentencia);
    QTemporaryDir dir;
    QFile archivo(dir.filePath(QStringLiteral("ancla.sql")));
    if (!archivo.open(QIODevice::WriteOnly))
        qFatal("cannot write the anchor's script");
    archivo.write(script.toUtf8());
    archivo.close();
    QElapsedTimer reloj;
    reloj.start();
    if (!ServidorPrueba::instancia().isqlScript(QString(), archivo.fileName(),
                                                QProcess::nullDevice()))
        qFatal("isql-fb failed on the anchor");
    return medicion::ms(reloj);
}

// The company databases 1 to `companias` of the set at `ubicacion`.
inline QStringList basesDeCompanias(const QString& ubicacion, int companias) {
    QStringList bases;
    for (int c = 1; c <= companias; ++c)
        bases << ServidorPrueba::ruta(ubicacion, compania(c) + QStringLiteral("/contabil.fdb"));
    return bases;
}

} // namespace juego
