#include "report/ReportPainter.h"

#include "report/ReportFonts.h"
#include "report/ReportObject.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace tesmarin {

namespace {

constexpr qreal kMmPerInch = 25.4;
// Space between a text box's edge and its text, in 96-dpi pixels.
constexpr qreal kTextGapX = 2;
constexpr qreal kTextGapY = 1;

struct Units {
    qreal perMm;
    qreal perPx;
};

Units unitsOf(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    const qreal dpi = device->logicalDpiY();
    return {dpi / kMmPerInch, dpi / 96.0};
}

QRectF toDevice(const QRectF& mm, const QPointF& origin, const Units& units) {
    return {(mm.x() + origin.x()) * units.perMm, (mm.y() + origin.y()) * units.perMm,
            mm.width() * units.perMm, mm.height() * units.perMm};
}

QPen framePen(const ReportObject& object, const Units& units, qreal minimumPx) {
    QPen pen(object.frameColor, qMax(object.frameWidthPx, minimumPx) * units.perPx);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// The glyph that vertical writing uses for a character whose horizontal form
// would lie on its side.
QChar verticalForm(QChar c) {
    switch (c.unicode()) {
    case 0x3010:
        return QChar(0xFE3B); // 【
    case 0x3011:
        return QChar(0xFE3C); // 】
    case 0xFF08:
        return QChar(0xFE35); // （
    case 0xFF09:
        return QChar(0xFE36); // ）
    case 0x300C:
        return QChar(0xFE41); // 「
    case 0x300D:
        return QChar(0xFE42); // 」
    case 0x3001:
        return QChar(0xFE11); // 、
    case 0x3002:
        return QChar(0xFE12); // 。
    case 0x30FC:
        return QChar(0xFE31); // ー
    case 0xFF1A:
        return QChar(0xFE13); // ：
    default:
        return c;
    }
}

QString normalizedLines(const QString& text) {
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// Lines are set one em apart (plus a small leading between lines), with the
// baseline where a Japanese face puts the bottom of its ideographic box: the
// line box then matches the character height the templates are designed with,
// whatever ascent and descent the substituted face declares.
constexpr qreal kBaselineInEm = 0.88;
constexpr qreal kLeadingPx = 2;

qreal emOf(const QFont& font, const QPaintDevice* device) {
    return font.pointSizeF() * device->logicalDpiY() / 72.0;
}

// Text laid out in paragraphs of wrapped lines, positioned from y = 0.
struct TextBlock {
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    qreal height = 0;
    int lines = 0;
};

TextBlock layoutText(const QString& text, const QFont& font, QPaintDevice* device, qreal width,
                     Qt::Alignment alignment, bool wrap) {
    TextBlock block;
    const qreal em = emOf(font, device);
    const qreal leading = kLeadingPx * device->logicalDpiY() / 96.0;
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    const QStringList paragraphs = normalizedLines(text).split(QLatin1Char('\n'));
    qreal top = 0;
    for (const QString& paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font, device);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            if (block.lines > 0)
                top += leading;
            line.setPosition(QPointF(0, top + kBaselineInEm * em - line.ascent()));
            top += em;
            ++block.lines;
        }
        layout->endLayout();
        block.paragraphs.push_back(std::move(layout));
    }
    block.height = top;
    return block;
}

qreal verticalOffset(Qt::Alignment alignment, qreal available, qreal used) {
    if (used >= available)
        return 0; // too tall: keep the start in view, the rest is cut at the box
    if (alignment & Qt::AlignBottom)
        return available - used;
    if (alignment & Qt::AlignVCenter)
        return (available - used) / 2;
    return 0;
}

void drawVerticalWriting(QPainter& painter, const QRectF& inner, const ReportObject& object,
                         const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font, painter.device());
    const qreal step = emOf(font, painter.device());
    QString glyphs;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        const QChar vertical = verticalForm(c);
        glyphs.append(vertical != c && metrics.inFont(vertical) ? vertical : c);
    }
    const qreal used = step * glyphs.size();
    qreal y = inner.top() + verticalOffset(object.alignment, inner.height(), used);
    for (const QChar c : std::as_const(glyphs)) {
        const qreal width = metrics.horizontalAdvance(c);
        painter.drawText(QPointF(inner.center().x() - width / 2, y + kBaselineInEm * step), QString(c));
        y += step;
    }
}

void drawTextObject(QPainter& painter, const QRectF& box, const ReportObject& object, const QString& text,
                    const Units& units) {
    if (object.fillColor.isValid())
        painter.fillRect(box, object.fillColor);
    if (object.frameWidthPx > 0) {
        painter.setPen(framePen(object, units, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
    if (text.isEmpty())
        return;

    const QFont font = reportFont(object);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(object.textColor);
    const qreal gapX = kTextGapX * units.perPx;
    const qreal gapY = kTextGapY * units.perPx;

    if (object.isVerticalWriting()) {
        drawVerticalWriting(painter, box.adjusted(gapX, gapY, -gapX, -gapY), object, text, font);
        painter.restore();
        return;
    }

    // A rotated text is laid out in a box of the rotated size around the centre.
    const bool sideways = object.rotation == 90 || object.rotation == 270;
    const QSizeF size = sideways ? QSizeF(box.height(), box.width()) : box.size();
    painter.translate(box.center());
    if (object.rotation != 0)
        painter.rotate(-object.rotation);
    const QRectF inner =
        QRectF(QPointF(-size.width() / 2, -size.height() / 2), size).adjusted(gapX, gapY, -gapX, -gapY);
    const TextBlock block =
        layoutText(text, font, painter.device(), inner.width(), object.alignment, object.wordWrap);
    const qreal top = inner.top() + verticalOffset(object.alignment, inner.height(), block.height);
    for (const auto& layout : block.paragraphs)
        layout->draw(&painter, QPointF(inner.left(), top));
    painter.restore();
}

void drawCheckBox(QPainter& painter, const QRectF& box, const ReportObject& object, const Units& units) {
    if (object.fillColor.isValid())
        painter.fillRect(box, object.fillColor);
    painter.setPen(framePen(object, units, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    if (!object.checked)
        return;
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.18, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.78);
    tick.lineTo(box.left() + box.width() * 0.84, box.top() + box.height() * 0.2);
    QPen pen(object.frameColor, qMax(1.5 * units.perPx, box.width() * 0.13));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setPen(pen);
    painter.drawPath(tick);
    painter.restore();
}

} // namespace

void paintReportObject(QPainter& painter, const ReportObject& object, const QPointF& bandOrigin,
                       const QString& text) {
    if (!object.visible)
        return;
    const Units units = unitsOf(painter);
    const QRectF box = toDevice(object.rect, bandOrigin, units);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (object.kind) {
    case ReportObjectKind::Text:
        drawTextObject(painter, box, object, text, units);
        break;
    case ReportObjectKind::CheckBox:
        drawCheckBox(painter, box, object, units);
        break;
    case ReportObjectKind::Ellipse:
        painter.setPen(framePen(object, units, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box);
        break;
    case ReportObjectKind::Rectangle:
        if (object.fillColor.isValid())
            painter.fillRect(box, object.fillColor);
        if (object.frameWidthPx > 0) {
            painter.setPen(framePen(object, units, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
        break;
    case ReportObjectKind::Line:
        painter.setPen(framePen(object, units, 1));
        painter.drawLine(box.topLeft(), box.bottomRight());
        break;
    }
    painter.restore();
}

bool reportTextFits(const ReportObject& object, const QString& text, QPainter& painter) {
    if (object.kind != ReportObjectKind::Text || text.isEmpty())
        return true;
    const Units units = unitsOf(painter);
    const QRectF box = toDevice(object.rect, QPointF(), units);
    const QFont font = reportFont(object);
    const qreal gapX = kTextGapX * units.perPx;
    const qreal gapY = kTextGapY * units.perPx;
    // A small tolerance for rounding of glyph metrics.
    const qreal slack = 0.05 * units.perMm;
    if (object.isVerticalWriting()) {
        return emOf(font, painter.device()) * text.size() <= box.height() - 2 * gapY + slack;
    }
    const bool sideways = object.rotation == 90 || object.rotation == 270;
    const QSizeF size = sideways ? QSizeF(box.height(), box.width()) : box.size();
    const qreal width = size.width() - 2 * gapX;
    const TextBlock block =
        layoutText(text, font, painter.device(), width, object.alignment, object.wordWrap);
    if (block.height > size.height() - 2 * gapY + slack)
        return false;
    for (const auto& layout : block.paragraphs) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            if (layout->lineAt(i).naturalTextWidth() > width + slack)
                return false;
        }
    }
    return true;
}

} // namespace tesmarin

namespace tesmarin {

QList<QRectF> reportGlyphCells(const ReportObject& object, const QString& text, QPainter& painter) {
    QList<QRectF> cells;
    if (object.kind != ReportObjectKind::Text || text.isEmpty() || !object.visible)
        return cells;
    const Units units = unitsOf(painter);
    const QRectF box = toDevice(object.rect, QPointF(), units);
    const QFont font = reportFont(object);
    const qreal em = emOf(font, painter.device());
    const qreal gapX = kTextGapX * units.perPx;
    const qreal gapY = kTextGapY * units.perPx;
    const QRectF inner = box.adjusted(gapX, gapY, -gapX, -gapY);
    auto toMm = [&](const QRectF& device) {
        return QRectF(device.x() / units.perMm, device.y() / units.perMm, device.width() / units.perMm,
                      device.height() / units.perMm);
    };
    if (object.isVerticalWriting()) {
        qsizetype count = 0;
        for (const QChar c : text)
            count += (c == QLatin1Char('\n') || c == QLatin1Char('\r')) ? 0 : 1;
        qreal y = inner.top() + verticalOffset(object.alignment, inner.height(), em * count);
        for (const QChar c : text) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                continue;
            if (!c.isSpace())
                cells.append(toMm(QRectF(inner.center().x() - em / 2, y, em, em)));
            y += em;
        }
        return cells;
    }
    if (object.rotation != 0) {
        cells.append(object.rect);
        return cells;
    }
    const TextBlock block =
        layoutText(text, font, painter.device(), inner.width(), object.alignment, object.wordWrap);
    const qreal top = inner.top() + verticalOffset(object.alignment, inner.height(), block.height);
    for (const auto& layout : block.paragraphs) {
        const QString paragraph = layout->text();
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            const qreal baseline = top + line.y() + line.ascent();
            for (int i = line.textStart(); i < line.textStart() + line.textLength(); ++i) {
                const QChar c = paragraph.at(i);
                if (c.isSpace() || c.isLowSurrogate())
                    continue;
                const int next = c.isHighSurrogate() ? i + 2 : i + 1;
                const qreal x1 = line.cursorToX(i);
                const qreal x2 = line.cursorToX(next);
                cells.append(toMm(
                    QRectF(inner.left() + qMin(x1, x2), baseline - kBaselineInEm * em, qAbs(x2 - x1), em)));
            }
        }
    }
    return cells;
}

} // namespace tesmarin
