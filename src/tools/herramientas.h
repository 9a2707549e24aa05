#pragma once

// The operations of the procedures and SQL tools, apart from their windows.

#include "platform/grid/datagrid.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform {
class Connection;
class DataSet;
struct FieldDef;
} // namespace platform

namespace herramientas {

// ---- user procedures

// The registered procedures (PROCEDIMIENTOS_USUARIO), every column.
QString sentenciaProcedimientos();

// "select * from SP('desde','hasta','p1',...)": the dates as given, then the
// value of every parameter that has a caption, in order; each value quoted
// with inner quotes doubled.
QString sentenciaProcedimiento(const QString& procedimiento, const QString& desde,
                               const QString& hasta, const QStringList& titulos,
                               const QStringList& valores);

// The registered name of a procedure as an identifier of the statement: an
// existing selectable procedure of the database the connection is on, by
// its stored name (quoted when it is no plain name). Empty when there is
// none: a registered name is never pasted into SQL as it stands.
QString procedimientoSeleccionable(platform::Connection& conexion, const QString& nombre);

// Why the values typed for a procedure's parameters cannot be passed to it
// (a text longer than its parameter or with a character the database
// cannot hold), naming the box by its title, in Spanish; empty when they
// can. `procedimiento` as procedimientoSeleccionable() gives it; the first
// two parameters are the dates, then one per titled box.
QString rechazoParametros(platform::Connection& conexion, const QString& procedimiento,
                          const QStringList& titulos, const QStringList& valores);

// Integer, numeric, decimal and floating columns: the ones that are summed.
bool esNumerica(const platform::FieldDef& campo);

// One grid column per field of a result; numeric ones with "#,###.00" and
// a sum in the footer.
QList<platform::GridColumn> columnasConSumas(const platform::DataSet& datos);

// ---- SQL console

// The statement as typed: every line followed by CR LF, the last one too.
QString sentenciaConsola(const QString& texto);

// ---- SQL script runner

// Where the server's command-line tool usually lives on this platform: the
// first of carpetasIsql() that holds it (the first of them when none does).
QString carpetaIsqlPredeterminada();
// The usual folders of the tool: /usr/bin; on Windows the Firebird 3, 4
// and 5 installations under Program Files.
QStringList carpetasIsql();
// The first of `carpetas` that holds the tool; the first of them when none
// does.
QString primeraCarpetaConIsql(const QStringList& carpetas);

// Whether this user may write in a folder. On Windows the folder's NTFS
// access rules decide (an installed program's folder is not the user's).
bool carpetaEscribible(const QString& carpeta);
// The tool in `carpeta`: isql-fb before isql (the latter may be another
// program of the same name), isql.exe on Windows. Empty when missing.
QString programaIsql(const QString& carpeta);
// The company main database: server location + "/datos/<code>/orvilex.fdb".
QString rutaBasePrincipal(const QString& servidor, const QString& compania);
// The tool's arguments, one per entry: quiet, errors into the output file,
// the script's code page, input, output and database. No credentials.
QStringList argumentosIsql(const QString& script, const QString& resultado, const QString& base);
// The credentials travel in the environment, never on the command line.
QProcessEnvironment entornoIsql(const QString& usuario, const QString& clave);

// ---- the script over several companies

struct Compania {
    QString codigo;
    QString nombre;
};
// The companies `usuario` may enter, by code (on the general database).
QList<Compania> companiasDelUsuario(platform::Connection& general, const QString& usuario);

// How the tool's run on one company went.
enum class EstadoCorrida { Correcto, ConErrores, NoEjecutado };
struct ResultadoCompania {
    Compania compania;
    EstadoCorrida estado = EstadoCorrida::NoEjecutado;
    QString salida; // what the tool wrote, or why it did not run
};
// Errors are read from the tool, never assumed: an abnormal end or a
// non-zero exit status, or a failed statement in its output ("Statement
// failed", SQLSTATE lines).
bool salidaConErrores(bool terminoNormal, int codigoSalida, const QString& salida);
// The result of a run over several companies: one section per company,
// headed by its code, name and "Correcto" / "Con errores" / "No ejecutado",
// with the tool's output under it, and the summary line at the end.
QString informeVarias(const QList<ResultadoCompania>& resultados);
// "Script ejecutado en 3 compañías: 1 correcta, 1 con errores, 1 no ejecutada."
QString resumenVarias(const QList<ResultadoCompania>& resultados);

// The characters of a text that Windows-1252 lacks, each once, in order.
QString caracteresSinAnsi(const QString& texto);

// Writes a text file of the system (the script, the result of a run over
// several companies): every line followed by CR LF, Windows-1252. Throws
// std::runtime_error when the file cannot be written.
void guardarScript(const QString& ruta, const QString& texto);
// The most of a file that goes into a text box: no script is that long,
// and a box holding a few hundred megabytes keeps the window busy for
// minutes and takes gigabytes.
constexpr qint64 kMaximoTexto = 20 * 1024 * 1024;
// Why a file is not loaded as a script: a Spanish text naming it and its
// size when it is larger than kMaximoTexto; empty when it may be loaded.
QString motivoArchivoGrande(const QString& ruta);
// A text file of the system read as Windows-1252, line ends as in a text
// box. Of a file larger than kMaximoTexto only the first part is read,
// followed by a line that says so. Throws std::runtime_error when it cannot
// be read.
QString leerArchivoTexto(const QString& ruta);

} // namespace herramientas
