#pragma once

#include "common/bitacora.h"
#include "platform/data/changelog.h"
#include "users/operaciones.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

class QSqlDatabase;
namespace platform {
class DataSet;
}

// What user administration writes to the change log (bitacora::anotar),
// one kind of row per kind of change, in the transaction of the change.
// The texts are for people and also read back by the access review, which
// joins the differences it finds to the rows that explain them.
namespace registro {

inline const QString kUsuarioNuevo = QStringLiteral("Usuario nuevo");
inline const QString kCodigo = QStringLiteral("Código de usuario");
inline const QString kNombre = QStringLiteral("Nombre");
inline const QString kAdministrador = QStringLiteral("Administrador");
inline const QString kUsuarioBorrado = QStringLiteral("Usuario borrado");
inline const QString kCuenta = QStringLiteral("Cuenta del servidor");
inline const QString kAcceso = QStringLiteral("Acceso a compañía");
inline const QString kFilaCompania = QStringLiteral("Usuario en compañía");
inline const QString kDerechos = QStringLiteral("Derechos");
inline const QString kPerfil = QStringLiteral("Perfil");
inline const QString kRegla = QStringLiteral("Regla de incompatibilidad");

// "con acceso" / "sin acceso", the values of a grant.
QString textoAcceso(bool acceso);

// ---------------------------------------------------------------- rights

// An option as ACCESO_USUARIO keeps it.
using Clave = QPair<QString, int>;

// "CAJA 1-3, 5 · BANCOS 3": options by module in the order given, runs of
// consecutive numbers as ranges. opcionesDeTexto() reads it back.
QString textoOpciones(const QList<Clave>& opciones);
QList<Clave> opcionesDeTexto(const QString& texto);

// The options granted and revoked, as a "Derechos" row holds them: ANTES
// "12 concedidas", DESPUES "13 concedidas; concede CAJA 1 · BANCOS 3;
// retira VENTAS 7". cambioDeTexto() reads the lists back.
struct CambioDerechos {
    QList<Clave> concede;
    QList<Clave> retira;
};
CambioDerechos cambioDeTexto(const QString& despues);

// The row of a change of the user's rights from `antes` to `despues` (each
// option decided by its first entry, a missing option not granted); none
// when no option changes. `objeto` says how ("grabados", "copiados de X").
std::optional<bitacora::Entrada> entradaDerechos(const QString& usuario, const QString& objeto,
                                                 const QList<usuarios::Derecho>& antes,
                                                 const QList<usuarios::Derecho>& despues);

// A stored row of a user's rights, as it is (the code and module with any
// blanks they were stored with, the grant as read, null included).
struct DerechoGuardado {
    QString codigo;
    QString modulo;
    int opcion = 0;
    QVariant si;
};
QList<DerechoGuardado> derechosGuardados(QSqlDatabase& db, const QString& usuario);
// The rows as the log tells them.
QList<usuarios::Derecho> comoDerechos(const QList<DerechoGuardado>& filas);

// The user's stored rights as the transaction sees them, the first row of
// each option deciding.
QList<usuarios::Derecho> derechosEn(QSqlDatabase& db, const QString& usuario);

// ---------------------------------------------------------------- rows of a company

// The row of the user's branch in the company changing to `sucursal`, read
// in the transaction before the change; none when it stays.
QList<bitacora::Entrada> entradaSucursal(QSqlDatabase& db, const QString& usuario, int sucursal);

// The rows of creating the user's row in a company (`como`: "al dar
// acceso", "por la conciliación").
bitacora::Entrada entradaFilaCreada(const QString& usuario, const QString& como,
                                    const usuarios::PeriodoInicial& inicio, int sucursal);

// What deleting the user's row in a company (and, with `derechos`, its
// rights) takes away, read in the transaction before the deletion: the row
// with its branch, and the granted options. `como`: "con el usuario", ...
QList<bitacora::Entrada> entradasBorradoEnCompania(QSqlDatabase& db, const QString& usuario,
                                                   const QString& como, bool derechos);

// The user's rows in the general database that deleting it takes away (its
// grants and its row), read in the transaction before the deletion.
QList<bitacora::Entrada> entradasBorradoEnGeneral(QSqlDatabase& db, const QString& usuario);

// The row of a grant given or withdrawn.
bitacora::Entrada entradaAcceso(const QString& usuario, const QString& compania, bool acceso,
                                const QString& como);

// ---------------------------------------------------------------- data sets

// The rows of the changes of the general USUARIO written by a data set:
// a new user, a deleted one, a changed code, name or administrator flag.
QList<bitacora::Entrada> entradasUsuarios(const platform::DataSet& datos,
                                          const QList<platform::RowChange>& cambios);

// The rows of the profile fields changed in a company's USUARIO, one per
// field; a password field is said changed, never shown.
QList<bitacora::Entrada> entradasPerfil(const platform::DataSet& datos,
                                        const QList<platform::RowChange>& cambios);

} // namespace registro
