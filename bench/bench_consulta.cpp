// The SQL console at the sizes of a large installation, each figure beside
// its anchor, on the private test server (medians of three runs):
//
// - first rows: from a click on "F2:Resultado" to the first rows painted in
//   the console's grid, for 10,000, 200,000 and 1,000,000 rows, beside
//   isql-fb's time to its first row line for the same statement;
// - the whole read of 200,000 rows × 9 columns (five turns): the console's (a worker
//   thread hands the rows to the data set in blocks) beside isql-fb
//   fetching them to /dev/null, and beside the direct-fetch probe: the
//   client library's own calls fetching into a column store, the floor of
//   any read through the server's client. The synchronous read of the
//   other windows (DataSet::open) and the driver alone (a QVariant per
//   value, nothing kept) are shown beside the probe too;
// - memory: the growth of the resident high-water mark during the
//   console's read, beside the size of the same rows as CSV;
// - cancel: a statement working on the server before its first row,
//   "Cancelar" to the end of the reading, and the next statement's row.
//
// With BENCH_REDUCIDO set the sizes are a tenth (a hundredth for the read).
#include "medicion.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/queryreader.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/ui/application.h"
#include "support/servidor.h"
#include "support/sesion/sesionprueba.h"
#include "tabla.h"
#include "tools/conssql.h"
#include "tools/lecturafondo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <ibase.h>
#include <malloc.h>
#include <numeric>
#include <vector>

using namespace platform;

namespace {

const int kMayor = int(tabla::tamano(1000000, 100000));
const int kLectura = int(tabla::tamano(200000, 20000));
const QList<int> kTamanos = {int(tabla::tamano(10000, 1000)), kLectura, kMayor};
constexpr int kVueltas = 3;

QString sentencia(int filas) {
    return QStringLiteral("select * from movimientos where id <= %1").arg(filas);
}
QString filas(int n) {
    return formatDecimal(QStringLiteral("#,##0"), QString::number(n)) + QStringLiteral(" filas");
}

double medir(const std::function<double()>& vuelta) {
    std::vector<double> tiempos;
    for (int i = 0; i < kVueltas; ++i)
        tiempos.push_back(vuelta());
    return medicion::mediana(tiempos);
}
// Processor time of this process, all its threads.
double cpuDelProceso() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double segundos(const QElapsedTimer& reloj) {
    return double(reloj.nsecsElapsed()) / 1e9;
}

void linea(const char* que, const QString& tamano, double cifra, const char* unidad) {
    std::printf("%-48s %-14s %10.3f %s\n", que, qPrintable(tamano), cifra, unidad);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- isql-fb

QProcessEnvironment entornoSysdba() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), ServidorPrueba::instancia().claveSysdba());
    return env;
}

QString guion(const QTemporaryDir& carpeta, const QString& sql) {
    const QString ruta = carpeta.filePath(QStringLiteral("consulta.sql"));
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(sql.toUtf8() + ";\n");
    return ruta;
}

// Starts isql-fb on `sql` as the server's administrator.
void iniciarIsql(QProcess& isql, const QTemporaryDir& carpeta, const QString& base,
                 const QString& sql) {
    isql.setProcessEnvironment(entornoSysdba());
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                QStringLiteral("-i"), guion(carpeta, sql), base});
}

// isql-fb from its start to the first row line it prints (after the
// headings and their underline); then it is stopped.
double isqlPrimeraFila(const QTemporaryDir& carpeta, const QString& base, const QString& sql) {
    QProcess isql;
    QElapsedTimer reloj;
    reloj.start();
    iniciarIsql(isql, carpeta, base, sql);
    bool subrayado = false;
    double hasta = -1;
    while (hasta < 0 && isql.state() != QProcess::NotRunning) {
        if (!isql.canReadLine() && !isql.waitForReadyRead(30000))
            break;
        while (isql.canReadLine()) {
            const QByteArray l = isql.readLine().trimmed();
            if (subrayado && !l.isEmpty()) {
                hasta = segundos(reloj);
                break;
            }
            subrayado = subrayado || l.startsWith('=');
        }
    }
    isql.kill();
    isql.waitForFinished();
    return hasta;
}

// isql-fb fetching the whole result to /dev/null.
double isqlCompleto(const QTemporaryDir& carpeta, const QString& base, const QString& sql) {
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer reloj;
    reloj.start();
    iniciarIsql(isql, carpeta, base, sql);
    isql.waitForFinished(-1);
    return segundos(reloj);
}

// ---------------------------------------------------------------- direct fetch

// The client library's own calls, fetching into a column store: numbers
// and days in 64-bit slots, doubles, texts as UTF-8 in one arena per
// column, a null flag per value. Attached once, outside the time.
class LecturaDirecta {
public:
    explicit LecturaDirecta(const QString& base) {
        const QByteArray usuario = "SYSDBA";
        const QByteArray clave = ServidorPrueba::instancia().claveSysdba().toUtf8();
        std::vector<char> dpb{isc_dpb_version1};
        auto parametro = [&dpb](char clase, const QByteArray& valor) {
            dpb.push_back(clase);
            dpb.push_back(char(valor.size()));
            dpb.insert(dpb.end(), valor.begin(), valor.end());
        };
        parametro(isc_dpb_user_name, usuario);
        parametro(isc_dpb_password, clave);
        parametro(isc_dpb_lc_ctype, "UTF8");
        const QByteArray ruta = base.toUtf8();
        if (isc_attach_database(estado_, 0, ruta.constData(), &base_, short(dpb.size()),
                                dpb.data()))
            qFatal("bench_consulta: direct attach failed");
    }
    ~LecturaDirecta() { isc_detach_database(estado_, &base_); }

    // Seconds to read every row of `sql`; `leidas` gets the row count.
    double leer(const QString& sql, long& leidas) {
        QElapsedTimer reloj;
        reloj.start();
        isc_tr_handle transaccion = 0;
        static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                             isc_tpb_rec_version};
        isc_start_transaction(estado_, &transaccion, 1, &base_, short(sizeof tpb), tpb);
        isc_stmt_handle sentencia = 0;
        isc_dsql_allocate_statement(estado_, &base_, &sentencia);
        std::vector<char> memoria(XSQLDA_LENGTH(40));
        auto* sqlda = reinterpret_cast<XSQLDA*>(memoria.data());
        sqlda->version = SQLDA_VERSION1;
        sqlda->sqln = 40;
        const QByteArray texto = sql.toUtf8();
        if (isc_dsql_prepare(estado_, &transaccion, &sentencia, 0, texto.constData(), 3, sqlda))
            qFatal("bench_consulta: direct prepare failed");
        const int n = sqlda->sqld;
        std::vector<std::vector<char>> valores(n);
        std::vector<short> nulos(n);
        for (int i = 0; i < n; ++i) {
            XSQLVAR& v = sqlda->sqlvar[i];
            valores[i].resize(size_t(v.sqllen) + 8);
            v.sqldata = valores[i].data();
            v.sqlind = &nulos[i];
            v.sqltype |= 1;
        }
        isc_dsql_execute(estado_, &transaccion, &sentencia, 1, nullptr);
        std::vector<std::vector<qint64>> numeros(n);
        std::vector<std::vector<double>> reales(n);
        std::vector<QByteArray> arenas(n);
        std::vector<std::vector<std::pair<quint32, quint32>>> tramos(n);
        std::vector<std::vector<bool>> esNulo(n);
        leidas = 0;
        while (isc_dsql_fetch(estado_, &sentencia, 1, sqlda) == 0) {
            ++leidas;
            for (int i = 0; i < n; ++i) {
                const XSQLVAR& v = sqlda->sqlvar[i];
                esNulo[i].push_back(nulos[i] < 0);
                const char* dato = v.sqldata;
                switch (v.sqltype & ~1) {
                case SQL_VARYING: {
                    const short largo = *reinterpret_cast<const short*>(dato);
                    tramos[i].emplace_back(quint32(arenas[i].size()), quint32(largo));
                    arenas[i].append(dato + 2, largo);
                    break;
                }
                case SQL_TEXT: {
                    int largo = v.sqllen;
                    while (largo > 0 && dato[largo - 1] == ' ')
                        --largo;
                    tramos[i].emplace_back(quint32(arenas[i].size()), quint32(largo));
                    arenas[i].append(dato, largo);
                    break;
                }
                case SQL_LONG:
                case SQL_TYPE_DATE:
                    numeros[i].push_back(*reinterpret_cast<const ISC_LONG*>(dato));
                    break;
                case SQL_INT64:
                    numeros[i].push_back(*reinterpret_cast<const ISC_INT64*>(dato));
                    break;
                case SQL_TIMESTAMP: {
                    const auto* t = reinterpret_cast<const ISC_TIMESTAMP*>(dato);
                    numeros[i].push_back(qint64(t->timestamp_date) * 86400000 +
                                         t->timestamp_time / 10);
                    break;
                }
                case SQL_DOUBLE:
                    reales[i].push_back(*reinterpret_cast<const double*>(dato));
                    break;
                default:
                    break;
                }
            }
        }
        isc_dsql_free_statement(estado_, &sentencia, DSQL_drop);
        isc_commit_transaction(estado_, &transaccion);
        return segundos(reloj);
    }

private:
    ISC_STATUS_ARRAY estado_{};
    isc_db_handle base_ = 0;
};

// ---------------------------------------------------------------- memory

// A field of /proc/self/status in kB (VmHWM: resident high-water mark).
long estadoProceso(const char* campo) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : status.readAll().split('\n'))
        if (l.startsWith(campo))
            return l.mid(int(strlen(campo))).trimmed().split(' ').value(0).toLong();
    return 0;
}
void reiniciarPico() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double tamanoCsv(const DataSet& datos, const QTemporaryDir& carpeta) {
    QList<int> todas(datos.rowCount());
    std::iota(todas.begin(), todas.end(), 0);
    QList<QPair<int, QString>> columnas;
    for (int f = 0; f < datos.fieldCount(); ++f)
        columnas.append({f, datos.field(f).name});
    const QString csv = carpeta.filePath(QStringLiteral("movimientos.csv"));
    exportToFile(ExportKind::Csv, DataSetExportSource(datos, todas, columnas), csv);
    return double(QFile(csv).size()) / 1e6;
}

// ---------------------------------------------------------------- the console

// Marks the grid's first paint that shows rows.
class Pintado : public QObject {
public:
    explicit Pintado(DataGrid* grilla)
        : grilla_(grilla) {
        grilla->viewport()->installEventFilter(this);
    }
    bool conFilas = false;

protected:
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && grilla_->model()->rowCount() > 0)
            conFilas = true;
        return false;
    }

private:
    DataGrid* grilla_;
};

// Runs the event loop, as the program idles in it, until `listo` holds:
// looked at every millisecond, never a busy wait that would take the
// processor from the reading.
void esperar(const std::function<bool()>& listo) {
    if (listo())
        return;
    QEventLoop bucle;
    QTimer mirar;
    QObject::connect(&mirar, &QTimer::timeout, &bucle, [&] {
        if (listo())
            bucle.quit();
    });
    mirar.start(1);
    bucle.exec();
}

void pulsar(QToolButton* boton) {
    boton->click();
}

// F2 to the first rows painted; the rest of the reading is cancelled.
double primerasFilas(Tfconssql* consola, const QString& sql) {
    Pintado pintado(consola->DBGridEh1);
    consola->Memo1->setPlainText(sql);
    QElapsedTimer reloj;
    reloj.start();
    pulsar(consola->SpeedButton5);
    // The loop returns once the paint event is done.
    esperar([&] { return pintado.conFilas || !consola->lectura->leyendo(); });
    const double hasta = segundos(reloj);
    pulsar(consola->BCancelar);
    esperar([&] { return !consola->lectura->leyendo(); });
    return hasta;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    settleLocalTimeZone(); // as the program does at start
    QApplication app(argc, argv);
    QTemporaryDir carpeta;

    SesionPrueba sesion;
    sesion.iniciar();
    const QString base = ServidorPrueba::ruta(sesion.ubicacion, QStringLiteral("001/contabil.fdb"));
    bool ok = false;
    ServidorPrueba::instancia().isql(
        base,
        QStringLiteral("create table movimientos (id integer not null primary key, codigo "
                       "char(8), nombre varchar(40), fecha date, creado timestamp, cantidad "
                       "integer, valor numeric(15,2), precio double precision, nota "
                       "varchar(60));\ncommit;\n") +
            insertarFilas(QStringLiteral("movimientos"), kMayor,
                          QStringLiteral(":i, 'M' || lpad(:i, 7, '0'), 'Movimiento de prueba ' || "
                                         ":i, dateadd(mod(:i, 3650) day to date '2020-01-01'), "
                                         "dateadd(:i second to timestamp '2026-01-01 08:00:00'), "
                                         "mod(:i * 7, 1000), mod(:i * 37, 10000000) / 100.0, :i / "
                                         "7.0, 'Nota ' || mod(:i, 97) || ', con coma'")) +
            QStringLiteral("grant select on movimientos to public;\ncommit;\n"),
        &ok);
    if (!ok)
        qFatal("bench_consulta: the rows could not be made");
    auto conexion = ServidorPrueba::instancia().conexionSysdba(base, QStringLiteral("bench"));

    std::printf("%-48s %-14s %10s\n", "figura", "tamaño", "valor");

    // First rows, beside isql-fb's first row line.
    auto* consola = sesion.abrir(new Tfconssql(*sesion.sesion, sesion.marco.get()), true);
    primerasFilas(consola, sentencia(10)); // the reader's attachment is made once
    for (int n : kTamanos) {
        const double isql = medir([&] { return isqlPrimeraFila(carpeta, base, sentencia(n)); });
        const double f2 = medir([&] { return primerasFilas(consola, sentencia(n)); });
        linea("isql-fb: hasta su primera fila", filas(n), isql * 1000, "ms");
        linea("consola: F2 hasta las primeras filas pintadas", filas(n), f2 * 1000, "ms");
        tabla::fila(QStringLiteral("consulta: F2 a primeras filas"), filas(n), f2 * 1000,
                    QStringLiteral("ms"), QStringLiteral("isql-fb primera fila"), isql * 1000,
                    QStringLiteral("< 100 ms"));
    }

    // The whole read of 200,000 × 9.
    const QString sql = sentencia(kLectura);
    const QString tamano = filas(kLectura) + QStringLiteral(" × 9");
    LecturaDirecta directa(base);
    long leidas = 0;
    auto leerDirecta = [&] { return directa.leer(sql, leidas); };
    auto soloDriver = [&] {
        QElapsedTimer reloj;
        reloj.start();
        QSqlQuery query(conexion->database());
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        query.exec(sql);
        const int columnas = query.record().count();
        qint64 n = 0;
        while (query.next())
            for (int i = 0; i < columnas; ++i)
                n += query.value(i).isValid();
        return segundos(reloj);
    };
    auto abrirDataSet = [&] {
        DataSet datos(QStringLiteral("CDatos"), conexion.get());
        datos.setCommandText(sql);
        QElapsedTimer reloj;
        reloj.start();
        datos.open();
        return segundos(reloj);
    };
    // The console's read: the worker's attachment is made before the time.
    DataSet datos(QStringLiteral("CRepAuditor"), conexion.get());
    QueryReader lector(&datos);
    auto leerConsola = [&] {
        datos.close(); // the rows of the run before go outside the time
        QSignalSpy fin(&lector, &QueryReader::finished);
        QElapsedTimer reloj;
        reloj.start();
        lector.start(LecturaFondo::kLimitePredeterminado);
        fin.wait(600000);
        return segundos(reloj);
    };
    datos.setCommandText(sentencia(10));
    leerConsola();
    datos.setCommandText(sql);
    datos.close();
    malloc_trim(0);
    reiniciarPico();
    const long antes = estadoProceso("VmRSS:");
    leerConsola();
    const double picoMB = double(estadoProceso("VmHWM:") - antes) / 1024.0;
    if (datos.rowCount() != kLectura || datos.fieldCount() != 9)
        qFatal("bench_consulta: the console read %d rows", datos.rowCount());
    const double csvMB = tamanoCsv(datos, carpeta);

    // The reads take turns, so that the machine's other work weighs on
    // each alike; the processor time of this process (the server is
    // another) is the client's own work.
    struct Medida {
        std::function<double()> leer;
        std::vector<double> reloj;
        std::vector<double> cpu;
    };
    Medida isqlM{[&] { return isqlCompleto(carpeta, base, sql); }};
    Medida directaM{leerDirecta};
    Medida driverM{soloDriver};
    Medida abrirM{abrirDataSet};
    Medida consolaM{leerConsola};
    for (int vuelta = 0; vuelta < 5; ++vuelta)
        for (Medida* m : {&isqlM, &directaM, &driverM, &abrirM, &consolaM}) {
            const double cpuAntes = cpuDelProceso();
            m->reloj.push_back(m->leer());
            m->cpu.push_back(cpuDelProceso() - cpuAntes);
        }
    if (leidas != kLectura)
        qFatal("bench_consulta: the direct fetch read %ld rows", leidas);
    const double isql = medicion::mediana(isqlM.reloj);
    const double directo = medicion::mediana(directaM.reloj);
    const double driver = medicion::mediana(driverM.reloj);
    const double abrir = medicion::mediana(abrirM.reloj);
    const double consolaLee = medicion::mediana(consolaM.reloj);

    linea("isql-fb: todas las filas a /dev/null", tamano, isql, "s");
    linea("lectura directa (fbclient a columnas)", tamano, directo, "s");
    linea("solo el controlador (un QVariant por valor)", tamano, driver, "s");
    linea("DataSet::open (ventanas sin lectura de fondo)", tamano, abrir, "s");
    linea("consola: lectura completa (hilo y bloques)", tamano, consolaLee, "s");
    linea("CPU del cliente: lectura directa", tamano, medicion::mediana(directaM.cpu), "s");
    linea("CPU del cliente: solo el controlador", tamano, medicion::mediana(driverM.cpu), "s");
    linea("CPU del cliente: DataSet::open", tamano, medicion::mediana(abrirM.cpu), "s");
    linea("CPU del cliente: consola", tamano, medicion::mediana(consolaM.cpu), "s");
    linea("consola: pico de memoria durante la lectura", tamano, picoMB, "MB");
    linea("las mismas filas en CSV", tamano, csvMB, "MB");
    tabla::fila(QStringLiteral("consulta: lectura completa"), tamano, consolaLee,
                QStringLiteral("s"), QStringLiteral("isql-fb"), isql, QStringLiteral("≤ isql-fb"));
    tabla::fila(QStringLiteral("consulta: lectura vs directa"), tamano, consolaLee,
                QStringLiteral("s"), QStringLiteral("fbclient directo"), directo,
                QStringLiteral("≤ 1.15x"));
    tabla::fila(QStringLiteral("consulta: DataSet::open vs directa"), tamano, abrir,
                QStringLiteral("s"), QStringLiteral("fbclient directo"), directo,
                QStringLiteral("≤ 1.15x"));
    tabla::fila(QStringLiteral("consulta: solo el controlador"), tamano, driver,
                QStringLiteral("s"), QStringLiteral("fbclient directo"), directo,
                QStringLiteral("-"));
    tabla::fila(QStringLiteral("consulta: CPU del cliente, lectura vs directa"), tamano,
                medicion::mediana(consolaM.cpu), QStringLiteral("s"),
                QStringLiteral("fbclient directo"), medicion::mediana(directaM.cpu),
                QStringLiteral("-"));
    tabla::fila(QStringLiteral("consulta: memoria de la lectura"), tamano, picoMB,
                QStringLiteral("MB"), QStringLiteral("CSV"), csvMB, QStringLiteral("< 2x"));

    // The largest read with the rows sorted by a text column as they
    // arrive (the administrator clicked its title early), beside the same
    // read unsorted: each block takes its places among the rows shown.
    {
        datos.setCommandText(sentencia(kMayor));
        std::vector<double> sinOrden, conOrden, pausaSin, pausaCon;
        // The longest the window goes without answering during a read: a
        // timer of the main thread meant to fire every 10 ms.
        auto conPausa = [&](std::vector<double>& pausas) {
            QElapsedTimer desde;
            qint64 mayorPausa = 0;
            QTimer latido;
            latido.setInterval(10);
            QObject::connect(&latido, &QTimer::timeout,
                             [&] { mayorPausa = std::max(mayorPausa, desde.restart()); });
            desde.start();
            latido.start();
            const double s = leerConsola();
            pausas.push_back(double(mayorPausa));
            return s;
        };
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            sinOrden.push_back(conPausa(pausaSin));
            const auto ordenar = QObject::connect(&lector, &QueryReader::columnsArrived, [&] {
                datos.setSort({{2, false}});
            });
            conOrden.push_back(conPausa(pausaCon));
            QObject::disconnect(ordenar);
            datos.setSort({});
        }
        if (datos.rowCount() != kMayor)
            qFatal("bench_consulta: the sorted read held %d rows", datos.rowCount());
        const QString mayor = filas(kMayor) + QStringLiteral(" × 9");
        linea("consola: lectura sin orden", mayor, medicion::mediana(sinOrden), "s");
        linea("consola: lectura ordenada por nombre al llegar", mayor, medicion::mediana(conOrden),
              "s");
        linea("consola: mayor pausa de la ventana, sin orden", mayor, medicion::mediana(pausaSin),
              "ms");
        linea("consola: mayor pausa de la ventana, ordenada", mayor, medicion::mediana(pausaCon),
              "ms");
        tabla::fila(QStringLiteral("consulta: lectura ordenada al llegar"), mayor,
                    medicion::mediana(conOrden), QStringLiteral("s"), QStringLiteral("sin orden"),
                    medicion::mediana(sinOrden), QStringLiteral("-"));
        tabla::fila(QStringLiteral("consulta: pausa de la ventana, ordenada al llegar"), mayor,
                    medicion::mediana(pausaCon), QStringLiteral("ms"), QStringLiteral("sin orden"),
                    medicion::mediana(pausaSin), QStringLiteral("-"));
        datos.close();
    }

    // Cancel: a statement that works for minutes before its first row.
    const QString larga =
        QStringLiteral("select count(*) from movimientos a cross join movimientos b");
    std::vector<double> cancelar;
    std::vector<double> siguiente;
    for (int i = 0; i < kVueltas; ++i) {
        consola->Memo1->setPlainText(larga);
        pulsar(consola->SpeedButton5);
        QElapsedTimer espera;
        espera.start();
        esperar([&] { return espera.elapsed() >= 500; }); // the server is at work
        QElapsedTimer reloj;
        reloj.start();
        pulsar(consola->BCancelar);
        esperar([&] { return !consola->lectura->leyendo(); });
        cancelar.push_back(segundos(reloj));
        reloj.restart();
        consola->Memo1->setPlainText(QStringLiteral("select 1 from rdb$database"));
        pulsar(consola->SpeedButton5);
        esperar([&] { return !consola->lectura->leyendo(); });
        siguiente.push_back(segundos(reloj));
        if (consola->CRepAuditor->rowCount() != 1)
            qFatal("bench_consulta: no row after the cancel");
    }
    linea("consola: Cancelar hasta el fin de la lectura", "-", medicion::mediana(cancelar) * 1000,
          "ms");
    linea("consola: la siguiente sentencia, hasta su fila", "-",
          medicion::mediana(siguiente) * 1000, "ms");
    tabla::fila(QStringLiteral("consulta: cancelar"), QStringLiteral("-"),
                medicion::mediana(cancelar) * 1000, QStringLiteral("ms"), QString(), 0,
                QStringLiteral("< 1 s"));
    tabla::fila(QStringLiteral("consulta: sentencia tras cancelar"), QStringLiteral("-"),
                medicion::mediana(siguiente) * 1000, QStringLiteral("ms"), QString(), 0,
                QStringLiteral("al momento"));
    consola->close();
    return 0;
}
