/*
 * Reads a report template from JSON into bands of named objects and draws it page by page. Parsing
 * validates each value and throws ReportError through fail, naming the template's origin. Objects
 * take the font, size, bold and frame of the template's defaults unless they set their own. A
 * template is either one sheet (the top-level objects, held as a single Page band) or a list,
 * whose detail band repeats for each dataset row between an optional page header and footer.
 * Callers fill texts, check boxes and the dataset, then paint with paintPage or paintAll.
 */
#include "report/Report.h"

#include "core/Clock.h"
#include "core/FileErrorText.h"
#include "report/ReportPainter.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace tesmarin {

namespace {

// Marked noreturn, so parse functions that end in fail need no return after it.
[[noreturn]] void fail(const QString& origin, const QString& what) {
    throw ReportError(QStringLiteral("帳票テンプレート %1: %2").arg(origin, what));
}

// Template defaults that objects inherit unless they set their own value.
struct Defaults {
    QString font = QStringLiteral("ＭＳ 明朝");
    qreal size = 15;
    bool bold = false;
    // A frame of 0 is the default for every kind except rectangles, which parseObject raises to at
    // least 1.
    qreal frame = 0;
};

// A missing or empty kind means text; any other unknown word fails.
ReportObjectKind parseKind(const QString& kind, const QString& origin, const QString& name) {
    if (kind.isEmpty() || kind == QLatin1String("text"))
        return ReportObjectKind::Text;
    if (kind == QLatin1String("check"))
        return ReportObjectKind::CheckBox;
    if (kind == QLatin1String("ellipse"))
        return ReportObjectKind::Ellipse;
    if (kind == QLatin1String("rect"))
        return ReportObjectKind::Rectangle;
    if (kind == QLatin1String("line"))
        return ReportObjectKind::Line;
    if (kind == QLatin1String("chart"))
        return ReportObjectKind::BarChart;
    fail(origin, QStringLiteral("%1 の種類 \"%2\" は使えません").arg(name, kind));
}

// Horizontal alignment defaults to left and vertical alignment to center; an unknown word in
// either fails.
Qt::Alignment parseAlignment(const QJsonObject& json, const QString& origin, const QString& name) {
    Qt::Alignment alignment;
    const QString horizontal = json.value(QLatin1String("align")).toString(QStringLiteral("left"));
    if (horizontal == QLatin1String("left"))
        alignment |= Qt::AlignLeft;
    else if (horizontal == QLatin1String("center"))
        alignment |= Qt::AlignHCenter;
    else if (horizontal == QLatin1String("right"))
        alignment |= Qt::AlignRight;
    else
        fail(origin, QStringLiteral("%1 の align \"%2\" は使えません").arg(name, horizontal));
    const QString vertical = json.value(QLatin1String("valign")).toString(QStringLiteral("center"));
    if (vertical == QLatin1String("top"))
        alignment |= Qt::AlignTop;
    else if (vertical == QLatin1String("center"))
        alignment |= Qt::AlignVCenter;
    else if (vertical == QLatin1String("bottom"))
        alignment |= Qt::AlignBottom;
    else
        fail(origin, QStringLiteral("%1 の valign \"%2\" は使えません").arg(name, vertical));
    return alignment;
}

QColor parseColor(const QJsonObject& json, const char* key, const QColor& fallback, const QString& origin,
                  const QString& name) {
    // Only an absent key gives the fallback; a value that QColor::fromString cannot read fails
    // instead of being ignored.
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined())
        return fallback;
    const QColor color = QColor::fromString(value.toString());
    if (!color.isValid())
        fail(origin, QStringLiteral("%1 の色 \"%2\" が読めません").arg(name, value.toString()));
    return color;
}

ReportObject parseObject(const QJsonObject& json, const Defaults& defaults, const QString& origin) {
    ReportObject object;
    object.name = json.value(QLatin1String("name")).toString();
    // Names must be present; fromJson also keeps them unique across all bands, since every lookup
    // goes by name.
    if (object.name.isEmpty())
        fail(origin, QStringLiteral("名前のないオブジェクトがあります"));
    object.kind = parseKind(json.value(QLatin1String("kind")).toString(), origin, object.name);
    const QJsonArray rect = json.value(QLatin1String("rect")).toArray();
    if (rect.size() != 4 || !rect.at(0).isDouble() || !rect.at(1).isDouble() || !rect.at(2).isDouble() ||
        !rect.at(3).isDouble())
        fail(origin, QStringLiteral("%1 の rect は [x, y, 幅, 高さ] の数値 4 つです").arg(object.name));
    object.rect =
        QRectF(rect.at(0).toDouble(), rect.at(1).toDouble(), rect.at(2).toDouble(), rect.at(3).toDouble());
    if (object.rect.width() < 0 || object.rect.height() < 0)
        fail(origin, QStringLiteral("%1 の大きさが負です").arg(object.name));

    object.text = json.value(QLatin1String("text")).toString();
    object.fontFamily = json.value(QLatin1String("font")).toString(defaults.font);
    object.fontSizePx = json.value(QLatin1String("size")).toDouble(defaults.size);
    // Keeps the size as read from the template next to fontSizePx, which setFontSizePt can change
    // later.
    object.designFontSizePx = object.fontSizePx;
    object.label = json.value(QLatin1String("label")).toString();
    object.bold = json.value(QLatin1String("bold")).toBool(defaults.bold);
    object.alignment = parseAlignment(json, origin, object.name);
    object.wordWrap = json.value(QLatin1String("wrap")).toBool(true);
    object.rotation = json.value(QLatin1String("rotation")).toInt(0);
    // Only quarter turns are accepted; for example, 45 fails.
    if (object.rotation != 0 && object.rotation != 90 && object.rotation != 180 && object.rotation != 270)
        fail(origin, QStringLiteral("%1 の回転は 0, 90, 180, 270 のどれかです").arg(object.name));
    object.dataField = json.value(QLatin1String("field")).toString();
    object.textColor = parseColor(json, "color", Qt::black, origin, object.name);
    // A rectangle without its own frame gets the default frame but at least 1: with a default of 0
    // it gets 1 while a text gets 0, and an explicit "frame": 0 still gives 0.
    object.frameWidthPx =
        json.value(QLatin1String("frame"))
            .toDouble(object.kind == ReportObjectKind::Rectangle ? qMax<qreal>(defaults.frame, 1)
                                                                 : defaults.frame);
    object.frameColor = parseColor(json, "frameColor", Qt::black, origin, object.name);
    object.fillColor = parseColor(json, "fill", QColor(), origin, object.name);
    object.visible = json.value(QLatin1String("visible")).toBool(true);
    object.checked = json.value(QLatin1String("checked")).toBool(false);
    return object;
}

// Only the three list bands can be named in JSON; the Page band comes from the top-level objects.
ReportBandKind parseBandKind(const QString& kind, const QString& origin) {
    if (kind == QLatin1String("pageHeader"))
        return ReportBandKind::PageHeader;
    if (kind == QLatin1String("detail"))
        return ReportBandKind::Detail;
    if (kind == QLatin1String("pageFooter"))
        return ReportBandKind::PageFooter;
    fail(origin, QStringLiteral("帯の種類 \"%1\" は使えません").arg(kind));
}

QPageLayout parsePage(const QJsonObject& page, const QString& origin) {
    const QString size = page.value(QLatin1String("size")).toString(QStringLiteral("A4"));
    if (size != QLatin1String("A4"))
        fail(origin, QStringLiteral("用紙 \"%1\" は使えません").arg(size));
    const QString orientation = page.value(QLatin1String("orientation")).toString(QStringLiteral("portrait"));
    QPageLayout::Orientation pageOrientation = QPageLayout::Portrait;
    if (orientation == QLatin1String("landscape"))
        pageOrientation = QPageLayout::Landscape;
    else if (orientation != QLatin1String("portrait"))
        fail(origin, QStringLiteral("用紙の向き \"%1\" は使えません").arg(orientation));
    // Margins are in millimetres, 10 on each side unless four values are given in the order left,
    // top, right, bottom.
    QMarginsF margins(10, 10, 10, 10);
    const QJsonArray values = page.value(QLatin1String("margins")).toArray();
    if (!values.isEmpty()) {
        if (values.size() != 4)
            fail(origin, QStringLiteral("余白は [左, 上, 右, 下] の 4 つです"));
        margins = QMarginsF(values.at(0).toDouble(), values.at(1).toDouble(), values.at(2).toDouble(),
                            values.at(3).toDouble());
    }
    return QPageLayout(QPageSize(QPageSize::A4), pageOrientation, margins, QPageLayout::Millimeter);
}

QString resolvePlaceHolders(QString text, int page, int pages) {
    // Text without '[' cannot hold a placeholder, so the clock is not read.
    if (!text.contains(QLatin1Char('[')))
        return text;
    // The clock is read once, so that [DATE] and [TIME] describe the same moment.
    const QDateTime now = Clock::now();
    text.replace(QLatin1String("[PAGE#]"), QString::number(page));
    text.replace(QLatin1String("[TOTALPAGES#]"), QString::number(pages));
    text.replace(QLatin1String("[DATE]"), now.date().toString(QStringLiteral("yyyy/MM/dd")));
    text.replace(QLatin1String("[TIME]"), now.time().toString(QStringLiteral("HH:mm")));
    return text;
}

} // namespace

// Column names match regardless of case, and the first match wins; an unknown column, a row out of
// range or a row shorter than the columns gives an empty string.
QString ReportDataset::value(qsizetype row, const QString& column) const {
    if (row < 0 || row >= rows.size())
        return QString();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i < rows.at(row).size() ? rows.at(row).at(i) : QString();
    }
    return QString();
}

// Takes the column names from the query's record and reads every remaining row, with each value
// converted to a string; the query must already be executed.
ReportDataset ReportDataset::fromQuery(QSqlQuery& query) {
    ReportDataset dataset;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        dataset.columns.append(record.fieldName(i));
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < record.count(); ++i)
            row.append(query.value(i).toString());
        dataset.rows.append(row);
    }
    return dataset;
}

// The same A4 portrait page with 10 mm margins that parsePage gives when a template sets nothing.
Report::Report()
    : m_pageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                   QPageLayout::Millimeter) {}

// Order matters: the page layout is parsed before the bands, because the single-sheet band takes
// its height from the printable size.
Report Report::fromJson(const QByteArray& json, const QString& origin) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (document.isNull())
        fail(origin,
             QStringLiteral("JSON が読めません (%1, 位置 %2)").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        fail(origin, QStringLiteral("JSON の最上位はオブジェクトです"));
    const QJsonObject root = document.object();

    Report report;
    // A template without a name is called by its origin.
    report.m_name = root.value(QLatin1String("name")).toString(origin);
    report.m_pageLayout = parsePage(root.value(QLatin1String("page")).toObject(), origin);

    Defaults defaults;
    const QJsonObject defaultValues = root.value(QLatin1String("defaults")).toObject();
    defaults.font = defaultValues.value(QLatin1String("font")).toString(defaults.font);
    defaults.size = defaultValues.value(QLatin1String("size")).toDouble(defaults.size);
    defaults.bold = defaultValues.value(QLatin1String("bold")).toBool(defaults.bold);
    defaults.frame = defaultValues.value(QLatin1String("frame")).toDouble(defaults.frame);

    // One set serves every band, so a name used in the header and again in the detail band also
    // fails.
    QSet<QString> names;
    auto readObjects = [&](const QJsonArray& array, ReportBand& band) {
        for (const QJsonValue& value : array) {
            if (!value.isObject())
                fail(origin, QStringLiteral("オブジェクトの並びに JSON オブジェクトでない値があります"));
            ReportObject object = parseObject(value.toObject(), defaults, origin);
            if (names.contains(object.name))
                fail(origin, QStringLiteral("名前 %1 が二度使われています").arg(object.name));
            names.insert(object.name);
            band.objects.append(object);
        }
    };

    if (root.contains(QLatin1String("objects"))) {
        ReportBand band;
        band.kind = ReportBandKind::Page;
        // The single-sheet band fills the printable height, for example 277 mm on A4 portrait with
        // the default margins.
        band.height = report.printableSize().height();
        readObjects(root.value(QLatin1String("objects")).toArray(), band);
        report.m_bands.append(band);
    }
    const QJsonArray bands = root.value(QLatin1String("bands")).toArray();
    for (const QJsonValue& value : bands) {
        const QJsonObject bandJson = value.toObject();
        ReportBand band;
        // A value that is not an object reads as an empty band word and fails in parseBandKind.
        band.kind = parseBandKind(bandJson.value(QLatin1String("band")).toString(), origin);
        band.height = bandJson.value(QLatin1String("height")).toDouble(0);
        if (band.height <= 0)
            fail(origin, QStringLiteral("帯の高さがありません"));
        // There is at most one band of each kind, so band() always finds the only one.
        if (report.band(band.kind) != nullptr)
            fail(origin, QStringLiteral("同じ種類の帯が二つあります"));
        readObjects(bandJson.value(QLatin1String("objects")).toArray(), band);
        report.m_bands.append(band);
    }
    if (report.m_bands.isEmpty())
        fail(origin, QStringLiteral("objects も bands もありません"));
    if (report.isList() && report.band(ReportBandKind::Page) != nullptr)
        fail(origin, QStringLiteral("一枚の様式と一覧の帯は一つのテンプレートに混ぜられません"));
    // This keeps rowsPerPage at least 1 for every parsed list template, since pageCount divides by
    // it.
    if (report.isList() && report.rowsPerPage() < 1)
        fail(origin, QStringLiteral("明細の行がページに収まりません"));
    return report;
}

Report Report::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, QStringLiteral("開けません (%1)").arg(fileErrorReason(file)));
    return fromJson(file.readAll(), path);
}

// The page minus its margins, in millimetres: A4 landscape with 10 mm margins gives 277 by 190.
QSizeF Report::printableSize() const {
    return m_pageLayout.paintRect(QPageLayout::Millimeter).size();
}

// Pointers into the bands' lists; they hold only until an object is added or the report is
// reassigned or destroyed.
QList<const ReportObject*> Report::objects() const {
    QList<const ReportObject*> result;
    for (const ReportBand& band : m_bands) {
        for (const ReportObject& object : band.objects)
            result.append(&object);
    }
    return result;
}

// Returns the first object with the name; fromJson and addObject keep names unique.
ReportObject* Report::findObject(const QString& name) {
    for (ReportBand& band : m_bands) {
        for (ReportObject& object : band.objects) {
            if (object.name == name)
                return &object;
        }
    }
    return nullptr;
}

const ReportObject* Report::findObject(const QString& name) const {
    // The non-const lookup modifies nothing, so forwarding to it keeps a single search.
    return const_cast<Report*>(this)->findObject(name);
}

// Unlike findObject, a missing name throws ReportError naming the report.
ReportObject& Report::object(const QString& name) {
    ReportObject* found = findObject(name);
    if (found == nullptr)
        throw ReportError(QStringLiteral("帳票 %1 にオブジェクト %2 がありません").arg(m_name, name));
    return *found;
}

const ReportObject& Report::object(const QString& name) const {
    return const_cast<Report*>(this)->object(name);
}

void Report::setText(const QString& name, const QString& text) {
    ReportObject& target = object(name);
    if (target.kind != ReportObjectKind::Text)
        throw ReportError(QStringLiteral("帳票 %1 の %2 はテキストではありません").arg(m_name, name));
    target.text = text;
}

void Report::setChecked(const QString& name, bool checked) {
    ReportObject& target = object(name);
    if (target.kind != ReportObjectKind::CheckBox)
        throw ReportError(QStringLiteral("帳票 %1 の %2 はチェックボックスではありません").arg(m_name, name));
    target.checked = checked;
}

// Only a single-sheet report takes new objects, appended to its first band; a list, a report with
// no bands, or a name already in use throws.
void Report::addObject(const ReportObject& object) {
    if (isList() || m_bands.isEmpty())
        throw ReportError(QStringLiteral("帳票 %1 は一枚の様式ではありません").arg(m_name));
    if (findObject(object.name) != nullptr)
        throw ReportError(QStringLiteral("帳票 %1 に名前 %2 が二度使われています").arg(m_name, object.name));
    m_bands.first().objects.append(object);
}

// Works on any kind, unlike the text and check-box setters.
void Report::setVisible(const QString& name, bool visible) {
    object(name).visible = visible;
}

void Report::setFontSizePt(const QString& name, qreal points) {
    ReportObject& target = object(name);
    if (target.kind != ReportObjectKind::Text)
        throw ReportError(QStringLiteral("帳票 %1 の %2 はテキストではありません").arg(m_name, name));
    target.setFontSizePt(points);
}

const ReportBand* Report::band(ReportBandKind kind) const {
    for (const ReportBand& candidate : m_bands) {
        if (candidate.kind == kind)
            return &candidate;
    }
    return nullptr;
}

bool Report::isList() const {
    return band(ReportBandKind::Detail) != nullptr;
}

// Counts the rows that fit between header and footer: a printable height of 277 mm, a 20 mm
// header, a 10 mm footer and 8 mm rows give floor(247 / 8) = 30. A single sheet gives 0.
int Report::rowsPerPage() const {
    const ReportBand* detail = band(ReportBandKind::Detail);
    if (detail == nullptr)
        return 0;
    const ReportBand* header = band(ReportBandKind::PageHeader);
    const ReportBand* footer = band(ReportBandKind::PageFooter);
    const qreal available =
        printableSize().height() - (header ? header->height : 0) - (footer ? footer->height : 0);
    // A small tolerance so that rows that fit exactly are not pushed over.
    return static_cast<int>(std::floor((available + 1e-6) / detail->height));
}

int Report::pageCount() const {
    if (!isList())
        return 1;
    const int perPage = rowsPerPage();
    const qsizetype rows = m_dataset.rows.size();
    // Ceiling division: 61 rows at 30 per page give 3 pages; an empty dataset still prints one
    // page with its header and footer.
    return rows == 0 ? 1 : static_cast<int>((rows + perPage - 1) / perPage);
}

QList<const ReportObject*> Report::cutTextObjects() const {
    // Layout is measured on a device of the resolution PDF files are drawn
    // with; unhinted faces give the same widths on a printer.
    QImage probe(8, 8, QImage::Format_RGB32);
    // 1200 dots per inch expressed per metre, about 47244.
    const int dotsPerMetre = qRound(1200 / 0.0254);
    probe.setDotsPerMeterX(dotsPerMetre);
    probe.setDotsPerMeterY(dotsPerMetre);
    QList<const ReportObject*> cut;
    for (const ReportBand& band : m_bands) {
        // Only single-sheet texts are checked; list bands are not measured here.
        if (band.kind != ReportBandKind::Page)
            continue;
        for (const ReportObject& object : band.objects) {
            // A text counts as cut when fitReportText does not report it as complete on the probe.
            if (object.visible && object.kind == ReportObjectKind::Text && !object.text.isEmpty() &&
                !fitReportText(object, object.text, &probe).complete)
                cut.append(&object);
        }
    }
    return cut;
}

QStringList Report::cutTextLabels() const {
    QStringList labels;
    for (const ReportObject* object : cutTextObjects()) {
        // Uses the label when there is one, otherwise the name, and lists each label once in the
        // order found.
        const QString label = object->label.isEmpty() ? object->name : object->label;
        if (!labels.contains(label))
            labels.append(label);
    }
    return labels;
}

void Report::paintPage(QPainter& painter, int pageIndex) const {
    const int pages = pageCount();
    auto paintBand = [&](const ReportBand& band, qreal top, qsizetype row) {
        for (const ReportObject& object : band.objects) {
            QString text = object.text;
            // In a detail row, a field object shows the row's value; other texts in list bands
            // have their placeholders replaced, while single-sheet texts are drawn as set.
            if (row >= 0 && !object.dataField.isEmpty())
                text = m_dataset.value(row, object.dataField);
            else if (band.kind != ReportBandKind::Page)
                text = resolvePlaceHolders(text, pageIndex + 1, pages);
            paintReportObject(painter, object, QPointF(0, top), text);
        }
    };

    // Without a detail band, every band is drawn from the top of the printable area.
    if (!isList()) {
        for (const ReportBand& page : m_bands)
            paintBand(page, 0, -1);
        return;
    }
    qreal top = 0;
    if (const ReportBand* header = band(ReportBandKind::PageHeader)) {
        paintBand(*header, 0, -1);
        top = header->height;
    }
    const ReportBand* detail = band(ReportBandKind::Detail);
    const int perPage = rowsPerPage();
    // Page index 1 with 30 rows per page draws rows 30 to 59, stacked below the header; the last
    // page stops at the end of the dataset.
    const qsizetype first = static_cast<qsizetype>(pageIndex) * perPage;
    for (qsizetype row = first; row < m_dataset.rows.size() && row < first + perPage; ++row) {
        paintBand(*detail, top, row);
        top += detail->height;
    }
    // The footer sits at the bottom of the printable area, however many rows the page has.
    if (const ReportBand* footer = band(ReportBandKind::PageFooter))
        paintBand(*footer, printableSize().height() - footer->height, -1);
}

void Report::paintAll(QPainter& painter, QPagedPaintDevice& device) const {
    const int pages = pageCount();
    for (int page = 0; page < pages; ++page) {
        // The device starts on its first page, so a new page is opened only before the second and
        // later pages; the painter must already be active on this device.
        if (page > 0)
            device.newPage();
        paintPage(painter, page);
    }
}

} // namespace tesmarin
