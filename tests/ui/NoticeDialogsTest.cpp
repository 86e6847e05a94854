// The notice dialogs: "メッセージ" (NoticeDialog) with its code line and "警告"
// (MasterUpdateReminderDialog), the manual-update reminder with the installer's address.

#include "ui/NoticeDialogs.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// A missing label gives a placeholder text, so the comparison fails with a readable value instead
// of crashing.
QString labelText(const QWidget& dialog, const char* name) {
    const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label>");
}

TEST(NoticeDialogTest, SecondLineNamesTheCode) {
    struct Case {
        const char* code;
        const char* secondLine;
    };
    // A code starting with "E" is shown as an error code, any other code with the plain "コード"
    // prefix, and an empty code leaves the second line empty.
    const Case cases[] = {
        {"E12", "エラーコード：E12"},
        {"12", "コード：12"},
        {"W3", "コード：W3"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The message is passed with surrounding spaces, which the dialog must trim.
        NoticeDialog dialog(QStringLiteral("  ORCAに接続できません  "), QString::fromUtf8(c.code));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("メッセージ"));
        EXPECT_EQ(labelText(dialog, "lblText"), QStringLiteral("ORCAに接続できません"));
        EXPECT_EQ(labelText(dialog, "lblCode"), QString::fromUtf8(c.secondLine));
        const auto* line = dialog.findChild<QLabel*>(QStringLiteral("lblCode"));
        ASSERT_NE(line, nullptr);
        // Checks that the code line is centred horizontally.
        EXPECT_TRUE(line->alignment().testFlag(Qt::AlignHCenter));
    }
}

// Members are built in the order they are declared, so the folder exists before the scope points
// the program folder at it. They are destroyed in reverse, so the previous program folder is
// restored before the temporary folder is removed.
class Reminder : public ::testing::Test {
protected:
    Reminder() : scope(folder.path()) {}
    test::TempFolder folder;
    test::ScopedProgramFolder scope;
    test::RecordingMessenger messages;
};

TEST_F(Reminder, ShowsTheLinesAndTheAddressFromTheSettings) {
    // Writes the address into the settings of the temporary program folder.
    settings::writeText(settings::param::installerAddress, QStringLiteral("https://example.org/setup/"));
    MasterUpdateReminderDialog dialog(nullptr, [](const QString&) { return true; });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("警告"));
    QStringList texts;
    // Collects every label's text; the test expects exactly three labels, in this order.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("手動更新の場合は、定期的に下記サイトより最新の"),
                                  QStringLiteral("インストーラのダウンロードを行い、SetUp.exeを起動して"),
                                  QStringLiteral("マスター更新を行ってください")}));
    // The address is shown on a button named lblAddress, so that clicking it opens the address.
    const auto* address = dialog.findChild<QPushButton*>(QStringLiteral("lblAddress"));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), QStringLiteral("https://example.org/setup/"));
    EXPECT_TRUE(address->styleSheet().contains(QStringLiteral("red")));
}

TEST_F(Reminder, WithoutTheSettingTheInstallerPageIsShown) {
    // The fresh folder has no installer address setting, so the built-in page is used.
    EXPECT_EQ(MasterUpdateReminderDialog::downloadAddress(),
              QStringLiteral("https://www.tesmarin.jp/download/"));
}

TEST_F(Reminder, ClickingOpensTheAddressAndClosesTheDialog) {
    // Both the open button and the address button must open the address and close the dialog.
    for (const char* button : {"btnOpenAddress", "lblAddress"}) {
        SCOPED_TRACE(button);
        QStringList opened;
        MasterUpdateReminderDialog dialog(nullptr, [&opened](const QString& address) {
            opened.append(address);
            return true;
        });
        dialog.show();
        dialog.findChild<QPushButton*>(QLatin1String(button))->click();
        // No address was stored, so the page opened is the built-in one, and it is opened once.
        EXPECT_EQ(opened, QStringList{MasterUpdateReminderDialog::downloadAddress()});
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(messages.texts().isEmpty());
    }
}

TEST_F(Reminder, AnAddressThatCannotBeOpenedAsksForABrowser) {
    // The opener reports failure, which must bring up a warning asking the user to choose a
    // browser.
    MasterUpdateReminderDialog dialog(nullptr, [](const QString&) { return false; });
    dialog.show();
    dialog.findChild<QPushButton*>(QStringLiteral("btnOpenAddress"))->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("表示できません。ブラウザを選択してください。")});
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    // The dialog stays, so the address can still be read and typed in.
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
} // namespace tesmarin
