#pragma once

#include "core/Errors.h"
#include "report/ReportObject.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPainter;
class QPagedPaintDevice;
class QSqlQuery;

namespace tesmarin {

// A template that cannot be read, or a fill step that names an object the
// template does not have.
class ReportError : public TesmarinError {
public:
    using TesmarinError::TesmarinError;
};

// Where the objects of a band are printed.
enum class ReportBandKind {
    Page,       // a one-page sheet: the objects fill the printable area
    PageHeader, // top of every page of a list
    Detail,     // once per data row, below the header
    PageFooter, // bottom of every page of a list
};

struct ReportBand {
    ReportBandKind kind = ReportBandKind::Page;
    qreal height = 0; // millimetres
    QList<ReportObject> objects;
};

// The rows of a list report: column names and one text per column and row.
struct ReportDataset {
    QStringList columns;
    QList<QStringList> rows;

    // The value of a column (matched without regard to case) in a row; empty
    // when the column or the row does not exist.
    QString value(qsizetype row, const QString& column) const;

    // Reads every row of an executed query, in the order the query returns them.
    static ReportDataset fromQuery(QSqlQuery& query);
};

// A page template and its filled state. A sheet has one Page band; a list
// has a page header, a detail band repeated once per data row and a page
// footer, on as many pages as the rows need.
//
// Texts of list bands may hold the place holders "[PAGE#]" (page number),
// "[TOTALPAGES#]", "[DATE]" (yyyy/mm/dd) and "[TIME]" (hh:mm), replaced when
// the page is drawn; the date and time come from the program's clock.
class Report {
public:
    Report();

    // Reads a template (JSON). Throws ReportError naming the origin and the
    // fault when the text is not a valid template.
    static Report fromJson(const QByteArray& json, const QString& origin);
    // Reads a template file or resource (":/print/templates/plan2024_first.json").
    static Report fromFile(const QString& path);

    QString name() const { return m_name; }
    QPageLayout pageLayout() const { return m_pageLayout; }
    // The printable area (page minus margins) in millimetres.
    QSizeF printableSize() const;

    const QList<ReportBand>& bands() const { return m_bands; }
    // Every object of every band, in drawing order.
    QList<const ReportObject*> objects() const;

    // Fill by name. findObject gives nullptr for an unknown name; the other
    // operations throw ReportError for it, because the fill step and the
    // template are built together and a missing object is a template fault.
    ReportObject* findObject(const QString& name);
    const ReportObject* findObject(const QString& name) const;
    ReportObject& object(const QString& name);
    const ReportObject& object(const QString& name) const;
    void setText(const QString& name, const QString& text);
    void setChecked(const QString& name, bool checked);
    void setVisible(const QString& name, bool visible);
    // Adds an object to a sheet's page, drawn after the template's own (the
    // fill step makes as many as its data needs from a hidden pattern, such
    // as the cells of a table). Throws ReportError for a list or for a name
    // the report already has.
    void addObject(const ReportObject& object);
    void setFontSizePt(const QString& name, qreal points);

    QString text(const QString& name) const { return object(name).text; }
    bool isChecked(const QString& name) const { return object(name).checked; }
    bool isVisible(const QString& name) const { return object(name).visible; }

    // Lists.
    bool isList() const;
    void setDataset(const ReportDataset& dataset) { m_dataset = dataset; }
    const ReportDataset& dataset() const { return m_dataset; }
    // Detail rows that fit on one page (0 for a sheet).
    int rowsPerPage() const;

    int pageCount() const;

    // The visible text objects of a sheet (its Page band) whose text does not
    // fit even at the smallest size of the fitting rule (fitReportText): they
    // are printed with their last line ending in "…". In drawing order.
    QList<const ReportObject*> cutTextObjects() const;
    // What the user calls those boxes: their labels (the name for a box
    // without one), each once.
    QStringList cutTextLabels() const;

    // Draws one page (0-based). The painter is active on a device whose origin
    // is the top-left corner of the printable area (QPdfWriter and QPrinter
    // without full-page mode).
    void paintPage(QPainter& painter, int pageIndex) const;
    // Draws every page, starting a new page on the device between them.
    void paintAll(QPainter& painter, QPagedPaintDevice& device) const;

private:
    const ReportBand* band(ReportBandKind kind) const;

    QString m_name;
    QPageLayout m_pageLayout;
    QList<ReportBand> m_bands;
    ReportDataset m_dataset;
};

} // namespace tesmarin
