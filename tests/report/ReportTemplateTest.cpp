// Page templates: reading, filling by name, list pagination.

#include "report/Report.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// Wraps comma-separated object JSON, given without brackets, into an A4 template named "t" read
// from source "test".
Report sheet(const char* objects) {
    return Report::fromJson(QByteArray(R"({"name": "t", "page": {"size": "A4"}, "objects": [)") + objects +
                                "]}",
                            QStringLiteral("test"));
}

TEST(ReportTemplate, ReadsObjectsWithTheirSettingsAndTemplateDefaults) {
    const Report report = Report::fromJson(R"({
        "name": "probe",
        "page": {"size": "A4", "orientation": "landscape", "margins": [12, 8, 10, 6]},
        "defaults": {"font": "ＭＳ Ｐゴシック", "size": 13},
        "objects": [
          {"name": "Caption1", "rect": [1, 2, 30, 5], "text": "見出し", "size": 19, "bold": true, "align": "right",
           "valign": "top", "frame": 2, "fill": "#2b4f93", "color": "#ffffff", "wrap": false},
          {"name": "Cap", "rect": [0.5, 27, 8, 60], "text": "【目標】", "font": "@HGS明朝B", "rotation": 270},
          {"name": "Box", "kind": "check", "rect": [10, 10, 3.5, 3.5], "checked": true},
          {"name": "Circle", "kind": "ellipse", "rect": [10, 20, 8, 5], "visible": false},
          {"name": "Frame", "kind": "rect", "rect": [0, 0, 190, 20]},
          {"name": "Rule", "kind": "line", "rect": [0, 30, 190, 0], "frame": 1.5}
        ]})",
                                           QStringLiteral("probe"));
    EXPECT_EQ(report.name(), QStringLiteral("probe"));
    EXPECT_EQ(report.pageLayout().orientation(), QPageLayout::Landscape);
    // The four margins are taken as left, top, right, bottom: landscape A4 is 297 × 210 mm, so the
    // width loses 12 + 10 = 22 and the height loses 8 + 6 = 14.
    EXPECT_NEAR(report.printableSize().width(), 297 - 22, 0.01);
    EXPECT_NEAR(report.printableSize().height(), 210 - 14, 0.01);

    const ReportObject& memo = report.object(QStringLiteral("Caption1"));
    EXPECT_EQ(memo.kind, ReportObjectKind::Text);
    EXPECT_EQ(memo.rect, QRectF(1, 2, 30, 5));
    EXPECT_EQ(memo.fontFamily, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_DOUBLE_EQ(memo.fontSizePx, 19);
    // Point size is pixel size × 0.75: 19 px gives 14.25 pt.
    EXPECT_DOUBLE_EQ(memo.fontSizePt(), 14.25);
    EXPECT_TRUE(memo.bold);
    EXPECT_EQ(memo.alignment, Qt::AlignRight | Qt::AlignTop);
    EXPECT_DOUBLE_EQ(memo.frameWidthPx, 2);
    EXPECT_EQ(memo.fillColor, QColor(0x2b, 0x4f, 0x93));
    EXPECT_EQ(memo.textColor, QColor(Qt::white));
    EXPECT_FALSE(memo.wordWrap);

    const ReportObject& caption = report.object(QStringLiteral("Cap"));
    EXPECT_DOUBLE_EQ(caption.fontSizePx, 13); // template default
    // An object with rotation 270 and a font name starting with "@" counts as vertical writing.
    EXPECT_TRUE(caption.isVerticalWriting());
    // With neither align nor valign given, text is left-aligned and vertically centred.
    EXPECT_EQ(caption.alignment, Qt::AlignLeft | Qt::AlignVCenter);

    EXPECT_EQ(report.object(QStringLiteral("Box")).kind, ReportObjectKind::CheckBox);
    EXPECT_TRUE(report.isChecked(QStringLiteral("Box")));
    EXPECT_FALSE(report.isVisible(QStringLiteral("Circle")));
    EXPECT_EQ(report.object(QStringLiteral("Frame")).kind, ReportObjectKind::Rectangle);
    EXPECT_DOUBLE_EQ(report.object(QStringLiteral("Frame")).frameWidthPx,
                     1); // a rectangle is framed by default
    EXPECT_EQ(report.object(QStringLiteral("Rule")).kind, ReportObjectKind::Line);
    // A template given only "objects" and no bands is a plain sheet with a single page.
    EXPECT_FALSE(report.isList());
    EXPECT_EQ(report.pageCount(), 1);
}

// One refused template: a label for the failure message, the JSON text, and a fragment that the
// error message must contain.
struct BrokenTemplate {
    const char* what;
    const char* json;
    const char* messagePart;
};

class ReportTemplateFaults : public ::testing::TestWithParam<BrokenTemplate> {};

// Besides the fragment, the error must name the source passed to fromJson, here "broken.json", so
// a fault can be traced to its file.
TEST_P(ReportTemplateFaults, AreRefusedWithAReason) {
    const BrokenTemplate& fault = GetParam();
    try {
        Report::fromJson(QByteArray(fault.json), QStringLiteral("broken.json"));
        FAIL() << fault.what << " was accepted";
    } catch (const ReportError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("broken.json"))) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(fault.messagePart)))
            << error.message().toStdString();
    }
}

// Rotation 270 is accepted above while 45 is refused here; margins need four numbers. A detail
// band taller than the printable height is refused, as is a second band of the same kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportTemplateFaults,
    ::testing::Values(
        BrokenTemplate{"not JSON", "{", "JSON が読めません"},
        BrokenTemplate{"an array", "[]", "最上位はオブジェクト"},
        BrokenTemplate{"no objects", R"({"name": "x"})", "objects も bands もありません"},
        BrokenTemplate{"nameless object", R"({"objects": [{"rect": [0, 0, 1, 1]}]})",
                       "名前のないオブジェクト"},
        BrokenTemplate{
            "duplicate name",
            R"({"objects": [{"name": "A", "rect": [0, 0, 1, 1]}, {"name": "A", "rect": [0, 0, 1, 1]}]})",
            "A が二度使われています"},
        BrokenTemplate{"short rect", R"({"objects": [{"name": "A", "rect": [0, 0, 1]}]})", "A の rect"},
        BrokenTemplate{"negative size", R"({"objects": [{"name": "A", "rect": [0, 0, -1, 1]}]})",
                       "A の大きさが負"},
        BrokenTemplate{"unknown kind",
                       R"({"objects": [{"name": "A", "kind": "picture", "rect": [0, 0, 1, 1]}]})", "picture"},
        BrokenTemplate{"odd rotation",
                       R"({"objects": [{"name": "A", "rect": [0, 0, 1, 1], "rotation": 45}]})", "回転"},
        BrokenTemplate{"bad colour",
                       R"({"objects": [{"name": "A", "rect": [0, 0, 1, 1], "fill": "bluish"}]})", "bluish"},
        BrokenTemplate{"bad alignment",
                       R"({"objects": [{"name": "A", "rect": [0, 0, 1, 1], "align": "middle"}]})", "middle"},
        BrokenTemplate{"letter paper", R"({"page": {"size": "Letter"}, "objects": []})", "Letter"},
        BrokenTemplate{"three margins", R"({"page": {"margins": [1, 2, 3]}, "objects": []})", "余白"},
        BrokenTemplate{"detail taller than the page",
                       R"({"bands": [{"band": "detail", "height": 300, "objects": []}]})", "収まりません"},
        BrokenTemplate{"two headers",
                       R"({"bands": [{"band": "pageHeader", "height": 5, "objects": []},
                                     {"band": "pageHeader", "height": 5, "objects": []}]})",
                       "同じ種類の帯"}));

// setVisible(true) overrides the template's "visible": false. A size set in points is read back in
// points, and a tick can be cleared again.
TEST(ReportFill, SetsTextsTicksVisibilityAndFontSizeByName) {
    Report report = sheet(R"({"name": "T", "rect": [0, 0, 50, 5]},
                             {"name": "C", "kind": "check", "rect": [0, 10, 3.5, 3.5]},
                             {"name": "E", "kind": "ellipse", "rect": [0, 20, 5, 5], "visible": false})");
    report.setText(QStringLiteral("T"), QStringLiteral("見本"));
    report.setChecked(QStringLiteral("C"), true);
    report.setVisible(QStringLiteral("E"), true);
    report.setFontSizePt(QStringLiteral("T"), 8);
    EXPECT_EQ(report.text(QStringLiteral("T")), QStringLiteral("見本"));
    EXPECT_TRUE(report.isChecked(QStringLiteral("C")));
    EXPECT_TRUE(report.isVisible(QStringLiteral("E")));
    EXPECT_DOUBLE_EQ(report.object(QStringLiteral("T")).fontSizePt(), 8);
    report.setChecked(QStringLiteral("C"), false);
    EXPECT_FALSE(report.isChecked(QStringLiteral("C")));
}

// findObject answers an unknown name with nullptr, while each setter throws ReportError instead.
// Setting a tick on a text object, or text or font size on a check box, throws as well.
TEST(ReportFill, NamingAMissingObjectOrTheWrongKindIsATemplateFault) {
    Report report = sheet(R"({"name": "T", "rect": [0, 0, 50, 5]},
                             {"name": "C", "kind": "check", "rect": [0, 10, 3.5, 3.5]})");
    EXPECT_EQ(report.findObject(QStringLiteral("Nothing")), nullptr);
    EXPECT_THROW(report.setText(QStringLiteral("Nothing"), QStringLiteral("x")), ReportError);
    EXPECT_THROW(report.setVisible(QStringLiteral("Nothing"), false), ReportError);
    EXPECT_THROW(report.setChecked(QStringLiteral("T"), true), ReportError);
    EXPECT_THROW(report.setText(QStringLiteral("C"), QStringLiteral("x")), ReportError);
    EXPECT_THROW(report.setFontSizePt(QStringLiteral("C"), 8), ReportError);
}

// Report copies have value semantics: filling the copy leaves the original's text unchanged.
TEST(ReportFill, CopiesOfAReportAreFilledIndependently) {
    const Report pristine = sheet(R"({"name": "T", "rect": [0, 0, 50, 5], "text": "元"})");
    Report filled = pristine;
    filled.setText(QStringLiteral("T"), QStringLiteral("変更"));
    EXPECT_EQ(pristine.text(QStringLiteral("T")), QStringLiteral("元"));
    EXPECT_EQ(filled.text(QStringLiteral("T")), QStringLiteral("変更"));
}

// %1, %2 and %3 take the header, detail and footer heights in millimetres. The single detail
// object is bound to dataset column LINE1.
Report list(double header, double detail, double footer) {
    return Report::fromJson(QStringLiteral(R"({"page": {"size": "A4"}, "bands": [
        {"band": "pageHeader", "height": %1, "objects": []},
        {"band": "detail", "height": %2, "objects": [{"name": "LINE1", "rect": [0, 0, 50, 5], "field": "LINE1"}]},
        {"band": "pageFooter", "height": %3, "objects": []}]})")
                                .arg(header)
                                .arg(detail)
                                .arg(footer)
                                .toUtf8(),
                            QStringLiteral("list"));
}

// LINE1 holds 1 to count as text and LINE2 stays empty, so a row count can be chosen without
// further setup.
ReportDataset rows(int count) {
    ReportDataset dataset;
    dataset.columns = {QStringLiteral("LINE1"), QStringLiteral("LINE2")};
    for (int i = 0; i < count; ++i)
        dataset.rows.append({QString::number(i + 1), QString()});
    return dataset;
}

TEST(ReportList, RowsRunOverAsManyPagesAsTheyNeed) {
    // 277 mm printable: 17 mm of header and footer leave 260 mm, 26 rows of 10 mm.
    Report report = list(10, 10, 7);
    ASSERT_TRUE(report.isList());
    EXPECT_EQ(report.rowsPerPage(), 26);
    const struct {
        int rows;
        int pages;
    } cases[] = {{0, 1}, {1, 1}, {26, 1}, {27, 2}, {52, 2}, {53, 3}};
    for (const auto& c : cases) {
        report.setDataset(rows(c.rows));
        EXPECT_EQ(report.pageCount(), c.pages) << c.rows << " rows";
    }
}

// Column lookup ignores case: "Line1" answers "LINE1", and "LINE2" answers "line2". A row shorter
// than the columns, a row index past the end, or an unknown column each give an empty string.
TEST(ReportList, DatasetValuesAreFoundByColumnNameWhateverTheCase) {
    ReportDataset dataset;
    dataset.columns = {QStringLiteral("Line1"), QStringLiteral("LINE2")};
    dataset.rows = {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}};
    EXPECT_EQ(dataset.value(0, QStringLiteral("LINE1")), QStringLiteral("a"));
    EXPECT_EQ(dataset.value(0, QStringLiteral("line2")), QStringLiteral("b"));
    EXPECT_EQ(dataset.value(1, QStringLiteral("LINE2")), QString()); // short row
    EXPECT_EQ(dataset.value(2, QStringLiteral("LINE1")), QString());
    EXPECT_EQ(dataset.value(0, QStringLiteral("LINE9")), QString());
}

} // namespace
} // namespace tesmarin
