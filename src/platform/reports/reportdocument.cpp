#include "platform/reports/reportdocument.h"

#include <QDataStream>
#include <QFile>
#include <QRectF>
#include <QSaveFile>
#include <cmath>

namespace platform {

namespace {
constexpr quint32 kMagic = 0x4E445231; // "NDR1"
constexpr quint16 kVersion = 1;

QString cannotWrite(const QString& fileName, const QString& reason) {
    return QStringLiteral("No se pudo escribir el archivo \"%1\": %2").arg(fileName, reason);
}
} // namespace

int pageColumnsOf(const QPageLayout& layout) {
    return int(std::lround(layout.fullRect(QPageLayout::Inch).width() * kCellsPerInchX));
}

int pageLinesOf(const QPageLayout& layout) {
    return int(std::lround(layout.fullRect(QPageLayout::Inch).height() * kCellsPerInchY));
}

ReportDocument collectPages(PageSource& pages) {
    ReportDocument document;
    document.title = pages.title();
    document.layout = pages.pageLayout();
    const int count = pages.pageCount();
    document.pages.reserve(count);
    for (int p = 0; p < count; ++p)
        document.pages.append(pages.page(p));
    return document;
}

void saveSnapshot(PageSource& pages, const QString& fileName,
                  const std::function<void(int page)>& progress) {
    const int count = pages.pageCount();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(cannotWrite(fileName, file.errorString()));
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    const QPageLayout layout = pages.pageLayout();
    const QPageSize size = layout.pageSize();
    out << kMagic << kVersion << pages.title() << qint32(size.id()) << size.size(QPageSize::Point)
        << qint32(layout.orientation()) << qint32(count);
    for (int p = 0; p < count; ++p) {
        if (progress)
            progress(p + 1);
        const ReportPage page = pages.page(p);
        out << qint32(page.items.size());
        for (const PageItem& item : page.items)
            out << quint8(item.kind) << quint8(item.style) << quint32(item.align)
                << qint32(item.column) << qint32(item.line) << qint32(item.width)
                << qint32(item.height) << item.text;
    }
    if (!file.commit())
        throw ReportError(cannotWrite(fileName, file.errorString()));
}

void saveSnapshot(const ReportDocument& document, const QString& fileName) {
    DocumentPages pages(document);
    saveSnapshot(pages, fileName);
}

ReportDocument loadSnapshot(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("No se encontró el archivo \"%1\"").arg(fileName));
    return readSnapshot(file, fileName);
}

QString itemProblem(const PageItem& item, int pageColumns, int pageLines) {
    if (item.width < 0 || item.height < 1)
        return QStringLiteral("un elemento tiene medidas no válidas (ancho %1, alto %2)")
            .arg(item.width)
            .arg(item.height);
    if (item.column < 0 || item.line < 0 || qint64(item.column) + item.width > pageColumns ||
        qint64(item.line) + item.height > pageLines)
        return QStringLiteral("un elemento sale de la hoja (columna %1, línea %2, ancho %3, alto "
                              "%4; la hoja tiene %5 columnas y %6 líneas)")
            .arg(item.column)
            .arg(item.line)
            .arg(item.width)
            .arg(item.height)
            .arg(pageColumns)
            .arg(pageLines);
    return QString();
}

namespace {

constexpr double kMaxPagePoints = 200 * 72.0; // 200 inches a side

// Why a snapshot is refused.
struct Damaged {
    QString reason;
};

// The page size a snapshot names; an invalid size for an unknown one.
QPageSize pageSizeOf(qint32 id, const QSizeF& points) {
    if (id < 0 || id > QPageSize::LastPageSize)
        return QPageSize();
    if (id != QPageSize::Custom)
        return QPageSize(QPageSize::PageSizeId(id));
    const auto sane = [](double side) { return side >= 1 && side <= kMaxPagePoints; };
    if (!sane(points.width()) || !sane(points.height()))
        return QPageSize();
    return QPageSize(points, QPageSize::Point);
}

PageItem readItem(QDataStream& in) {
    PageItem item;
    quint8 kind = 0, style = 0;
    quint32 align = 0;
    qint32 column = 0, line = 0, width = 0, height = 0;
    in >> kind >> style >> align >> column >> line >> width >> height >> item.text;
    if (kind > quint8(PageItem::Kind::Rule))
        throw Damaged{QStringLiteral("un elemento es de una clase desconocida (%1)").arg(kind)};
    if (style > quint8(ItemStyle::Footer))
        throw Damaged{QStringLiteral("un elemento tiene un estilo desconocido (%1)").arg(style)};
    if (align & ~quint32(Qt::AlignHorizontal_Mask))
        throw Damaged{
            QStringLiteral("un elemento tiene una alineación desconocida (%1)").arg(align)};
    item.kind = PageItem::Kind(kind);
    item.style = ItemStyle(style);
    item.align = Qt::Alignment(align);
    item.column = column;
    item.line = line;
    item.width = width;
    item.height = height;
    return item;
}

} // namespace

ReportDocument readSnapshot(QIODevice& device, const QString& fileName) {
    QDataStream in(&device);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (magic != kMagic || version != kVersion)
        throw ReportError(
            QStringLiteral("El archivo \"%1\" no es una página de reporte guardada").arg(fileName));
    const Damaged truncated{QStringLiteral("termina antes de tiempo")};
    ReportDocument document;
    try {
        qint32 sizeId = 0, orientation = 0, pages = 0;
        QSizeF points;
        in >> document.title >> sizeId >> points >> orientation >> pages;
        if (in.status() != QDataStream::Ok)
            throw truncated;
        const QPageSize size = pageSizeOf(sizeId, points);
        if (!size.isValid())
            throw Damaged{QStringLiteral("tamaño de página desconocido (%1)").arg(sizeId)};
        if (orientation != QPageLayout::Portrait && orientation != QPageLayout::Landscape)
            throw Damaged{
                QStringLiteral("orientación de página desconocida (%1)").arg(orientation)};
        if (pages < 0)
            throw Damaged{QStringLiteral("número de páginas no válido (%1)").arg(pages)};
        document.layout = QPageLayout(size, QPageLayout::Orientation(orientation), QMarginsF());
        const int columns = document.pageColumns();
        const int lines = document.pageLines();
        for (qint32 p = 0; p < pages; ++p) {
            ReportPage page;
            qint32 items = 0;
            in >> items;
            if (items < 0)
                throw Damaged{QStringLiteral("número de elementos no válido (%1)").arg(items)};
            for (qint32 i = 0; i < items && in.status() == QDataStream::Ok; ++i) {
                const PageItem item = readItem(in);
                const QString problem = itemProblem(item, columns, lines);
                if (in.status() == QDataStream::Ok && !problem.isEmpty())
                    throw Damaged{QStringLiteral("página %1: %2").arg(p + 1).arg(problem)};
                page.items << item;
            }
            if (in.status() != QDataStream::Ok)
                throw truncated;
            document.pages << page;
        }
    } catch (const Damaged& damaged) {
        throw ReportError(
            QStringLiteral("El archivo \"%1\" está dañado: %2").arg(fileName, damaged.reason));
    }
    return document;
}

} // namespace platform
