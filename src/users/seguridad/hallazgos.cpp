#include "users/seguridad/hallazgos.h"

#include "users/cuentas.h"

#include <QMap>
#include <algorithm>
#include <tuple>

namespace seguridad {

QString textoSeveridad(Severidad severidad) {
    switch (severidad) {
    case Severidad::Alta:
        return QStringLiteral("Alta");
    case Severidad::Media:
        return QStringLiteral("Media");
    case Severidad::Baja:
        return QStringLiteral("Baja");
    case Severidad::Informacion:
        return QStringLiteral("Información");
    }
    return {};
}

const QStringList& tablasVigiladas() {
    static const QStringList tablas{QStringLiteral("USUARIO"), QStringLiteral("COMPANIA_USUARIO"),
                                    QStringLiteral("ACCESO_USUARIO"),
                                    QStringLiteral("CONFIGURACION")};
    return tablas;
}

QSet<QString> administradoresServidor(const DatosRevision& datos) {
    QSet<QString> lista{QStringLiteral("SYSDBA")};
    for (const CuentaServidor& c : datos.cuentas)
        if (c.administrador)
            lista.insert(c.nombre);
    return lista;
}

namespace {

// "1 cuenta", "3 cuentas".
QString contar(qsizetype n, const char* una, const char* varias) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? una : varias));
}

Hallazgo hallazgo(Severidad severidad, Comprobacion comprobacion, const QString& titulo,
                  const QString& significa, const QString& hacer, const QString& sujeto = {},
                  const QString& donde = {}) {
    return {severidad, comprobacion, titulo, sujeto, donde, significa, hacer};
}

QString enumerar(const QStringList& items) {
    if (items.size() <= 1)
        return items.value(0);
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") +
           items.last();
}

void claveSysdba(const DatosRevision& d, QList<Hallazgo>& lista) {
    if (d.claveSysdba.intento == Intento::Entra)
        lista << hallazgo(Severidad::Alta, Comprobacion::ClaveSysdba,
                          QStringLiteral("SYSDBA entra con la clave de fábrica (masterkey)"),
                          QStringLiteral("Cualquiera que llegue al servidor por la red puede "
                                         "entrar como su administrador: leer y cambiar todas las "
                                         "bases, crear cuentas y borrarlas."),
                          QStringLiteral("Cambie la clave de SYSDBA (ALTER USER SYSDBA PASSWORD "
                                         "...) en el gestor de usuarios de cada complemento que "
                                         "use el servidor (Srp y, si lo tiene, Legacy_UserManager) "
                                         "y guárdela en lugar seguro."),
                          QStringLiteral("SYSDBA"));
    else if (d.claveSysdba.intento == Intento::NoSeSabe)
        lista << hallazgo(Severidad::Informacion, Comprobacion::ClaveSysdba,
                          QStringLiteral("No se pudo comprobar la clave de SYSDBA"),
                          d.claveSysdba.motivo,
                          QStringLiteral("Revise que el servidor responda y vuelva a revisar "
                                         "(F9)."),
                          QStringLiteral("SYSDBA"));
}

void legacy(const DatosRevision& d, QList<Hallazgo>& lista) {
    if (d.legacy.intento == Intento::Entra)
        lista << hallazgo(Severidad::Media, Comprobacion::Legacy,
                          QStringLiteral("El servidor acepta la autenticación antigua "
                                         "(Legacy_Auth)"),
                          QStringLiteral("Con ella el cliente manda por la red un resumen débil "
                                         "de la clave, que solo cuenta sus primeros 8 "
                                         "caracteres y se adivina pronto, y la conexión no se "
                                         "puede cifrar."),
                          QStringLiteral("Quite Legacy_Auth de AuthServer (y Legacy_UserManager "
                                         "de UserManager) en firebird.conf del servidor, deje "
                                         "Srp, pase a Srp las cuentas que aún sean antiguas y "
                                         "reinicie el servidor."));
    else if (d.legacy.intento == Intento::NoSeSabe)
        lista << hallazgo(Severidad::Informacion, Comprobacion::Legacy,
                          QStringLiteral("No se pudo comprobar la autenticación antigua"),
                          d.legacy.motivo,
                          QStringLiteral("Revise que el servidor responda y vuelva a revisar "
                                         "(F9)."));
}

void cifrado(const DatosRevision& d, QList<Hallazgo>& lista) {
    if (!d.cifradaLeida)
        lista << hallazgo(Severidad::Informacion, Comprobacion::Cifrado,
                          QStringLiteral("No se pudo saber si la conexión va cifrada"),
                          d.sinCifrado,
                          QStringLiteral("Vuelva a revisar (F9) cuando el servidor responda."));
    else if (!d.cifrada)
        lista << hallazgo(Severidad::Media, Comprobacion::Cifrado,
                          QStringLiteral("La conexión de la consola no va cifrada"),
                          QStringLiteral("Los datos que van y vienen, entre ellos los usuarios y "
                                         "sus derechos, se pueden leer en la red."),
                          QStringLiteral("Ponga WireCrypt = Required en firebird.conf del "
                                         "servidor (y Enabled o Required en los clientes), use "
                                         "la autenticación Srp y reinicie el servidor."));
}

// "insertar, modificar (columna X) y borrar".
QString privilegios(const QList<PermisoEscritura>& permisos) {
    QStringList textos;
    for (char p : {'I', 'U', 'D'}) {
        QStringList columnas;
        bool entera = false;
        for (const PermisoEscritura& x : permisos)
            if (x.privilegio == p) {
                if (x.columna.isEmpty())
                    entera = true;
                else
                    columnas << x.columna;
            }
        const QString verbo = p == 'I'   ? QStringLiteral("insertar")
                              : p == 'U' ? QStringLiteral("modificar")
                                         : QStringLiteral("borrar");
        if (entera)
            textos << verbo;
        else if (!columnas.isEmpty()) {
            columnas.removeDuplicates();
            textos << verbo + QStringLiteral(" (columnas ") + columnas.join(QStringLiteral(", ")) +
                          QLatin1Char(')');
        }
    }
    return enumerar(textos);
}

struct Titular {
    QString nombre;
    bool rol = false;
    bool operator<(const Titular& o) const {
        return std::tie(rol, nombre) < std::tie(o.rol, o.nombre);
    }
};

// What writing a table lets one do.
QString consecuencia(const QString& tabla) {
    if (tabla == QLatin1String("USUARIO"))
        return QStringLiteral("hacerse administrador de la suite o crear usuarios (en la base "
                              "general) y cambiar sus datos en cada compañía");
    if (tabla == QLatin1String("COMPANIA_USUARIO"))
        return QStringLiteral("concederse la entrada a cualquier compañía");
    if (tabla == QLatin1String("ACCESO_USUARIO"))
        return QStringLiteral("darse cualquier opción de la suite");
    return QStringLiteral("cambiar la configuración que leen los módulos de la suite");
}

void escrituras(const DatosRevision& d, QList<Hallazgo>& lista) {
    const QSet<QString> admins = administradoresServidor(d);
    // Who may write which table, and where: the database's place -> its privileges.
    QMap<std::pair<Titular, QString>, QMap<int, QList<PermisoEscritura>>> porTabla;
    QMap<QString, QStringList> miembros; // role -> "A, B (001)"
    for (int i = 0; i < d.bases.size(); ++i) {
        const BaseRevisada& b = d.bases[i];
        for (const PermisoEscritura& p : b.escrituras) {
            if (!p.rol && (admins.contains(p.titular) || p.titular == b.duenos.value(p.tabla)))
                continue;
            porTabla[{Titular{p.titular, p.rol}, p.tabla}][i].append(p);
        }
        for (auto m = b.miembros.cbegin(); m != b.miembros.cend(); ++m)
            miembros[m.key()] << QStringLiteral("%1 (%2)").arg(m.value().join(QStringLiteral(", ")),
                                                               b.nombre);
    }
    for (auto it = porTabla.cbegin(); it != porTabla.cend(); ++it) {
        const Titular& t = it.key().first;
        const QString& tabla = it.key().second;
        QStringList bases, detalle, textos;
        for (auto b = it.value().cbegin(); b != it.value().cend(); ++b) {
            bases << d.bases[b.key()].nombre;
            textos << privilegios(b.value());
            detalle << d.bases[b.key()].nombre + QStringLiteral(": ") + textos.last();
        }
        textos.removeDuplicates();
        const QString permisos =
            textos.size() == 1
                ? QStringLiteral("%1 en %2").arg(textos[0], bases.join(QStringLiteral(", ")))
                : detalle.join(QStringLiteral("; "));
        const bool publico = !t.rol && t.nombre == QLatin1String("PUBLIC");
        const QString quien = publico ? QStringLiteral("Cualquier cuenta del servidor (PUBLIC)")
                              : t.rol ? QStringLiteral("Quien entre con el rol %1").arg(t.nombre)
                                      : QStringLiteral("La cuenta %1").arg(t.nombre);
        QString significa = QStringLiteral("%1 puede escribir en %2 con cualquier programa (isql, "
                                           "una hoja de cálculo), sin pasar por la consola, y "
                                           "así %3. Permisos: %4.")
                                .arg(quien, tabla, consecuencia(tabla), permisos);
        if (t.rol)
            significa += QStringLiteral(" Miembros del rol: %1.")
                             .arg(miembros.value(t.nombre).isEmpty()
                                      ? QStringLiteral("ninguno")
                                      : miembros.value(t.nombre).join(QStringLiteral("; ")));
        lista << hallazgo(publico ? Severidad::Alta : Severidad::Media, Comprobacion::Escritura,
                          QStringLiteral("%1 puede escribir en %2")
                              .arg(t.rol ? QStringLiteral("El rol ") + t.nombre : t.nombre, tabla),
                          significa,
                          QStringLiteral("Retire el permiso (REVOKE INSERT, UPDATE, DELETE ON %1 "
                                         "FROM %2) en esas bases y deje la escritura al dueño de "
                                         "la base y a los administradores del servidor.")
                              .arg(tabla, t.rol ? QStringLiteral("ROLE ") + t.nombre : t.nombre),
                          t.nombre, bases.join(QStringLiteral(", ")));
    }
}

void inactivas(const DatosRevision& d, QList<Hallazgo>& lista) {
    // The codes of the suite's users by account name, to see their companies.
    QHash<QString, QStringList> codigos;
    for (const usuarios::UsuarioSuite& u : d.inventario.usuarios)
        if (const usuarios::NombreCuenta n = usuarios::nombreCuenta(u.codigo); n.valido())
            codigos[n.nombre] << u.codigo;
    for (const CuentaServidor& c : d.cuentas) {
        if (c.activa)
            continue;
        QStringList bases, que;
        int permisos = 0;
        for (const BaseRevisada& b : d.bases)
            if (const int n = b.permisosPorCuenta.value(c.nombre); n > 0) {
                permisos += n;
                bases << b.nombre;
            }
        if (permisos > 0)
            que << QStringLiteral("%1 permisos en las bases (%2)")
                       .arg(permisos)
                       .arg(bases.join(QStringLiteral(", ")));
        QSet<QString> companias;
        bool adminSuite = false;
        for (const QString& codigo : codigos.value(c.nombre)) {
            companias += d.inventario.concedidas.value(codigo);
            for (const usuarios::UsuarioSuite& u : d.inventario.usuarios)
                adminSuite = adminSuite || (u.codigo == codigo && u.administrador);
        }
        if (!companias.isEmpty()) {
            QStringList orden(companias.cbegin(), companias.cend());
            orden.sort();
            que << QStringLiteral("%1 compañías concedidas (%2)")
                       .arg(orden.size())
                       .arg(orden.join(QStringLiteral(", ")));
        }
        if (adminSuite)
            que << QStringLiteral("es administrador de la suite");
        if (que.isEmpty())
            continue;
        lista << hallazgo(Severidad::Baja, Comprobacion::Inactivas,
                          QStringLiteral("Cuenta inactiva con permisos: %1").arg(c.nombre),
                          QStringLiteral("La cuenta no puede entrar mientras siga inactiva, pero "
                                         "conserva %1: quien la active de nuevo los recupera "
                                         "todos.")
                              .arg(enumerar(que)),
                          QStringLiteral("Si ya no se usa, retírele los permisos y las "
                                         "compañías, o bórrela (la conciliación, F6, borra las "
                                         "cuentas sin usuario)."),
                          c.nombre, bases.join(QStringLiteral(", ")));
    }
}

void conciliacion(const DatosRevision& d, QList<Hallazgo>& lista) {
    if (!d.sinGeneral.isEmpty()) {
        // Without the users and companies any count would be made up.
        lista << hallazgo(Severidad::Informacion, Comprobacion::Conciliacion,
                          QStringLiteral("No se pudo hacer la conciliación de usuarios y cuentas"),
                          QStringLiteral("No se pudo leer la BD general: ") + d.sinGeneral,
                          QStringLiteral("Revise que la BD general exista y que el servidor la "
                                         "pueda abrir, y vuelva a revisar (F9)."));
        return;
    }
    if (!d.inventario.sinCuentas.isEmpty())
        lista << hallazgo(Severidad::Informacion, Comprobacion::Lectura,
                          QStringLiteral("No se revisaron las cuentas del servidor"),
                          d.inventario.sinCuentas,
                          QStringLiteral("Entre como SYSDBA para revisar las cuentas, las "
                                         "inactivas y los administradores del servidor."));
    const QList<usuarios::Fila> filas = usuarios::conciliar(d.inventario, false);
    int sinAbrir = 0;
    for (const usuarios::Fila& f : filas)
        sinAbrir += f.hallazgo == usuarios::Hallazgo::CompaniaSinAbrir;
    // A company that cannot be opened is already listed as a database not read.
    if (filas.size() == sinAbrir)
        return;
    // The count is the list's, companies not opened included, as the
    // breakdown below and the reconciliation's window count them.
    lista << hallazgo(Severidad::Baja, Comprobacion::Conciliacion,
                      QStringLiteral("Conciliación de usuarios y cuentas: ") +
                          contar(filas.size(), "hallazgo", "hallazgos"),
                      usuarios::resumen(filas) +
                          QStringLiteral(". Una cuenta sin usuario puede seguir entrando al "
                                         "servidor; un usuario sin cuenta, o con filas donde no "
                                         "tiene la compañía, deja accesos que nadie revisa."),
                      QStringLiteral("F6 abre la conciliación, que los explica uno por uno y "
                                     "corrige los que se pueden corregir."));
}

void administradoresYLecturas(const DatosRevision& d, QList<Hallazgo>& lista) {
    int servidor = 0, suite = 0;
    for (const Administrador& a : administradores(d)) {
        servidor += a.servidor;
        suite += a.suite;
    }
    lista << hallazgo(
        Severidad::Informacion, Comprobacion::Administradores,
        d.cuentasLeidas ? QStringLiteral("Administradores: %1 del servidor y %2 de la suite")
                              .arg(servidor)
                              .arg(suite)
                        : QStringLiteral("Administradores: %1 de la suite").arg(suite),
        QStringLiteral("Los administradores del servidor (SYSDBA y las cuentas con el atributo "
                       "de administrador) pueden todo en todas las bases; los de la suite "
                       "(USUA_ADMIN \"S\") tienen todas las opciones en cada compañía que se "
                       "les concede. La lista de abajo los nombra."),
        QStringLiteral("Deje como administradores solo a quienes lo necesitan."));
    for (const BaseRevisada& b : d.bases)
        if (!b.leida())
            lista << hallazgo(Severidad::Informacion, Comprobacion::Lectura,
                              QStringLiteral("No se pudo leer la base %1").arg(b.nombre), b.error,
                              QStringLiteral("Sus permisos no se revisaron: revise que exista y "
                                             "que el servidor la pueda abrir."),
                              b.nombre, b.nombre);
}

} // namespace

QList<Hallazgo> hallazgos(const DatosRevision& datos) {
    QList<Hallazgo> lista;
    claveSysdba(datos, lista);
    legacy(datos, lista);
    cifrado(datos, lista);
    escrituras(datos, lista);
    inactivas(datos, lista);
    conciliacion(datos, lista);
    administradoresYLecturas(datos, lista);
    ordenar(lista);
    return lista;
}

QList<Hallazgo> hallazgosClaves(const ResultadoClaves& r) {
    QList<Hallazgo> lista;
    const QString hacer = QStringLiteral("F7 prueba las cuentas de los usuarios de la suite con "
                                         "su código como clave, a un ritmo que el servidor "
                                         "admite. No se muestra ni se guarda ninguna clave.");
    if (!r.hecha) {
        lista << hallazgo(Severidad::Informacion, Comprobacion::ClaveCodigo,
                          QStringLiteral("Claves iguales al código: sin probar (F7)"),
                          QStringLiteral("La lista de usuarios crea con Alt+F2 las cuentas del "
                                         "servidor con el código del usuario como clave; quien "
                                         "no la cambió entra con una clave que cualquiera "
                                         "adivina."),
                          hacer);
        return lista;
    }
    for (const QString& cuenta : r.conCodigo)
        lista << hallazgo(Severidad::Alta, Comprobacion::ClaveCodigo,
                          QStringLiteral("Clave igual al código: %1").arg(cuenta),
                          QStringLiteral("Quien sepa el código del usuario, que aparece en "
                                         "listados e informes, entra al servidor como él."),
                          QStringLiteral("Cambie la clave de la cuenta (F4 en la lista de "
                                         "usuarios) y pida al usuario que la cambie al entrar."),
                          cuenta);
    if (r.detenida)
        lista << hallazgo(Severidad::Informacion, Comprobacion::ClaveCodigo,
                          QStringLiteral("Prueba de claves detenida: %1 de %2 cuentas")
                              .arg(r.probadas)
                              .arg(r.total),
                          QStringLiteral("Las demás cuentas no se probaron."), hacer);
    else if (r.conCodigo.isEmpty() && r.sinProbar.isEmpty())
        lista << hallazgo(Severidad::Informacion, Comprobacion::ClaveCodigo,
                          QStringLiteral("Ninguna cuenta entra con su código (%1)")
                              .arg(contar(r.probadas, "probada", "probadas")),
                          QStringLiteral("Ninguna de las cuentas de los usuarios de la suite "
                                         "acepta su código como clave."),
                          QStringLiteral("Nada que hacer."));
    if (!r.sinProbar.isEmpty())
        lista << hallazgo(Severidad::Informacion, Comprobacion::ClaveCodigo,
                          contar(r.sinProbar.size(), "cuenta", "cuentas") +
                              QStringLiteral(" sin respuesta del servidor"),
                          QStringLiteral("%1: %2").arg(enumerar(r.sinProbar), r.motivo), hacer);
    return lista;
}

void ordenar(QList<Hallazgo>& lista) {
    std::stable_sort(lista.begin(), lista.end(), [](const Hallazgo& a, const Hallazgo& b) {
        return std::tuple(int(a.severidad), int(a.comprobacion), a.sujeto) <
               std::tuple(int(b.severidad), int(b.comprobacion), b.sujeto);
    });
}

QString cuentaPorSeveridad(const QList<Hallazgo>& lista) {
    static const char* const singular[] = {"alto", "medio", "bajo", "de información"};
    static const char* const plural[] = {"altos", "medios", "bajos", "de información"};
    int n[4] = {};
    for (const Hallazgo& h : lista)
        ++n[int(h.severidad)];
    QStringList partes;
    for (int s = 0; s < 4; ++s)
        if (n[s] > 0)
            partes << QStringLiteral("%1 %2").arg(n[s]).arg(
                QString::fromUtf8(n[s] == 1 ? singular[s] : plural[s]));
    return partes.isEmpty() ? QStringLiteral("ningún hallazgo") : enumerar(partes);
}

QList<Administrador> administradores(const DatosRevision& datos) {
    const QSet<QString> admins = administradoresServidor(datos);
    QHash<QString, bool> activas;
    for (const CuentaServidor& c : datos.cuentas)
        activas[c.nombre] = activas.value(c.nombre) || c.activa;
    // By account name: a user of the suite and its account are one row.
    QMap<QString, Administrador> porCuenta;
    const auto fila = [&](const QString& cuenta) -> Administrador& {
        Administrador& a = porCuenta[cuenta];
        if (a.codigo.isEmpty()) {
            a.codigo = cuenta;
            if (datos.cuentasLeidas)
                a.activa = !activas.contains(cuenta) ? QStringLiteral("Sin cuenta")
                           : activas.value(cuenta)   ? QStringLiteral("Sí")
                                                     : QStringLiteral("No");
        }
        return a;
    };
    for (const QString& cuenta : admins)
        fila(cuenta).servidor = true;
    for (const usuarios::UsuarioSuite& u : datos.inventario.usuarios) {
        const usuarios::NombreCuenta n = usuarios::nombreCuenta(u.codigo);
        const QString cuenta = n.valido() ? n.nombre : u.codigo;
        if (!u.administrador && !porCuenta.contains(cuenta))
            continue;
        Administrador& a = fila(cuenta);
        a.codigo = u.codigo;
        a.nombre = u.nombre;
        a.suite = a.suite || u.administrador;
    }
    return porCuenta.values();
}

} // namespace seguridad
