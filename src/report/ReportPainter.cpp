#include "report/ReportPainter.h"

#include "core/TextHelpers.h"
#include "report/ReportChart.h"
#include "report/ReportFonts.h"
#include "report/ReportObject.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>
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

Units unitsOf(const QPaintDevice* device) {
    const qreal dpi = device->logicalDpiY();
    return {dpi / kMmPerInch, dpi / 96.0};
}

Units unitsOf(const QPainter& painter) {
    return unitsOf(painter.device());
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

// The fitting rule of filled texts. A text that does not fit its box at its
// starting size is drawn smaller: a one-line box down to the size that fits
// its width, a multi-line box in the sheets' own steps (10 pt, 8 pt) and then
// in half points. Never below kFloorShare of the template's size nor below
// kFloorPt; a text that does not fit even then keeps its whole lines and ends
// with kEllipsis.
constexpr qreal kFloorShare = 0.6;
constexpr qreal kFloorPt = 6.0;
constexpr qreal kStepsPt[] = {10.0, 8.0};
constexpr qreal kFineStepPt = 0.5;
const QChar kEllipsis(0x2026);

qreal emOf(const QFont& font, const QPaintDevice* device) {
    return font.pointSizeF() * device->logicalDpiY() / 72.0;
}

qreal leadingOf(const QPaintDevice* device) {
    return kLeadingPx * device->logicalDpiY() / 96.0;
}

// A small tolerance for the rounding of glyph metrics.
qreal slackOf(const QPaintDevice* device) {
    return 0.05 * device->logicalDpiY() / kMmPerInch;
}

// ---- Measurement caches ----
//
// A sheet measures the same texts in the same boxes again and again: the
// fitting rule tries several sizes, a print job checks for cut text before it
// draws, and a batch print draws the same captions on every sheet. The fonts
// (per family, size and weight) and the fitted lines (per box and text) are
// therefore kept, per thread, keyed by everything they depend on, and so are
// the shaped lines a box draws (per font, text and place in the box). A
// cache that grows past its limit is emptied and fills again.
template <typename Key, typename Value, qsizetype limit = 20000> class MeasurementCache {
public:
    const Value* find(const Key& key) const {
        const auto found = m_values.constFind(key);
        return found == m_values.cend() ? nullptr : &found.value();
    }
    const Value& insert(const Key& key, Value value) {
        if (m_values.size() >= limit)
            m_values.clear();
        return m_values.insert(key, std::move(value)).value();
    }

private:
    QHash<Key, Value> m_values;
};

// The font of a text object at a size in points, as reportFont makes it.
struct FontKey {
    QString family; // the template's family
    qreal points = 0;
    bool bold = false;

    bool operator==(const FontKey& other) const {
        return points == other.points && bold == other.bold && family == other.family;
    }
};

size_t qHash(const FontKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.family, key.points, key.bold);
}

const QFont& cachedFont(const ReportObject& object, qreal points) {
    thread_local MeasurementCache<FontKey, QFont> fonts;
    const FontKey key{object.fontFamily, points, object.bold};
    if (const QFont* font = fonts.find(key))
        return *font;
    ReportObject sized = object;
    sized.fontSizePx = points / 0.75;
    QFont font = reportFont(sized);
    // reportFont takes the size back from the object; the size asked for is
    // the one the font gets.
    font.setPointSizeF(points);
    return fonts.insert(key, font);
}

// The font of the object at its own size.
const QFont& objectFont(const ReportObject& object) {
    return cachedFont(object, object.fontSizePt());
}

QFont fontAt(const ReportObject& object, qreal points) {
    // The size as an object set to it gives it back (ReportObject::setFontSizePt,
    // then fontSizePt: points to pixels and back).
    return cachedFont(object, (points / 0.75) * 0.75);
}

// The width of a text set on one line.
qreal lineWidth(const QString& text, const QFont& font, QPaintDevice* device) {
    if (text.isEmpty())
        return 0;
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e9);
    layout.endLayout();
    return line.naturalTextWidth();
}

QString withoutTrailingBlanks(QString text) {
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// The longest start of a text that fits the width with the ellipsis behind it.
QString elided(const QString& text, const QFont& font, QPaintDevice* device, qreal width) {
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (lineWidth(withoutTrailingBlanks(text.left(mid)) + kEllipsis, font, device) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    if (low > 0 && low < text.size() && text.at(low - 1).isHighSurrogate())
        --low;
    return withoutTrailingBlanks(text.left(low)) + kEllipsis;
}

// A text as it is drawn in its box: the size, the lines and whether every
// character is among them.
struct FittedText {
    QFont font;
    qreal em = 0;
    qreal leading = 0;
    QStringList lines;
    bool complete = true;

    qreal height() const { return lines.isEmpty() ? 0 : lines.size() * em + (lines.size() - 1) * leading; }
};

// The lines of a text wrapped at a width, paragraph by paragraph.
QStringList wrappedLines(const QString& text, const QFont& font, QPaintDevice* device, qreal width) {
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : normalizedLines(text).split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            lines.append(withoutTrailingBlanks(paragraph.mid(line.textStart(), line.textLength())));
        }
        layout.endLayout();
    }
    return lines;
}

// The sizes a multi-line box tries, from its starting size down to the floor.
QList<qreal> multiLineSizes(qreal start, qreal floor) {
    QList<qreal> sizes = {start};
    for (const qreal step : kStepsPt) {
        if (step < sizes.last() - 0.01 && step > floor + 0.01)
            sizes.append(step);
    }
    for (qreal size = sizes.last() - kFineStepPt; size > floor + 0.01; size -= kFineStepPt)
        sizes.append(size);
    if (floor < sizes.last() - 0.01)
        sizes.append(floor);
    return sizes;
}

FittedText fitOneLine(const ReportObject& object, const QString& text, QPaintDevice* device,
                      const QSizeF& inner, qreal floor, bool shrink) {
    // A one-line box shows its text on one line, whatever line breaks it holds.
    QString line = normalizedLines(text);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const qreal available = inner.width() + slackOf(device);
    const qreal start = object.fontSizePt();
    FittedText fitted;
    fitted.leading = leadingOf(device);
    fitted.font = fontAt(object, start);
    qreal width = lineWidth(line, fitted.font, device);
    if (width > available && shrink) {
        // Widths grow with the size; start from the proportional guess and
        // step down until the measured text fits.
        qreal size = qMax(floor, start * available / width);
        for (;;) {
            fitted.font = fontAt(object, size);
            width = lineWidth(line, fitted.font, device);
            if (width <= available || size <= floor)
                break;
            size = qMax(floor, size * 0.98);
        }
    }
    fitted.em = emOf(fitted.font, device);
    if (width <= available) {
        fitted.lines = {line};
    } else {
        fitted.lines = {elided(line, fitted.font, device, inner.width())};
        fitted.complete = false;
    }
    return fitted;
}

FittedText fitLines(const ReportObject& object, const QString& text, QPaintDevice* device,
                    const QSizeF& inner, qreal floor, bool shrink) {
    const qreal start = object.fontSizePt();
    const QList<qreal> sizes = shrink ? multiLineSizes(start, floor) : QList<qreal>{start};
    FittedText fitted;
    fitted.leading = leadingOf(device);
    const qreal available = inner.height() + slackOf(device);
    for (const qreal size : sizes) {
        fitted.font = fontAt(object, size);
        fitted.em = emOf(fitted.font, device);
        fitted.lines = wrappedLines(text, fitted.font, device, inner.width());
        if (fitted.height() <= available)
            return fitted;
    }
    // Even the smallest size leaves lines over: keep the whole lines that
    // fit and end the last one with the ellipsis.
    const int keep = qMax(0, int(std::floor((available + fitted.leading) / (fitted.em + fitted.leading))));
    fitted.complete = false;
    if (keep == 0) {
        fitted.lines.clear();
        return fitted;
    }
    fitted.lines = fitted.lines.mid(0, keep);
    fitted.lines.last() = elided(fitted.lines.last() + kEllipsis, fitted.font, device, inner.width());
    if (fitted.lines.last().endsWith(QString(2, kEllipsis)))
        fitted.lines.last().chop(1);
    return fitted;
}

// A box that holds a single line at its starting size is a one-line box.
bool isOneLineBox(const ReportObject& object, const QSizeF& inner, QPaintDevice* device) {
    if (!object.wordWrap)
        return true;
    const qreal em = emOf(objectFont(object), device);
    return inner.height() + slackOf(device) < 2 * em + leadingOf(device);
}

qreal floorOf(const ReportObject& object) {
    const qreal start = object.fontSizePt();
    return qMin(start, qMax(kFloorPt, object.designFontSizePx * 0.75 * kFloorShare));
}

// What a fitting depends on: the object's font and sizes, the box, the
// device (its kind and resolution) and the text.
struct FitKey {
    QString family;
    bool bold = false;
    qreal start = 0;  // the object's size in points
    qreal design = 0; // the template's size in pixels (the floor)
    bool wordWrap = true;
    bool shrink = true;
    QSizeF inner;
    int deviceType = 0;
    qreal dpiX = 0;
    qreal dpiY = 0;
    QString text;

    bool operator==(const FitKey& other) const {
        return start == other.start && design == other.design && inner == other.inner &&
               deviceType == other.deviceType && dpiX == other.dpiX && dpiY == other.dpiY &&
               bold == other.bold && wordWrap == other.wordWrap && shrink == other.shrink &&
               family == other.family && text == other.text;
    }
};

size_t qHash(const FitKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.family, key.text, key.start, key.design, key.inner.width(),
                      key.inner.height(), key.dpiY, key.wordWrap, key.shrink);
}

FittedText fitText(const ReportObject& object, const QString& text, QPaintDevice* device, const QSizeF& inner,
                   bool shrink = true) {
    thread_local MeasurementCache<FitKey, FittedText> fits;
    const FitKey key{object.fontFamily,
                     object.bold,
                     object.fontSizePt(),
                     object.designFontSizePx,
                     object.wordWrap,
                     shrink,
                     inner,
                     device->devType(),
                     qreal(device->logicalDpiX()),
                     qreal(device->logicalDpiY()),
                     text};
    if (const FittedText* fitted = fits.find(key))
        return *fitted;
    if (isOneLineBox(object, inner, device))
        return fits.insert(key, fitOneLine(object, text, device, inner, floorOf(object), shrink));
    return fits.insert(key, fitLines(object, text, device, inner, floorOf(object), shrink));
}

// The size of a text box without its gaps, in the direction its text runs.
QSizeF innerSizeOf(const ReportObject& object, const QRectF& box, const Units& units) {
    const bool sideways = object.rotation == 90 || object.rotation == 270;
    const QSizeF size = sideways ? QSizeF(box.height(), box.width()) : box.size();
    return {size.width() - 2 * kTextGapX * units.perPx, size.height() - 2 * kTextGapY * units.perPx};
}

// One laid-out line of fitted text, positioned with its top at y.
std::unique_ptr<QTextLayout> layoutLine(const QString& text, const FittedText& fitted, QPaintDevice* device,
                                        qreal width, Qt::Alignment alignment, qreal y) {
    auto layout = std::make_unique<QTextLayout>(text, fitted.font, device);
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y + kBaselineInEm * fitted.em - line.ascent()));
    layout->endLayout();
    return layout;
}

// What a shaped line depends on: the font on the device, the text, the width
// and alignment it is set in and the height it is set at.
struct LineKey {
    QFont font;
    int deviceType = 0;
    qreal dpiX = 0;
    qreal dpiY = 0;
    QString text;
    qreal width = 0;
    int alignment = 0;
    qreal y = 0;

    bool operator==(const LineKey& other) const {
        return width == other.width && y == other.y && alignment == other.alignment &&
               deviceType == other.deviceType && dpiX == other.dpiX && dpiY == other.dpiY &&
               text == other.text && font == other.font;
    }
};

size_t qHash(const LineKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.font, key.width, key.y, key.dpiY);
}

// layoutLine, shaped once for every sheet that draws the same line in the
// same place (a layout keeps its font for the device's resolution, not the
// device).
std::shared_ptr<const QTextLayout> cachedLine(const QString& text, const FittedText& fitted,
                                              QPaintDevice* device, qreal width, Qt::Alignment alignment,
                                              qreal y) {
    thread_local MeasurementCache<LineKey, std::shared_ptr<const QTextLayout>, 5000> lines;
    const LineKey key{fitted.font,
                      device->devType(),
                      qreal(device->logicalDpiX()),
                      qreal(device->logicalDpiY()),
                      text,
                      width,
                      int(alignment),
                      y};
    if (const auto* line = lines.find(key))
        return *line;
    return lines.insert(key, std::shared_ptr<const QTextLayout>(
                                 layoutLine(text, fitted, device, width, alignment, y).release()));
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

// The text, composed (a decomposed "が" is drawn as one), with "〓" for each
// character that neither the report font nor a font the machine falls back
// on has a glyph of (𠮷 where no installed font has it): such a character
// would otherwise be drawn as nothing.
QString withSubstitutes(const QString& rawText, const QFont& font) {
    const QString text = composedText(rawText);
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (plain)
        return text;
    const QFontMetricsF metrics(font);
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x80 && QChar::isPrint(c) && !QChar::isSpace(c) && !metrics.inFontUcs4(c))
            shown += QChar(0x3013);
        else
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}

void drawTextObject(QPainter& painter, const QRectF& box, const ReportObject& object, const QString& rawText,
                    const Units& units) {
    if (object.fillColor.isValid())
        painter.fillRect(box, object.fillColor);
    if (object.frameWidthPx > 0) {
        painter.setPen(framePen(object, units, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
    if (rawText.isEmpty())
        return;

    const QFont& font = objectFont(object);
    const QString text = withSubstitutes(rawText, font);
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
    const QSizeF inner = innerSizeOf(object, box, units);
    painter.translate(box.center());
    if (object.rotation != 0)
        painter.rotate(-object.rotation);
    const QRectF area(QPointF(-inner.width() / 2, -inner.height() / 2), inner);
    const FittedText fitted = fitText(object, text, painter.device(), inner);
    qreal y = area.top() + verticalOffset(object.alignment, area.height(), fitted.height());
    for (const QString& line : fitted.lines) {
        cachedLine(line, fitted, painter.device(), area.width(), object.alignment, y)
            ->draw(&painter, QPointF(area.left(), 0));
        y += fitted.em + fitted.leading;
    }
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
    case ReportObjectKind::BarChart:
        if (object.fillColor.isValid())
            painter.fillRect(box, object.fillColor);
        paintReportChart(painter, object, box);
        if (object.frameWidthPx > 0) {
            painter.setPen(framePen(object, units, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
        break;
    }
    painter.restore();
}

namespace {

// The fitting of a text object on a device, as drawTextObject does it.
FittedText fitOnDevice(const ReportObject& object, const QString& text, QPaintDevice* device, bool shrink) {
    const Units units = unitsOf(device);
    const QRectF box = toDevice(object.rect, QPointF(), units);
    if (object.isVerticalWriting()) {
        FittedText fitted;
        fitted.font = objectFont(object);
        fitted.em = emOf(fitted.font, device);
        qsizetype count = 0;
        for (const QChar c : text)
            count += (c == QLatin1Char('\n') || c == QLatin1Char('\r')) ? 0 : 1;
        fitted.complete = fitted.em * count <= box.height() - 2 * kTextGapY * units.perPx + slackOf(device);
        fitted.lines = {text};
        return fitted;
    }
    return fitText(object, withSubstitutes(text, objectFont(object)), device, innerSizeOf(object, box, units),
                   shrink);
}

} // namespace

bool reportTextFits(const ReportObject& object, const QString& text, QPainter& painter) {
    if (object.kind != ReportObjectKind::Text || text.isEmpty())
        return true;
    return fitOnDevice(object, text, painter.device(), false).complete;
}

ReportTextFit fitReportText(const ReportObject& object, const QString& text, QPaintDevice* device) {
    ReportTextFit result;
    result.pointSize = object.fontSizePt();
    if (object.kind != ReportObjectKind::Text || text.isEmpty())
        return result;
    const FittedText fitted = fitOnDevice(object, text, device, true);
    result.pointSize = fitted.font.pointSizeF();
    result.lines = fitted.lines;
    result.complete = fitted.complete;
    return result;
}

namespace {

// Walks the characters of a text object as paintReportObject places them,
// skipping blanks: visit(character, cell, outline) with the character's cell
// (one em high, as wide as its advance) and the outlines of its glyphs, both
// in millimetres in the band's coordinates (the outlines only withOutlines).
// Vertical writing and rotated texts are not walked.
template <typename Visit>
void forEachDrawnCharacter(const ReportObject& object, const QString& text, QPainter& painter,
                           bool withOutlines, Visit visit) {
    QPaintDevice* device = painter.device();
    const Units units = unitsOf(painter);
    const QRectF box = toDevice(object.rect, QPointF(), units);
    const qreal gapX = kTextGapX * units.perPx;
    const qreal gapY = kTextGapY * units.perPx;
    const QRectF inner = box.adjusted(gapX, gapY, -gapX, -gapY);
    auto toMm = [&](const QRectF& r) {
        return QRectF(r.x() / units.perMm, r.y() / units.perMm, r.width() / units.perMm,
                      r.height() / units.perMm);
    };
    const FittedText fitted = fitText(object, text, device, inner.size());
    qreal y = inner.top() + verticalOffset(object.alignment, inner.height(), fitted.height());
    for (const QString& drawn : fitted.lines) {
        const auto layout = layoutLine(drawn, fitted, device, inner.width(), object.alignment, 0);
        const QTextLine line = layout->lineAt(0);
        const QPointF origin(inner.left(), y);
        for (int i = 0; i < drawn.size(); ++i) {
            const QChar c = drawn.at(i);
            if (c.isSpace() || c.isLowSurrogate())
                continue;
            const int next = c.isHighSurrogate() ? i + 2 : i + 1;
            const qreal x1 = line.cursorToX(i);
            const qreal x2 = line.cursorToX(next);
            const QRectF cell(inner.left() + qMin(x1, x2), y, qAbs(x2 - x1), fitted.em);
            QPainterPath outline;
            for (const QGlyphRun& run : withOutlines ? line.glyphRuns(i, next - i) : QList<QGlyphRun>()) {
                const QRawFont font = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype g = 0; g < glyphs.size(); ++g)
                    outline.addPath(font.pathForGlyph(glyphs.at(g)).translated(positions.at(g) + origin));
            }
            visit(drawn.mid(i, next - i), toMm(cell),
                  QTransform::fromScale(1 / units.perMm, 1 / units.perMm).map(outline));
        }
        y += fitted.em + fitted.leading;
    }
}

} // namespace

QList<QRectF> reportGlyphCells(const ReportObject& object, const QString& text, QPainter& painter) {
    QList<QRectF> cells;
    if (object.kind != ReportObjectKind::Text || text.isEmpty() || !object.visible)
        return cells;
    if (object.isVerticalWriting()) {
        QPaintDevice* device = painter.device();
        const Units units = unitsOf(painter);
        const QRectF box = toDevice(object.rect, QPointF(), units);
        const QRectF inner = box.adjusted(kTextGapX * units.perPx, kTextGapY * units.perPx,
                                          -kTextGapX * units.perPx, -kTextGapY * units.perPx);
        const qreal em = emOf(objectFont(object), device);
        qsizetype count = 0;
        for (const QChar c : text)
            count += (c == QLatin1Char('\n') || c == QLatin1Char('\r')) ? 0 : 1;
        qreal y = inner.top() + verticalOffset(object.alignment, inner.height(), em * count);
        for (const QChar c : text) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                continue;
            if (!c.isSpace()) {
                const QRectF cell(inner.center().x() - em / 2, y, em, em);
                cells.append(QRectF(cell.x() / units.perMm, cell.y() / units.perMm,
                                    cell.width() / units.perMm, cell.height() / units.perMm));
            }
            y += em;
        }
        return cells;
    }
    if (object.rotation != 0) {
        cells.append(object.rect);
        return cells;
    }
    forEachDrawnCharacter(
        object, text, painter, false,
        [&](const QString&, const QRectF& cell, const QPainterPath&) { cells.append(cell); });
    return cells;
}

QList<ReportGlyphInk> reportGlyphInk(const ReportObject& object, const QString& text, QPainter& painter) {
    QList<ReportGlyphInk> glyphs;
    if (object.kind != ReportObjectKind::Text || text.isEmpty() || !object.visible ||
        object.isVerticalWriting() || object.rotation != 0)
        return glyphs;
    forEachDrawnCharacter(object, text, painter, true,
                          [&](const QString& character, const QRectF&, const QPainterPath& outline) {
                              if (!outline.isEmpty())
                                  glyphs.append({character, outline.boundingRect(), outline});
                          });
    return glyphs;
}

} // namespace tesmarin
