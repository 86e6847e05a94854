// Printing from the plan editors: the sheet of the configured revision, the
// options of the top bar, saving first.

#include "EditorTestSupport.h"
#include "PdfTools.h"
#include "core/AppSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::click;
using test::EditorTest;

using test::pdfText;

// pdftotext writes the sheet's blanks as it likes; compare without them.
QString squeezed(const QString& text) {
    return test::withoutBlanks(text);
}

// Fixture for printing tests. Each test gets its own PDF folder, and the PDF-folder setting points
// at it. Tests can then check that the folder stays empty whenever nothing should have been
// written.
class EditorPrinting : public EditorTest {
protected:
    // The folder is created here, before any test runs. A missing folder is then only ever seen in
    // the test that repoints the setting at a path that does not exist.
    void SetUp() override {
        EditorTest::SetUp();
        pdfFolder = folder.filePath(QStringLiteral("pdf"));
        QDir().mkpath(pdfFolder);
        set(settings::param::pdfFolder, pdfFolder);
    }
    // Builds the file name the editor is expected to write. It joins the fixture patient's number
    // and name with the plan date in yyyymmdd form and adds ".pdf". For example, pdfOf("20260401")
    // gives <pdfFolder>/000123_<name>_20260401.pdf.
    QString pdfOf(const QString& kdate) const {
        return QDir(pdfFolder).filePath(QStringLiteral("000123_山田　花子_") + kdate +
                                        QStringLiteral(".pdf"));
    }
    // Fills in height, weight and a goal weight, so that a plan with disease 1 passes the check
    // for a goal. Without these, the save is refused (see ARefusedSavePrintsNothing). With 170 and
    // 65, the sheet shows BMI 22.5.
    void fillGoals(PlanEditor& editor) {
        typeAndLeave(editor, PlanField::Height, QStringLiteral("170"));
        typeAndLeave(editor, PlanField::Weight, QStringLiteral("65"));
        typeAndLeave(editor, PlanField::GoalWeight, QStringLiteral("62"));
        type(editor, PlanField::AchievementGoal, QStringLiteral("間食を減らして体重を落とす"));
    }
    QString pdfFolder;
};

// Form revision "3" selects the 2026 sheet. The plan is a new disease-1 plan with its goals filled
// in.
TEST_F(EditorPrinting, The2026EditorSavesAndWritesThe2026Sheet) {
    set(settings::data::formRevision, QStringLiteral("3"));
    const auto editor = openNew(PlanForm::Form2026, 1);
    fillGoals(*editor);
    tickBox(*editor, PlanField::PdfOutput);
    // Ticking the PDF box sends output to a file instead of the printer. The plan is saved first,
    // then the PDF is written.
    click(button(*editor, "btnPrint"));
    // The user hears where the file went.
    const QString path = pdfOf(QStringLiteral("20260401"));
    // The single notice gives the written path in native separators, so on Windows it shows
    // backslashes.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("PDFファイルを保存しました。\n") + QDir::toNativeSeparators(path)});
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Information);
    // Saved first; the editor stays open.
    EXPECT_TRUE(editor->isVisible());
    // New plans in this fixture are keyed by patient 000123 and date 20260401. TAIJYU2 holds the
    // typed goal weight.
    const std::optional<StoredPlan> saved = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->TAIJYU2, QStringLiteral("62"));
    // The PDF tick is remembered in the settings as "1" by the save that came before printing.
    EXPECT_EQ(setting(settings::param::pdfTicked), QStringLiteral("1"));

    EXPECT_EQ(editor->lastPdfPath(), path);
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // pdftotext spaces the sheet's text as it likes, so the text is compared with all blanks
    // removed.
    const QString text = squeezed(pdfText(path));
    EXPECT_TRUE(text.contains(QStringLiteral("山田花子"))) << text.toStdString();
    // The 2026 sheet puts the measurements before the status text.
    EXPECT_TRUE(text.contains(QStringLiteral("現在:体重65kgBMI22.5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("間食を減らして体重を落とす")));
    // "初回用" appears only on the 2024 sheet (see The2024SheetFollowsTheCount), so its absence shows
    // that the 2026 layout was used.
    EXPECT_FALSE(text.contains(QStringLiteral("初回用")));
}

TEST_F(EditorPrinting, FullWidthHeightAndWeightGiveTheBmiOnScreenAndOnTheSheet) {
    set(settings::data::formRevision, QStringLiteral("3"));
    const auto editor = openNew(PlanForm::Form2026, 1);
    typeAndLeave(*editor, PlanField::Height, QStringLiteral("１７０"));
    typeAndLeave(*editor, PlanField::Weight, QStringLiteral("６５"));
    // Full-width "１７０" and "６５" are read as 170 and 65. The BMI is 65 / 1.70² = 65 / 2.89 = 22.49,
    // shown as 22.5.
    EXPECT_EQ(label(*editor, "lblBmi")->text(), QStringLiteral("BMI：22.5"));
    typeAndLeave(*editor, PlanField::GoalWeight, QStringLiteral("６２"));
    // The goal BMI follows from the goal weight: 62 / 2.89 = 21.45, which rounds to 21.5.
    EXPECT_EQ(edit(*editor, PlanField::GoalBmi)->text(), QStringLiteral("21.5"));
    EXPECT_TRUE(box(*editor, PlanField::WeightBox)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::BmiBox)->isChecked());
    // Full-width digits raise no warning, unlike text such as "65kg" in the saving tests.
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('/')).toStdString();

    tickBox(*editor, PlanField::PdfOutput);
    click(button(*editor, "btnPrint"));
    const QString path = pdfOf(QStringLiteral("20260401"));
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    const QString text = squeezed(pdfText(path));
    // Kept and printed in half width, as every number.
    EXPECT_TRUE(text.contains(QStringLiteral("現在:体重65kgBMI22.5"))) << text.toStdString();
}

// Text within the 500-character column can still overflow its printed box. Before writing the PDF,
// the editor asks whether to go ahead with the cut text.
TEST_F(EditorPrinting, TextThatDoesNotFitIsNamedBeforeThePdfIsWritten) {
    set(settings::data::formRevision, QStringLiteral("3"));
    const auto editor = openNew(PlanForm::Form2026, 1);
    fillGoals(*editor);
    // The phrase is repeated until the text holds at least 480 characters, then cut to exactly
    // 480. That fits the column but not the box on the sheet.
    QString action;
    while (action.size() < 480)
        action += QStringLiteral("毎日三十分歩き、間食を減らして体重を記録する。");
    type(*editor, PlanField::ActionGoal, action.left(480));
    tickBox(*editor, PlanField::PdfOutput);
    const QString path = pdfOf(QStringLiteral("20260401"));

    // "No": saved, nothing written, the editor stays open for shortening.
    messages.queueAnswer(false);
    click(button(*editor, "btnPrint"));
    // Only the question is shown: no "saved" notice and no error. The save itself runs silently
    // before the fit check.
    ASSERT_EQ(messages.entries().size(), 1) << messages.texts().join(QLatin1Char('/')).toStdString();
    const QString question = messages.entries().first().text;
    EXPECT_TRUE(question.startsWith(QStringLiteral("【②行動目標】が長いため、印刷では一部が切れます。")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("PDFを出力しますか"))) << question.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(editor->lastPdfPath().isEmpty());
    // The plan is stored even though the PDF was declined, because saving comes before the
    // question.
    EXPECT_TRUE(plan(QStringLiteral("000123"), QStringLiteral("20260401")));
    EXPECT_TRUE(editor->isVisible());

    // "Yes": written, the box ending with the mark.
    messages.clear();
    messages.queueAnswer(true);
    click(button(*editor, "btnPrint"));
    // The question, then where the PDF was written.
    EXPECT_EQ(messages.entries().size(), 2) << messages.texts().join(QLatin1Char('/')).toStdString();
    ASSERT_TRUE(QFileInfo::exists(path));
    // U+2026 is the horizontal ellipsis. It ends the printed box where the text was cut.
    EXPECT_TRUE(pdfText(path).contains(QChar(0x2026)));
}

// With revision "2", the 2024 sheet picks its layout from the continuation count. Count 1 prints
// "初回用"; the next plan, with count 2, prints "継続用".
TEST_F(EditorPrinting, The2024SheetFollowsTheCount) {
    set(settings::data::formRevision, QStringLiteral("2"));
    // HBA1C2 gives the stored diabetes plan a goal, so saving it again before printing is not
    // refused.
    StoredPlan stored = test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260301"), 1);
    stored.HBA1C2 = QStringLiteral("7.0");
    storePlan(stored);
    const auto editor = openStored(QStringLiteral("20260301"), 1, PlanForm::Form2024);
    tickBox(*editor, PlanField::PdfOutput);
    click(button(*editor, "btnPrint"));
    const QString first = pdfOf(QStringLiteral("20260301"));
    ASSERT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(squeezed(pdfText(first)).contains(QStringLiteral("初回用")));

    // "前回DO": the next plan prints with the continuation layout.
    click(button(*editor, "btnCopyPrevious"));
    click(button(*editor, "btnPrint"));
    const QString next = pdfOf(QStringLiteral("20260401"));
    ASSERT_TRUE(QFileInfo::exists(next));
    EXPECT_TRUE(squeezed(pdfText(next)).contains(QStringLiteral("継続用")));
    EXPECT_EQ(plans(QStringLiteral("000123")).size(), 2);
}

// The 2026 editor can still print for revision 2 by falling back to the 2024 sheet. Disease 3
// needs no numeric goal, so the save goes through untouched.
TEST_F(EditorPrinting, The2026EditorPrintsThe2024SheetForRevision2) {
    set(settings::data::formRevision, QStringLiteral("2"));
    const auto editor = openNew(PlanForm::Form2026, 3);
    tickBox(*editor, PlanField::PdfOutput);
    click(button(*editor, "btnPrint"));
    const QString path = pdfOf(QStringLiteral("20260401"));
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(squeezed(pdfText(path)).contains(QStringLiteral("初回用")));
}

// The 2024 editor cannot produce the 2026 sheet. It refuses before saving, so no row, no file and
// one explaining message result.
TEST_F(EditorPrinting, The2024EditorNeitherSavesNorPrintsForRevision3AndSaysWhy) {
    set(settings::data::formRevision, QStringLiteral("3"));
    const auto editor = openNew(PlanForm::Form2024, 3);
    tickBox(*editor, PlanField::PdfOutput);
    click(button(*editor, "btnPrint"));
    EXPECT_TRUE(plans(QStringLiteral("000123")).isEmpty());
    EXPECT_TRUE(QDir(pdfFolder).isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral(
                                    "2024年版の入力画面では2026年版の計画書を印刷できません。"
                                    "計画書は保存されていません。2026年版の入力画面で開いてください。")});
    EXPECT_TRUE(editor->isVisible());
}

// Revision 1 prints the 2022 sheet through a print preview, not a PDF, from both editors.
TEST_F(EditorPrinting, Revision1ShowsThe2022SheetInThePreview) {
    set(settings::data::formRevision, QStringLiteral("1"));
    for (PlanForm form : {PlanForm::Form2026, PlanForm::Form2024}) {
        // The rows are emptied each round. The second editor's new plan then does not land on the
        // date of the first and raise the replacement question.
        exec(QStringLiteral("delete from \"TESMARIN\""));
        const auto editor = openNew(form, 3);
        bool previewed = false;
        // The handler runs when a print-preview dialog shows as a modal. It records the preview
        // and closes it, so the click below can return.
        test::whenModalShows(
            [](QWidget* widget) { return qobject_cast<QPrintPreviewDialog*>(widget) != nullptr; },
            [&](QWidget* preview) {
                previewed = true;
                // Saved before the preview opens.
                EXPECT_TRUE(plan(QStringLiteral("000123"), QStringLiteral("20260401")));
                preview->close();
            });
        click(button(*editor, "btnPrint"));
        EXPECT_TRUE(previewed);
        // The preview route writes nothing into the PDF folder.
        EXPECT_TRUE(QDir(pdfFolder).isEmpty());
    }
}

// The setting is pointed at a folder that does not exist, overriding the one made in SetUp, so
// writing the PDF fails.
TEST_F(EditorPrinting, APdfThatCannotBeWrittenIsReported) {
    set(settings::data::formRevision, QStringLiteral("3"));
    set(settings::param::pdfFolder, folder.filePath(QStringLiteral("no/such/folder")));
    const auto editor = openNew(PlanForm::Form2026, 3);
    tickBox(*editor, PlanField::PdfOutput);
    click(button(*editor, "btnPrint"));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.entries().first().text.startsWith(QStringLiteral("PDFを出力できませんでした")));
    // The plan itself was saved.
    EXPECT_TRUE(plan(QStringLiteral("000123"), QStringLiteral("20260401")));
}

// A disease-1 plan with no goal fails the check before saving. Printing stops there: no PDF and no
// row.
TEST_F(EditorPrinting, ARefusedSavePrintsNothing) {
    set(settings::data::formRevision, QStringLiteral("3"));
    const auto editor = openNew(PlanForm::Form2026, 1);
    tickBox(*editor, PlanField::PdfOutput);
    click(button(*editor, "btnPrint"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("目標を設定してください")});
    EXPECT_TRUE(QDir(pdfFolder).isEmpty());
    EXPECT_TRUE(plans(QStringLiteral("000123")).isEmpty());
}

// A QPrinter set to PDF output is handed to the editor in place of a real printer. The printed
// page lands in a file that pdftotext can read.
TEST_F(EditorPrinting, WithoutThePdfBoxTheSheetGoesToThePrinter) {
    set(settings::data::formRevision, QStringLiteral("3"));
    const QString printed = folder.filePath(QStringLiteral("printer.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    const auto editor = openNew(PlanForm::Form2026, 3);
    PrintOutput output;
    output.printer = &printer;
    // The PDF box stays unticked, so the editor takes the printer path and uses the injected
    // printer.
    editor->setPrintOutput(output);
    type(*editor, PlanField::ActionGoal, QStringLiteral("毎朝30分歩く"));
    click(button(*editor, "btnPrint"));
    EXPECT_TRUE(QDir(pdfFolder).isEmpty());
    ASSERT_TRUE(QFileInfo::exists(printed));
    EXPECT_TRUE(squeezed(pdfText(printed)).contains(QStringLiteral("毎朝30分歩く")));
}

// The test depends on having no printer. On a machine with one, the direct print would reach that
// printer, so the test skips itself.
TEST_F(EditorPrinting, WithoutAPrinterPrintingSaysSoAndSuggestsThePdfBox) {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed on this machine";
    set(settings::data::formRevision, QStringLiteral("3"));
    const auto editor = openNew(PlanForm::Form2026, 3);
    // Printing directly (PARAM/PRINT 1) on the system's printer.
    click(button(*editor, "btnPrint"));
    EXPECT_EQ(messages.texts(), QStringList{noPrinterMessage()});
    // The no-printer warning points the user at the PDF box as the way out.
    EXPECT_TRUE(noPrinterMessage().contains(QStringLiteral("「PDF出力」")));
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    // The plan was saved as the button says; nothing was written.
    EXPECT_TRUE(plan(QStringLiteral("000123"), QStringLiteral("20260401")));
    EXPECT_TRUE(QDir(pdfFolder).isEmpty());
    EXPECT_TRUE(editor->isVisible());
}

} // namespace
} // namespace tesmarin
