#pragma once

#include <QString>
#include <QStringList>

class QWidget;
namespace platform {
class Connection;
}

// The console's own tables (prefix MANT_): what it must keep of its own
// (the incompatibility rules, the change log, the reviews) lives there and
// never in the suite's tables. They are made from the scripts of db/,
// built into the program, and only after the administrator agrees.
namespace comun {

// The statements of db/<nombre>.sql, built into the program, without their
// comments.
QString scriptPropio(const QString& nombre);

class TablasPropias {
public:
    // The tables of one kind of database: "general" (db/mant_general.sql) or
    // "compania" (db/mant_compania.sql, in each company database).
    explicit TablasPropias(const QString& base);

    QStringList tablas() const;
    // Those of tablas() the database lacks. Throws DbError.
    QStringList faltan(platform::Connection& conexion) const;
    // Creates the missing tables of `faltan` in one transaction: all of
    // them or none. Nothing is granted to anyone. Throws DbError.
    void crear(platform::Connection& conexion, const QStringList& faltan) const;

private:
    struct Sentencia {
        QString tabla;
        QString sql;
    };
    QList<Sentencia> sentencias_;
};

// "La consola guarda ... en tablas propias que aún no existen en la base de
// datos <base>: MANT_X, MANT_Y. ¿Crearlas ahora? No se modifica ninguna
// tabla de la suite."
QString preguntaCrearTablas(const QStringList& tablas, const QString& base, const QString& para);

// Makes sure the tables of `tipo` exist in the database of `conexion`
// (`nombre` for the question, `para` what they keep): missing ones are
// created only when the administrator agrees. False when they are not there.
bool asegurarTablas(QWidget* ventana, platform::Connection& conexion, const QString& tipo,
                    const QString& nombre, const QString& para);

// Whether a server's text says the login may not read or write a table:
// the console's tables are granted to nobody, so only their owner and the
// server's administrators reach them.
bool sinPermiso(const QString& texto);

// What the login `usuario` cannot read and the grant that would let it:
// "GERENTE no puede leer <que> (MANT_X) en la BD general, 001. Para que
// pueda, el dueño de cada base o SYSDBA puede ejecutar en ella: GRANT
// SELECT ON MANT_X TO GERENTE;". `donde` names the databases.
QString textoSinLectura(const QString& usuario, const QString& que, const QStringList& tablas,
                        const QStringList& donde);

} // namespace comun
