/*
 * Reads a JSON project file into report layouts and runs the selected one against a data
 * connection. The parsing helpers throw Invalid with a bare reason, and parseProjectFile turns it
 * into a ReportError that names the file. ReportProject holds the parsed layouts, the selected
 * index and the parameters. Once a report is selected, pages() builds its pages from a
 * DataConnection found by name among the children of the project's parent; generate() and
 * execute() both go through it, so a report must be selected first.
 */
#include "platform/reports/reportproject.h"

#include "platform/data/dataset.h"
#include "platform/reports/reportsystem.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <climits>
#include <cmath>

namespace platform {

DataConnection::DataConnection(const QString& name, DataSet* dataSet, QObject* parent)
    : QObject(parent)
    , dataSet_(dataSet) {
    setObjectName(name);
}

// ------------------------------------------------------------- project file

namespace {

// Thrown only by the helpers below and caught in parseProjectFile, which adds the file name to the
// reason.
struct Invalid {
    QString reason;
};

ItemStyle styleNamed(const QString& name, ItemStyle fallback) {
    static const QMap<QString, ItemStyle> styles{{QStringLiteral("title"), ItemStyle::Title},
                                                 {QStringLiteral("subtitle"), ItemStyle::Subtitle},
                                                 {QStringLiteral("info"), ItemStyle::Info},
                                                 {QStringLiteral("heading"), ItemStyle::Heading},
                                                 {QStringLiteral("group"), ItemStyle::Group},
                                                 {QStringLiteral("detail"), ItemStyle::Detail},
                                                 {QStringLiteral("summary"), ItemStyle::Summary},
                                                 {QStringLiteral("footer"), ItemStyle::Footer}};
    // A missing style keeps the band's default; an unknown name is an error, and the match is
    // case-sensitive.
    if (name.isEmpty())
        return fallback;
    if (!styles.contains(name))
        throw Invalid{QStringLiteral("estilo desconocido \"%1\"").arg(name)};
    return styles.value(name);
}

QList<ReportLine> bandsOf(const QJsonValue& value, ItemStyle fallback) {
    QList<ReportLine> lines;
    // Each entry is either a plain string, which becomes left text in the default style, or an
    // object with left, center, right and style. A value that is not an array gives no lines.
    for (const QJsonValue& entry : value.toArray()) {
        ReportLine line;
        line.style = fallback;
        if (entry.isString()) {
            line.left = entry.toString();
        } else {
            const QJsonObject object = entry.toObject();
            line.left = object.value(QLatin1String("left")).toString();
            line.center = object.value(QLatin1String("center")).toString();
            line.right = object.value(QLatin1String("right")).toString();
            line.style = styleNamed(object.value(QLatin1String("style")).toString(), fallback);
        }
        lines << line;
    }
    return lines;
}

// A whole number of the file; absent, the fallback.
int integerOf(const QJsonValue& value, int fallback, const QString& what) {
    if (value.isUndefined())
        return fallback;
    const double number = value.toDouble();
    // Rejects non-numbers, an explicit null, fractions such as 10.5, and values outside int such
    // as 3e10; only an absent key takes the fallback.
    if (!value.isDouble() || number != std::trunc(number) || number < INT_MIN || number > INT_MAX)
        throw Invalid{QStringLiteral("%1 no es un número entero").arg(what)};
    return int(number);
}

Qt::Alignment alignNamed(const QString& name) {
    if (name == QLatin1String("right"))
        return Qt::AlignRight;
    if (name == QLatin1String("center"))
        return Qt::AlignHCenter;
    // Any other text, including an absent value, aligns left.
    return Qt::AlignLeft;
}

QPageLayout pageOf(const QJsonObject& page) {
    static const QMap<QString, QPageSize::PageSizeId> sizes{
        {QStringLiteral("letter"), QPageSize::Letter},
        {QStringLiteral("legal"), QPageSize::Legal},
        {QStringLiteral("a4"), QPageSize::A4}};
    // The size defaults to letter and is matched without regard to case; the error message quotes
    // it as written.
    const QString size = page.value(QLatin1String("size")).toString(QStringLiteral("letter"));
    if (!sizes.contains(size.toLower()))
        throw Invalid{QStringLiteral("tamaño de página desconocido \"%1\"").arg(size)};
    // Only the exact text "landscape" rotates the page; any other value gives portrait.
    const bool landscape =
        page.value(QLatin1String("orientation")).toString() == QLatin1String("landscape");
    // The page carries no margins here because they are kept in the layout's own margin fields
    // below.
    return QPageLayout(QPageSize(sizes.value(size.toLower())),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

ReportLayout layoutOf(const QJsonObject& object) {
    ReportLayout layout;
    layout.name = object.value(QLatin1String("name")).toString();
    if (layout.name.isEmpty())
        throw Invalid{QStringLiteral("un reporte no tiene nombre")};
    layout.description = object.value(QLatin1String("description")).toString();
    layout.connection = object.value(QLatin1String("connection")).toString();
    const QJsonObject page = object.value(QLatin1String("page")).toObject();
    layout.page = pageOf(page);
    const QJsonValue margins = page.value(QLatin1String("margins"));
    if (!margins.isUndefined()) {
        // Four whole numbers in the order left, top, right, bottom; when the key is absent the
        // layout's own margin defaults stay.
        const QJsonArray four = margins.toArray();
        const QString what = QStringLiteral("un margen de \"%1\"").arg(layout.name);
        if (four.size() != 4)
            throw Invalid{
                QStringLiteral("los márgenes de \"%1\" no son cuatro números").arg(layout.name)};
        layout.marginLeft = integerOf(four[0], 0, what);
        layout.marginTop = integerOf(four[1], 0, what);
        layout.marginRight = integerOf(four[2], 0, what);
        layout.marginBottom = integerOf(four[3], 0, what);
    }
    layout.header = bandsOf(object.value(QLatin1String("header")), ItemStyle::Info);
    for (const QJsonValue& entry : object.value(QLatin1String("columns")).toArray()) {
        const QJsonObject c = entry.toObject();
        ReportColumn column;
        column.field = c.value(QLatin1String("field")).toString();
        // The title defaults to the field name and the width to 10.
        column.title = c.value(QLatin1String("title")).toString(column.field);
        column.width =
            integerOf(c.value(QLatin1String("width")), 10,
                      QStringLiteral("el ancho de una columna de \"%1\"").arg(layout.name));
        column.align = alignNamed(c.value(QLatin1String("align")).toString());
        column.wrap = c.value(QLatin1String("wrap")).toBool();
        if (column.field.isEmpty() || column.width <= 0)
            throw Invalid{
                QStringLiteral("columna sin campo o sin ancho en \"%1\"").arg(layout.name)};
        layout.columns << column;
    }
    for (const QJsonValue& entry : object.value(QLatin1String("groups")).toArray()) {
        const QJsonObject g = entry.toObject();
        ReportGroup group;
        group.field = g.value(QLatin1String("field")).toString();
        group.header = bandsOf(g.value(QLatin1String("header")), ItemStyle::Group);
        group.footer = bandsOf(g.value(QLatin1String("footer")), ItemStyle::Summary);
        if (group.field.isEmpty())
            throw Invalid{QStringLiteral("grupo sin campo en \"%1\"").arg(layout.name)};
        layout.groups << group;
    }
    layout.summary = bandsOf(object.value(QLatin1String("summary")), ItemStyle::Summary);
    layout.footer = bandsOf(object.value(QLatin1String("footer")), ItemStyle::Footer);
    // A layout can pass every field check here and still be rejected by layoutProblem.
    const QString problem = layoutProblem(layout);
    if (!problem.isEmpty())
        throw Invalid{problem};
    return layout;
}

} // namespace

QList<ReportLayout> readProjectFile(const QString& fileName) {
    QFile file(fileName);
    // A missing file and an unreadable one give different messages.
    if (!file.exists())
        throw ReportError(
            QStringLiteral("No se encontró el archivo de reportes \"%1\"").arg(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("No se pudo leer el archivo de reportes \"%1\": %2")
                              .arg(fileName, file.errorString()));
    return parseProjectFile(file.readAll(), fileName);
}

QList<ReportLayout> parseProjectFile(const QByteArray& contents, const QString& fileName) {
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(contents, &parseError);
    const auto invalid = [&fileName](const QString& reason) {
        return ReportError(
            QStringLiteral("El archivo de reportes \"%1\" no es válido: %2").arg(fileName, reason));
    };
    // A JSON syntax error rejects the whole file.
    if (parseError.error != QJsonParseError::NoError)
        throw invalid(parseError.errorString());
    QList<ReportLayout> layouts;
    try {
        // A top level that is not an object, or has no "reports" array, gives an empty list and
        // the "no reports" error below. The first invalid layout rejects the whole file.
        for (const QJsonValue& entry : json.object().value(QLatin1String("reports")).toArray())
            layouts << layoutOf(entry.toObject());
    } catch (const Invalid& error) {
        throw invalid(error.reason);
    }
    if (layouts.isEmpty())
        throw invalid(QStringLiteral("no tiene reportes"));
    return layouts;
}

// ------------------------------------------------------------- project

ReportProject::ReportProject(QObject* parent, const QString& name)
    : QObject(parent) {
    setObjectName(name);
}

QString ReportProject::projectPath(const QString& folder, const QString& designName) {
    // Backslashes become forward slashes, so a design name such as "ventas\mes" resolves to
    // "ventas/mes" inside the folder.
    return QDir(folder).filePath(QString(designName).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

void ReportProject::open() {
    // If reading throws, the assignment never happens and the previous layouts, selection and open
    // state stay as they were.
    reports_ = readProjectFile(projectFile);
    // Opening clears any earlier selection, so a report has to be selected again.
    selected_ = -1;
    open_ = true;
}

void ReportProject::close() {
    open_ = false;
    reports_.clear();
    selected_ = -1;
}

QStringList ReportProject::reportNames() const {
    QStringList names;
    for (const ReportLayout& layout : reports_)
        names << layout.name;
    return names;
}

void ReportProject::selectReport(const QString& name) {
    // Names must match exactly, and with duplicate names the first one wins.
    const int found = int(reportNames().indexOf(name));
    if (found < 0)
        throw ReportError(QStringLiteral("El archivo de reportes \"%1\" no tiene el reporte \"%2\"")
                              .arg(projectFile, name));
    selected_ = found;
}

const ReportLayout* ReportProject::selectedReport() const {
    return selected_ >= 0 ? &reports_[selected_] : nullptr;
}

void ReportProject::setParam(const QString& name, const QString& value) {
    // Keys are stored in lower case, so param lookups ignore case.
    params_.insert(name.toLower(), value);
}

QString ReportProject::param(const QString& name) const {
    return params_.value(name.toLower());
}

std::unique_ptr<ReportPages> ReportProject::pages() const {
    const ReportLayout* layout = selectedReport();
    if (!layout)
        throw ReportError(QStringLiteral("No se ha escogido el reporte a imprimir."));
    const DataConnection* connection =
        parent() ? parent()->findChild<DataConnection*>(layout->connection) : nullptr;
    if (!connection || !connection->dataSet())
        throw ReportError(QStringLiteral("No existe la conexión de datos \"%1\" del reporte \"%2\"")
                              .arg(layout->connection, layout->name));
    Dialogs& dialogs = Dialogs::instance();
    ReportContext context;
    // The parameters are copied, so later setParam calls do not change pages already built.
    context.params = params_;
    context.now = dialogs.now();
    context.dateFormat = dialogs.shortDateFormat();
    context.timeFormat = dialogs.longTimeFormat();
    return std::make_unique<ReportPages>(*layout, *connection->dataSet(), context);
}

ReportDocument ReportProject::generate(const std::function<void(int page)>& progress) const {
    const std::unique_ptr<ReportPages> report = pages();
    // All pages are counted first, reporting each one through progress, and then collected into
    // the document.
    report->countPages(progress);
    return collectPages(*report);
}

void ReportProject::execute() {
    if (!engine)
        throw ReportError(QStringLiteral("El proyecto de reportes no tiene sistema de reportes."));
    // The engine receives a factory rather than pages, so the layout and connection checks in
    // pages() run whenever the engine calls it.
    engine->execute([this] { return std::unique_ptr<PageSource>(pages()); });
}

} // namespace platform
