// The layout of every template: objects inside the page, captions that fit
// their boxes on a PDF and on a 300-dpi printer, and filled sheets on which
// no text runs into another text or a check box and nothing is cut off.

#include "PrintTestSupport.h"
#include "core/Clock.h"
#include "print/PlanSheets.h"
#include "print/SamplePlan.h"
#include "report/ReportPainter.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// Every template the first two tests walk, in this order; failure messages name the file.
const char* const kTemplates[] = {"plan2024_first.json", "plan2024_continuation.json", "plan2026.json",
                                  "plan2022.json",       "patient_list.json",          "simulation_list.json",
                                  "simulation_year.json"};

// Replaces each placeholder with a long value (a full date, 23:59, two-digit page numbers), so a
// caption is measured near the length it can reach when printed.
QString shownText(const ReportObject& object) {
    QString text = object.text;
    text.replace(QLatin1String("[DATE]"), QStringLiteral("2024/12/31"));
    text.replace(QLatin1String("[TIME]"), QStringLiteral("23:59"));
    text.replace(QLatin1String("[PAGE#]"), QStringLiteral("99"));
    text.replace(QLatin1String("[TOTALPAGES#]"), QStringLiteral("99"));
    return text;
}

// Horizontal extent is checked against the printable width, vertical extent against the band's own
// height, because object coordinates are relative to their band.
TEST(TemplateLayout, EveryObjectLiesInsideItsBandOnThePage) {
    for (const char* name : kTemplates) {
        const Report report = loadPrintTemplate(QLatin1String(name));
        const QSizeF page = report.printableSize();
        for (const ReportBand& band : report.bands()) {
            for (const ReportObject& object : band.objects) {
                const QRectF r = object.rect;
                // The 0.01 margin lets an edge lying exactly on a border pass despite
                // floating-point differences.
                EXPECT_TRUE(r.left() >= -0.01 && r.top() >= -0.01 && r.right() <= page.width() + 0.01 &&
                            r.bottom() <= band.height + 0.01)
                    << name << ": " << object.name.toStdString() << " at " << r.x() << "," << r.y() << " "
                    << r.width() << "x" << r.height();
            }
        }
    }
}

TEST(TemplateLayout, EveryCaptionFitsItsBoxOnPdfAndOnA300DpiPrinter) {
    // Font metrics differ with resolution, so each caption must fit both at the PDF's 1200 dpi and
    // at 300 dpi.
    for (int dpi : {1200, 300}) {
        test::LayoutProbe probe(dpi);
        for (const char* name : kTemplates) {
            const Report report = loadPrintTemplate(QLatin1String(name));
            for (const ReportObject* object : report.objects()) {
                // Only non-empty text objects carry a caption to measure.
                if (object->kind != ReportObjectKind::Text || object->text.isEmpty())
                    continue;
                // The measured text has its placeholders substituted, but the message prints the
                // raw template text so the object can be found in the file.
                EXPECT_TRUE(reportTextFits(*object, shownText(*object), probe.painter))
                    << name << " at " << dpi << " dpi: " << object->name.toStdString() << " \""
                    << object->text.toStdString() << "\"";
            }
        }
    }
}

// One inked area: the owning object's name, a rectangle on the page, and the object's index in
// objects(), which coveredAfter uses to find what is painted later.
struct Ink {
    QString object;
    QRectF cell;
    qsizetype order = 0; // position in drawing order
};

// Every text cell and check box of a filled page, shrunk a little so that
// touching edges do not count.
QList<Ink> inkOf(const Report& report, QPainter& painter) {
    QList<Ink> ink;
    const QList<const ReportObject*> objects = report.objects();
    for (qsizetype order = 0; order < objects.size(); ++order) {
        const ReportObject* object = objects.at(order);
        if (!object->visible)
            continue;
        if (object->kind == ReportObjectKind::CheckBox)
            ink.append({object->name, object->rect.adjusted(0.05, 0.05, -0.05, -0.05), order});
        if (object->kind != ReportObjectKind::Text)
            continue;
        // Glyph cells come from the filled text, so overlaps are found glyph by glyph rather than
        // by whole boxes.
        for (const QRectF& cell : reportGlyphCells(*object, object->text, painter))
            ink.append({object->name, cell.adjusted(0.05, 0.05, -0.05, -0.05), order});
    }
    return ink;
}

// The edges of every visible frame and rule of a page: frames of
// rectangles and framed texts, lines.
QList<Ink> edgesOf(const Report& report) {
    // Edges become rectangles 0.01 thick so intersects() can test a glyph cell against a frame
    // side of zero width.
    constexpr qreal thin = 0.01;
    QList<Ink> edges;
    const QList<const ReportObject*> objects = report.objects();
    for (qsizetype order = 0; order < objects.size(); ++order) {
        const ReportObject* object = objects.at(order);
        if (!object->visible)
            continue;
        const QRectF r = object->rect;
        // A text counts as framed only with a positive frame width; unframed texts add no edges.
        const bool framed = object->kind == ReportObjectKind::Rectangle ||
                            (object->kind == ReportObjectKind::Text && object->frameWidthPx > 0);
        if (framed) {
            // Four strips for top, bottom, left and right; the bottom and right strips start at
            // r.bottom() and r.right().
            edges.append({object->name, QRectF(r.left(), r.top(), r.width(), thin), order});
            edges.append({object->name, QRectF(r.left(), r.bottom(), r.width(), thin), order});
            edges.append({object->name, QRectF(r.left(), r.top(), thin, r.height()), order});
            edges.append({object->name, QRectF(r.right(), r.top(), thin, r.height()), order});
        } else if (object->kind == ReportObjectKind::Line) {
            // A horizontal or vertical line has zero height or width; qMax widens it to the thin
            // strip so it can still intersect a cell.
            edges.append({object->name,
                          QRectF(r.left(), r.top(), qMax(r.width(), thin), qMax(r.height(), thin)), order});
        }
    }
    return edges;
}

// Whether a filled rectangle drawn after an edge covers the place where a
// text crosses it (the stamp grid is painted over the goal boxes).
bool coveredAfter(const Report& report, const Ink& edge, const QRectF& cell) {
    const QList<const ReportObject*> objects = report.objects();
    // Only objects later in drawing order can paint over the edge, so the scan starts just after
    // its owner.
    for (qsizetype order = edge.order + 1; order < objects.size(); ++order) {
        const ReportObject* object = objects.at(order);
        // The cover must be visible, filled (valid fill colour), and overlap both the glyph cell
        // and the edge strip; an unfilled rectangle hides nothing.
        if (object->visible && object->kind == ReportObjectKind::Rectangle && object->fillColor.isValid() &&
            object->rect.intersects(cell) && object->rect.intersects(edge.cell))
            return true;
    }
    return false;
}

void expectClean(const Report& report, const char* what) {
    test::LayoutProbe probe(1200);
    for (const ReportObject* object : report.objects()) {
        if (object->visible && object->kind == ReportObjectKind::Text) {
            // Unlike the caption test, the text is measured exactly as filled, without placeholder
            // substitution.
            EXPECT_TRUE(reportTextFits(*object, object->text, probe.painter))
                << what << ": " << object->name.toStdString() << " is cut off: \""
                << object->text.toStdString() << "\"";
        }
    }
    const QList<Ink> ink = inkOf(report, probe.painter);
    int reported = 0;
    // Each pair is compared once (j > i). Cells of the same object are skipped, so a text's glyphs
    // never conflict with each other.
    for (qsizetype i = 0; i < ink.size(); ++i) {
        for (qsizetype j = i + 1; j < ink.size(); ++j) {
            if (ink.at(i).object == ink.at(j).object || !ink.at(i).cell.intersects(ink.at(j).cell))
                continue;
            // Only the first ten overlaps print a message so a broken sheet does not flood the
            // output; reported still counts every overlap for the check below.
            if (++reported <= 10)
                ADD_FAILURE() << what << ": " << ink.at(i).object.toStdString() << " overlaps "
                              << ink.at(j).object.toStdString() << " near x " << ink.at(i).cell.x() << " y "
                              << ink.at(i).cell.y();
        }
    }
    EXPECT_EQ(reported, 0) << what;

    // No text runs across a frame or a rule.
    int crossed = 0;
    for (const Ink& edge : edgesOf(report)) {
        for (const Ink& cell : ink) {
            // An edge is excused when it belongs to the text's own object (a framed text's frame),
            // or when a filled rectangle drawn later hides that spot.
            if (cell.object == edge.object || !cell.cell.intersects(edge.cell) ||
                coveredAfter(report, edge, cell.cell))
                continue;
            if (++crossed <= 10)
                ADD_FAILURE() << what << ": " << cell.object.toStdString() << " runs across the frame of "
                              << edge.object.toStdString() << " near x " << cell.cell.x() << " y "
                              << cell.cell.y();
        }
    }
    EXPECT_EQ(crossed, 0) << what;
}

// Fills each sheet from the sample plan with visit counts 1 and 3. The stamp grid is hidden on the
// newer sheets so only the filled values are checked; the 2022 sheet skips that step and takes the
// count alone.
TEST(TemplateLayout, FilledSheetsHaveNoOverlapsAndNothingCutOff) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    // A fixed clock keeps any date the fill takes from the current time identical on every run.
    FixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(10, 0)));
    for (int count : {1, 3}) {
        const StoredPlan plan = samplePlan(count);
        // The same count goes to samplePlan and to the options, so plan and options describe the
        // same visit.
        const PlanFillOptions options = planFillOptionsFromSettings(count, 1);
        Report first = loadPlanSheet(PlanSheet::First2024);
        hideStampGrid(first);
        fillPlan2024First(first, plan, options);
        expectClean(first, "2024 first visit");
        Report continuation = loadPlanSheet(PlanSheet::Continuation2024);
        hideStampGrid(continuation);
        fillPlan2024Continuation(continuation, plan, options);
        expectClean(continuation, "2024 continuation");
        Report sheet2026 = loadPlanSheet(PlanSheet::Sheet2026);
        hideStampGrid(sheet2026);
        fillPlan2026(sheet2026, plan, options);
        expectClean(sheet2026, "2026");
        Report sheet2022 = loadPlanSheet(PlanSheet::Sheet2022);
        fillPlan2022(sheet2022, plan, count);
        expectClean(sheet2022, "2022");
    }
}

// The kind or amount typed after a circled "種類" or "量" of 節酒 and 間食
// starts after the "：" before it, the longest values of the clinics too,
// on every sheet that has the line.
TEST(TemplateLayout, AValueAfterACircledDietChoiceStartsAfterItsColon) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    FixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(10, 0)));
    StoredPlan plan = samplePlan(1);
    // Both diet lines get a choice and a long entry, so both value objects carry text long enough
    // to test where they start and whether they fit.
    plan.SHOKUJI4_KBN = 1;
    plan.SHOKUJI4_KOMOKU = QStringLiteral("ビール500ml缶");
    plan.SHOKUJI5_KBN = 2;
    plan.SHOKUJI5_KOMOKU = QStringLiteral("スナック菓子1袋");
    const PlanFillOptions options = planFillOptionsFromSettings(1, 1);
    struct Sheet {
        const char* what;
        PlanSheet sheet;
        // All three fill functions share this signature, so one loop covers every sheet.
        void (*fill)(Report&, const StoredPlan&, const PlanFillOptions&);
    };
    const Sheet sheets[] = {{"2024 first visit", PlanSheet::First2024, fillPlan2024First},
                            {"2024 continuation", PlanSheet::Continuation2024, fillPlan2024Continuation},
                            {"2026", PlanSheet::Sheet2026, fillPlan2026}};
    test::LayoutProbe probe(1200);
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.what);
        Report report = loadPlanSheet(sheet.sheet);
        hideStampGrid(report);
        sheet.fill(report, plan, options);
        for (const char* name : {"AlcoholItem", "SnackItem"}) {
            const ReportObject& value = report.object(QLatin1String(name));
            // The colon: the caption "：" on the value's line, left of it.
            const ReportObject* colon = nullptr;
            for (const ReportObject* object : report.objects()) {
                // A colon matches when its top is within 0.5 of the value's top and its left edge
                // lies left of the value's centre. The loop keeps the last match in objects()
                // order.
                if (object->text == QStringLiteral("：") &&
                    std::abs(object->rect.top() - value.rect.top()) < 0.5 &&
                    object->rect.left() < value.rect.left() + value.rect.width() / 2)
                    colon = object;
            }
            ASSERT_NE(colon, nullptr) << name;
            const QList<QRectF> colonCells = reportGlyphCells(*colon, colon->text, probe.painter);
            const QList<QRectF> valueCells = reportGlyphCells(value, value.text, probe.painter);
            // A single "：" yields exactly one glyph cell; its right edge is the limit for the
            // value's first glyph.
            ASSERT_EQ(colonCells.size(), 1);
            ASSERT_FALSE(valueCells.isEmpty()) << name;
            // The 0.01 margin accepts a value that starts exactly where the colon ends.
            EXPECT_GE(valueCells.first().left(), colonCells.first().right() - 0.01)
                << name << " \"" << value.text.toStdString() << "\" starts at " << valueCells.first().left()
                << ", the colon ends at " << colonCells.first().right();
            EXPECT_TRUE(reportTextFits(value, value.text, probe.painter)) << name;
        }
        // The general overlap, frame and cut-off checks also run on each filled sheet.
        expectClean(report, sheet.what);
    }
}

// Particulars only, with the stamp grid left visible, so the grid's filled rectangles are part of
// the overlap and frame checks.
TEST(TemplateLayout, BlankSheetsWithTheStampGridHaveNoOverlaps) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    const StoredPlan plan = test::particularsOnly();
    Report first = loadPlanSheet(PlanSheet::First2024);
    fillPlan2024First(first, plan, planFillOptionsFromSettings(1, 1));
    expectClean(first, "2024 first visit with stamp grid");
    Report continuation = loadPlanSheet(PlanSheet::Continuation2024);
    // The continuation and 2026 sheets are filled with a visit count of 2, unlike the first-visit
    // sheet.
    fillPlan2024Continuation(continuation, plan, planFillOptionsFromSettings(2, 1));
    expectClean(continuation, "2024 continuation with stamp grid");
    Report sheet2026 = loadPlanSheet(PlanSheet::Sheet2026);
    fillPlan2026(sheet2026, plan, planFillOptionsFromSettings(2, 1));
    expectClean(sheet2026, "2026 with stamp grid");
}

TEST(TemplateLayout, ListRowsOfFullLengthStayInTheirColumns) {
    Report list = loadPrintTemplate(QStringLiteral("patient_list.json"));
    ReportDataset rows;
    rows.columns = {QStringLiteral("LINE1"), QStringLiteral("LINE2"), QStringLiteral("LINE3"),
                    QStringLiteral("LINE4"), QStringLiteral("LINE5")};
    test::LayoutProbe probe(1200);
    // A ten-digit chart number, a long name, the short era birthday.
    const QStringList longest = {QStringLiteral("0000012345"), QStringLiteral("長谷川　左衛門太郎"),
                                 QStringLiteral("S33.06.15"), QStringLiteral("女"),
                                 QStringLiteral("脂質異常症")};
    // The value at index i is measured in cell LINE(i+1); e.g. index 1, the long name, goes to
    // LINE2.
    for (qsizetype i = 0; i < longest.size(); ++i) {
        const ReportObject& cell = list.object(QStringLiteral("LINE%1").arg(i + 1));
        EXPECT_TRUE(reportTextFits(cell, longest.at(i), probe.painter)) << longest.at(i).toStdString();
    }
}

} // namespace
} // namespace tesmarin
