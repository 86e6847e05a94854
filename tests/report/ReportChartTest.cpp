// The bar chart object of the report engine: its value axis, its bars in
// their colours on either side of zero, and its texts (axis title, marks,
// category labels and values) drawn as searchable text in a PDF file; and
// the objects a fill step adds to a sheet.

#include "report/ReportChart.h"

#include "PdfTools.h"
#include "report/Report.h"
#include "report/ReportPdf.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::pdfText;
using test::pdfWords;
using test::TempFolder;
using test::withoutBlanks;

// Each case runs reportChartScale on its values and room flag and checks the axis it chooses.
// Worked case: the values 5,500 and -800 span 6,300, so the room adds 945 at each end; 6,445 rises
// to the 8,000 mark and -1,745 falls to -2,000, with a step of 2,000. An empty list still gets an
// axis, 0 to 10,000.
TEST(ReportChart, TheValueAxisTakesRoundStepsWithZeroAmongTheMarks) {
    // One expected axis: the values and room flag go in, and bottom, top and step are what the
    // scale must return.
    struct Case {
        QList<double> values;
        bool room;
        double bottom;
        double top;
        double step;
    } cases[] = {
        {{}, false, 0, 10000, 2000},
        {{0, 0}, true, 0, 15000, 5000}, // 10,000 and its room
        {{5500, 0, -800}, false, -2000, 6000, 2000},
        // 15 % of the span more at both ends for the values.
        {{5500, 0, -800}, true, -2000, 8000, 2000},
        {{9563020, -800, -800}, false, -2000000, 10000000, 2000000},
        {{-120, -30}, false, -150, 0, 50},
    };
    for (const Case& c : cases) {
        const ReportChartScale scale = reportChartScale(c.values, c.room);
        // The cases have no names and three of them hold three values, so the room flag is what
        // tells those traces apart.
        SCOPED_TRACE(testing::Message() << c.values.size() << " values, room " << c.room);
        EXPECT_DOUBLE_EQ(scale.bottom, c.bottom);
        EXPECT_DOUBLE_EQ(scale.top, c.top);
        EXPECT_DOUBLE_EQ(scale.step, c.step);
        // contains compares exactly, so zero must be a mark itself and not merely a value close to
        // it.
        EXPECT_TRUE(scale.marks().contains(0.0));
        EXPECT_DOUBLE_EQ(scale.marks().first(), c.bottom);
        EXPECT_DOUBLE_EQ(scale.marks().last(), c.top);
    }
    // Marks are written with comma grouping by thousands and a leading minus sign.
    EXPECT_EQ(reportChartMarkText(-2000000), QStringLiteral("-2,000,000"));
}

// An A4 landscape sheet with one chart holding a gain, an empty month and a loss. showValues
// decides whether the value texts are drawn, and the text test shows it also decides whether the
// axis gets room: with values it runs from -2,000 to 8,000, without them from -2,000 to 6,000.
Report chartSheet(bool showValues) {
    Report report = Report::fromJson(R"({"name": "chart", "page": {"size": "A4", "orientation": "landscape"},
        "objects": [{"name": "Chart", "kind": "chart", "rect": [0, 20, 277, 90], "size": 11,
                     "font": "ＭＳ Ｐゴシック", "frame": 0.5}]})",
                                     QStringLiteral("chart"));
    // The chart is edited through a reference, so the bars and flags set below belong to the
    // report's own object.
    ReportChart& chart = report.object(QStringLiteral("Chart")).chart;
    chart.valueAxisTitle = QStringLiteral("差額（円）");
    chart.showValues = showValues;
    // Each bar is a label, a value and a value text. The middle label holds a line break, so its
    // two parts must each be found as text of their own.
    chart.bars = {{QStringLiteral("R06.04"), 5500, QStringLiteral("5,500")},
                  {QStringLiteral("R06.05\n取込なし"), 0, QString()},
                  {QStringLiteral("R06.06"), -800, QStringLiteral("-800")}};
    return report;
}

TEST(ReportChart, WritesItsTextsSearchablyAndTheValuesOnlyWhenAsked) {
    TempFolder folder;
    // Both settings write to separate files in the same folder, so neither run reads the other's
    // output.
    for (const bool showValues : {true, false}) {
        SCOPED_TRACE(showValues ? "values" : "no values");
        const QString file =
            folder.filePath(showValues ? QStringLiteral("values.pdf") : QStringLiteral("plain.pdf"));
        QString error;
        ASSERT_TRUE(exportReportPdf(chartSheet(showValues), file, PdfSettings(), &error))
            << error.toStdString();
        // Blanks are removed so that texts the PDF splits with spaces can still be matched.
        const QString text = withoutBlanks(pdfText(file));
        for (const char* expected :
             {"差額（円）", "R06.04", "R06.05", "取込なし", "R06.06", "-2,000", "0", "2,000"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("5,500")), showValues) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("-800")), showValues) << text.toStdString();
        // 8,000 is marked only with the room the values take.
        EXPECT_EQ(text.contains(QStringLiteral("8,000")), showValues) << text.toStdString();
        if (!showValues)
            continue;
        // The gain's value above the loss's, the month labels below both;
        // each value over its own month.
        QRectF gain, loss, april, june;
        // pdfWords gives every word with its box; if a word appeared more than once, the last box
        // found would be kept.
        for (const test::PdfWord& word : pdfWords(file)) {
            if (word.text == QStringLiteral("5,500"))
                gain = word.box;
            else if (word.text == QStringLiteral("-800"))
                loss = word.box;
            else if (word.text == QStringLiteral("R06.04"))
                april = word.box;
            else if (word.text == QStringLiteral("R06.06"))
                june = word.box;
        }
        // Box y grows down the page, so a bottom edge above another box's top edge means the first
        // box lies wholly above it.
        EXPECT_LT(gain.bottom(), loss.top());
        EXPECT_LT(loss.bottom(), april.top());
        // The value and its month label share one bar, so their centres may differ by 2 units at
        // most.
        EXPECT_NEAR(gain.center().x(), april.center().x(), 2);
        EXPECT_NEAR(loss.center().x(), june.center().x(), 2);
    }
}

TEST(ReportChart, DrawsTheGainBlueAboveZeroAndTheLossRedBelowIt) {
    const Report report = chartSheet(false);
    QImage image(1100, 760, QImage::Format_RGB32); // 277 x 190 mm at 100 dpi
    // 100 / 0.0254 gives about 3,937 dots per metre, the 100 dpi for which the image size above
    // was chosen.
    image.setDotsPerMeterX(qRound(100 / 0.0254));
    image.setDotsPerMeterY(qRound(100 / 0.0254));
    // A new RGB32 image has undefined contents, so it is filled white before painting and only
    // drawn pixels can be blue or red.
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that painting has ended before the pixels are
        // read.
        QPainter painter(&image);
        report.paintPage(painter, 0);
    }
    // blueBottom starts above the first row and redTop below the last; the count checks further
    // down stop an empty colour from passing on these start values.
    int blueBottom = -1;
    int redTop = image.height();
    int blue = 0;
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only pure blue and pure red count, so the blended pixels along smoothed edges are
            // left out of both counts.
            if (pixel == QColor(Qt::blue)) {
                ++blue;
                blueBottom = std::max(blueBottom, y);
            } else if (pixel == QColor(Qt::red)) {
                ++red;
                redTop = std::min(redTop, y);
            }
        }
    }
    EXPECT_GT(blue, 1000);
    EXPECT_GT(red, 100);
    // The bars' heights stand at about 6.9 to 1; demanding only 4 leaves room for edges and axis
    // lines.
    EXPECT_GT(blue, red * 4); // 5,500 against 800
    // The lowest blue row must lie above the highest red row, so the gain stays above zero and the
    // loss below it.
    EXPECT_LT(blueBottom, redTop);
}

TEST(ReportChart, AFillStepAddsObjectsToASheetUnderNamesOfTheirOwn) {
    Report report = chartSheet(false);
    ReportObject cell;
    cell.name = QStringLiteral("Cell1");
    cell.rect = QRectF(0, 0, 30, 6);
    cell.text = QStringLiteral("合計");
    // The added object is reached by its name like the template's own objects.
    report.addObject(cell);
    EXPECT_EQ(report.text(QStringLiteral("Cell1")), QStringLiteral("合計"));
    // A name already in use, whether added earlier or from the template, makes addObject throw.
    EXPECT_THROW(report.addObject(cell), ReportError);
    cell.name = QStringLiteral("Chart");
    EXPECT_THROW(report.addObject(cell), ReportError);

    // A sheet built from bands rejects added objects even under a new name.
    Report list = Report::fromJson(
        R"({"name": "l", "bands": [{"band": "detail", "height": 6, "objects": []}]})", QStringLiteral("l"));
    cell.name = QStringLiteral("Cell2");
    EXPECT_THROW(list.addObject(cell), ReportError);
}

} // namespace
} // namespace tesmarin
