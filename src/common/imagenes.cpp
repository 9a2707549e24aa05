#include "common/imagenes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace imagenes {

namespace {
const QColor kAzul(0x2f, 0x6f, 0xb3);
const QColor kVerde(0x3f, 0xa3, 0x7a);
const QColor kClaro(0xe8, 0xf1, 0xfb);

QPixmap lienzo(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Three rising bars in a rounded square: the mark of the console.
void marca(QPainter& p, const QRectF& r) {
    QLinearGradient fondo(r.topLeft(), r.bottomRight());
    fondo.setColorAt(0, kAzul);
    fondo.setColorAt(1, kVerde);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawRoundedRect(r, r.width() * 0.2, r.width() * 0.2);
    p.setBrush(Qt::white);
    const qreal w = r.width() / 7;
    for (int i = 0; i < 3; ++i) {
        const qreal h = r.height() * (0.25 + 0.2 * i);
        p.drawRoundedRect(
            QRectF(r.left() + w * (1 + 2 * i), r.bottom() - r.height() * 0.15 - h, w, h), 2, 2);
    }
}
} // namespace

QPixmap logo(const QSize& size) {
    QPixmap pixmap = lienzo(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal lado = size.height();
    marca(p, QRectF(0, 0, lado, lado));
    if (size.width() <= lado + 8)
        return pixmap; // square: the mark alone (the window icons)
    QFont letra(QStringLiteral("Sans"));
    letra.setBold(true);
    letra.setPixelSize(int(lado * 0.45));
    p.setFont(letra);
    p.setPen(kClaro);
    p.drawText(QRectF(lado + 8, 0, size.width() - lado - 8, lado), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Orvilex"));
    return pixmap;
}

QPixmap sello(const QSize& size) {
    QPixmap pixmap = lienzo(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(2, 2, size.width() - 4, size.height() - 4);
    p.setPen(QPen(kClaro, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
    // A key: the console keeps the suite's doors.
    p.setBrush(kClaro);
    const qreal c = r.center().y();
    p.drawEllipse(QPointF(r.left() + r.width() * 0.35, c), r.width() * 0.12, r.width() * 0.12);
    p.drawRect(QRectF(r.left() + r.width() * 0.42, c - 2, r.width() * 0.35, 4));
    p.drawRect(QRectF(r.left() + r.width() * 0.68, c, 4, r.height() * 0.12));
    return pixmap;
}

QPixmap panel(const QSize& size) {
    QPixmap pixmap = lienzo(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal lado = std::min(size.width(), size.height()) * 0.8;
    marca(p, QRectF((size.width() - lado) / 2, (size.height() - lado) / 2, lado, lado));
    return pixmap;
}

namespace {
const QColor kTinta(0x24, 0x3b, 0x55);

// A sheet of paper with ruled lines, in a square of side 1.
void hoja(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kTinta, 0.04));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 0.05, 0.05);
    p.setPen(QPen(kAzul, 0.05, Qt::SolidLine, Qt::RoundCap));
    for (qreal y = r.top() + 0.2; y < r.bottom() - 0.1; y += 0.14)
        p.drawLine(QPointF(r.left() + 0.1, y), QPointF(r.right() - 0.1, y));
}

void persona(QPainter& p, const QPointF& centro, qreal escala, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centro + QPointF(0, -0.16 * escala), 0.12 * escala, 0.12 * escala);
    QPainterPath hombros;
    const QRectF cuerpo(centro.x() - 0.22 * escala, centro.y(), 0.44 * escala, 0.4 * escala);
    hombros.addRoundedRect(cuerpo, 0.2 * escala, 0.2 * escala);
    p.drawPath(hombros);
}

// The pictures in a square of side 1 (the painter is scaled to the icon).
void dibujar(QPainter& p, imagenes::Herramienta cual) {
    using H = imagenes::Herramienta;
    switch (cual) {
    case H::Impresoras:
        p.setPen(QPen(kTinta, 0.04));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0.28, 0.08, 0.44, 0.3)); // paper in
        p.setBrush(kAzul);
        p.drawRoundedRect(QRectF(0.08, 0.34, 0.84, 0.36), 0.08, 0.08);
        p.setBrush(kVerde);
        p.drawEllipse(QPointF(0.8, 0.45), 0.04, 0.04);
        hoja(p, QRectF(0.26, 0.58, 0.48, 0.36)); // paper out
        break;
    case H::Usuarios:
        persona(p, QPointF(0.64, 0.4), 1.0, kVerde);
        persona(p, QPointF(0.38, 0.5), 1.2, kAzul);
        break;
    case H::Configuracion:
        for (int i = 0; i < 3; ++i) {
            const qreal y = 0.22 + 0.28 * i;
            const qreal x = i == 1 ? 0.66 : 0.34 + 0.1 * i;
            p.setPen(QPen(kTinta, 0.06, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0.1, y), QPointF(0.9, y));
            p.setPen(QPen(kTinta, 0.04));
            p.setBrush(i == 1 ? kVerde : kAzul);
            p.drawEllipse(QPointF(x, y), 0.1, 0.1);
        }
        break;
    case H::Auditoria:
        hoja(p, QRectF(0.12, 0.06, 0.58, 0.78));
        p.setPen(QPen(kTinta, 0.08, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(QColor(0xe8, 0xf1, 0xfb));
        p.drawEllipse(QPointF(0.62, 0.62), 0.17, 0.17);
        p.drawLine(QPointF(0.74, 0.74), QPointF(0.9, 0.9));
        break;
    case H::Procedimientos: {
        p.setPen(Qt::NoPen);
        p.setBrush(kAzul);
        p.drawEllipse(QPointF(0.5, 0.5), 0.42, 0.42);
        p.setBrush(Qt::white);
        const QPointF triangulo[] = {{0.4, 0.3}, {0.72, 0.5}, {0.4, 0.7}};
        p.drawPolygon(triangulo, 3);
        break;
    }
    case H::Consulta: {
        p.setPen(QPen(kTinta, 0.04));
        p.setBrush(kAzul);
        const QRectF cuerpo(0.18, 0.2, 0.64, 0.62);
        p.drawRect(QRectF(cuerpo.left(), 0.2, cuerpo.width(), 0.6));
        p.setBrush(kVerde);
        for (qreal y : {0.8, 0.6, 0.4})
            p.drawEllipse(QRectF(cuerpo.left(), y - 0.09, cuerpo.width(), 0.18));
        p.setBrush(QColor(0xe8, 0xf1, 0xfb));
        p.drawEllipse(QRectF(cuerpo.left(), 0.11, cuerpo.width(), 0.18));
        break;
    }
    case H::Script:
        p.setPen(QPen(kTinta, 0.04));
        p.setBrush(kTinta);
        p.drawRoundedRect(QRectF(0.06, 0.14, 0.88, 0.72), 0.08, 0.08);
        p.setPen(QPen(QColor(0x8f, 0xe3, 0xb8), 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        {
            const QPointF signo[] = {{0.2, 0.36}, {0.36, 0.5}, {0.2, 0.64}};
            p.drawPolyline(signo, 3);
        }
        p.drawLine(QPointF(0.44, 0.66), QPointF(0.7, 0.66));
        break;
    case H::Seguridad: {
        // A shield with a tick.
        QPainterPath escudo;
        escudo.moveTo(0.5, 0.06);
        escudo.lineTo(0.86, 0.2);
        escudo.cubicTo(0.86, 0.62, 0.7, 0.82, 0.5, 0.94);
        escudo.cubicTo(0.3, 0.82, 0.14, 0.62, 0.14, 0.2);
        escudo.closeSubpath();
        p.setPen(QPen(kTinta, 0.04));
        p.setBrush(kAzul);
        p.drawPath(escudo);
        p.setPen(QPen(Qt::white, 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF visto[] = {{0.32, 0.5}, {0.46, 0.64}, {0.7, 0.36}};
        p.drawPolyline(visto, 3);
        break;
    }
    }
}

// Names of the freedesktop icon specification, the first the theme has.
QStringList nombresDelTema(imagenes::Herramienta cual) {
    using H = imagenes::Herramienta;
    switch (cual) {
    case H::Impresoras:
        return {QStringLiteral("printer"), QStringLiteral("document-print")};
    case H::Usuarios:
        return {QStringLiteral("system-users"), QStringLiteral("user-group")};
    case H::Configuracion:
        return {QStringLiteral("preferences-system"), QStringLiteral("preferences-other")};
    case H::Auditoria:
        return {QStringLiteral("x-office-document"), QStringLiteral("document-print-preview")};
    case H::Procedimientos:
        return {QStringLiteral("system-run"), QStringLiteral("applications-system")};
    case H::Consulta:
        return {QStringLiteral("network-server-database"), QStringLiteral("server-database"),
                QStringLiteral("office-database")};
    case H::Script:
        return {QStringLiteral("utilities-terminal"), QStringLiteral("text-x-script")};
    case H::Seguridad:
        return {QStringLiteral("security-high"), QStringLiteral("dialog-password"),
                QStringLiteral("system-lock-screen")};
    }
    return {};
}
} // namespace

QPixmap dibujoHerramienta(Herramienta cual, int lado) {
    QPixmap pixmap = lienzo(QSize(lado, lado));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(lado, lado);
    dibujar(p, cual);
    return pixmap;
}

QIcon herramienta(Herramienta cual) {
    for (const QString& nombre : nombresDelTema(cual))
        if (QIcon::hasThemeIcon(nombre))
            return QIcon::fromTheme(nombre);
    QIcon propio;
    for (int lado : {16, 24, 32, 48, 64})
        propio.addPixmap(dibujoHerramienta(cual, lado));
    return propio;
}

} // namespace imagenes
