// The settings screens (DetailedSettingsWindow, StartupSettingsDialog, NetworkSettingsDialog,
// ChartNumberSettingsDialog) on the offscreen platform, over a real settings file in a temporary program
// folder; messages and file dialogs are answered through the seams.

#include "MaintenanceTestSupport.h"
#include "core/AppSettings.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "maintenance/screens/ChartNumberSettingsDialog.h"
#include "maintenance/screens/DetailedSettingsWindow.h"
#include "maintenance/screens/NetworkSettingsDialog.h"
#include "maintenance/screens/StartupSettingsDialog.h"
#include "platform/NetworkInfo.h"
#include "ui/FileDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// A program folder with an empty settings file, the dialogs' answers cleared.
class SettingsScreens : public ::testing::Test {
protected:
    // m_folder is declared before m_current, so the folder exists before its path is made current;
    // destruction runs in reverse, so the previous program folder comes back before the temporary
    // one is removed. Keep this member order.
    SettingsScreens() : m_current(m_folder.path()) {
        // The file dialog answers and captions are static, so they are cleared here and in the
        // destructor; otherwise an answer queued but not used by one test would be taken by the
        // next.
        FileDialog::clear();
        // The log folder is created up front because the network save test reads its lines back
        // from Log/SYSTEM.log under the program folder.
        QDir().mkpath(ProgramFolder::logFolder());
    }
    ~SettingsScreens() override { FileDialog::clear(); }

    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    // Creates a one-byte file at a path relative to the temporary folder, making any missing
    // parent folders, and returns the full path; the network checks need real files whose
    // existence can be tested.
    QString makeFile(const QString& relative) {
        const QString path = m_folder.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFileBytes(path, "x");
        return path;
    }
    // The keys written by the screens, "key=value" per line, as the file holds them.
    QString settingsText() const { return readCp932File(ProgramFolder::settingsFile()); }

    // Collects what the screens report; the tests read its texts and entries, and call clear()
    // between steps so each expectation sees only the newest messages.
    RecordingMessenger messages;

private:
    TempFolder m_folder;
    ScopedProgramFolder m_current;
};

// A real click in the chart-number sample where the caret of an offset is
// drawn; the caret the click places is the one taken.
void clickSampleAt(QLineEdit& field, int caret) {
    // The caret is placed only to read where it is drawn; the rectangle from the input method
    // query is in the field's own coordinates, so its centre is a point inside that caret's cell.
    field.setCursorPosition(caret);
    const QPoint at = field.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    // The caret goes back to 0 before the click, so whatever position the screen takes afterwards
    // comes from the mouse click and not from this setup.
    field.setCursorPosition(0);
    QTest::mouseClick(&field, Qt::LeftButton, {}, at);
}

// A data module is needed only by the merge behind "他端末データの統合".
DetailedSettingsWindow* detailedScreen(Connections& dataModule) {
    return new DetailedSettingsWindow(dataModule, [] { return nullptr; });
}

} // namespace

TEST_F(SettingsScreens, DetailedSettingsLoadEveryKeyAndWriteThemBack) {
    settings::writeText(settings::data::formRevision, QStringLiteral("3"));
    settings::writeText(settings::data::clinicDatabase, QStringLiteral("/srv/TESMARIN.FDB"));
    settings::writeText(settings::data::masterDatabase, QStringLiteral("/srv/TMST.FDB"));
    settings::writeText(settings::param::receiptFolder, QStringLiteral("/srv/uke"));
    settings::writeText(settings::param::pdfFolder, QStringLiteral("/srv/pdf"));
    settings::writeText(settings::param::masterUpdateMode, QStringLiteral("2"));
    settings::writeText(settings::data::creationDateOnSheet, QStringLiteral("2"));
    settings::writeText(settings::data::clinicServer, QStringLiteral("192.168.10.5"));
    // The data module is declared before the window, so it is destroyed after the window that
    // holds a reference to it.
    Connections dataModule;
    std::unique_ptr<DetailedSettingsWindow> screen(detailedScreen(dataModule));
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("詳細設定"));
    // The stored revision code 3 is shown as the item "2026版"; saving later shows that index 0
    // writes code 1.
    EXPECT_EQ(screen->versionBox().currentText(), QStringLiteral("2026版"));
    EXPECT_EQ(screen->databaseBox().text(), QStringLiteral("/srv/TESMARIN.FDB"));
    EXPECT_EQ(screen->masterBox().text(), QStringLiteral("/srv/TMST.FDB"));
    EXPECT_EQ(screen->receiptBox().text(), QStringLiteral("/srv/uke"));
    EXPECT_EQ(screen->pdfBox().text(), QStringLiteral("/srv/pdf"));
    // Stored code 2 selects the "ボタン更新" button; below, button 0 writes 1 and button 1 writes 0, so
    // each button carries its own code rather than its index.
    EXPECT_EQ(screen->masterUpdateGroup().checkedButton()->text(), QStringLiteral("ボタン更新"));
    EXPECT_EQ(screen->dateBox().currentText(), QStringLiteral("空欄にする"));
    // PRINT is missing: its default 1.
    EXPECT_EQ(screen->printBox().currentText(), QStringLiteral("直接印刷"));
    // The server is read into the window's current values even though no visible box shows it.
    EXPECT_EQ(screen->current().server, QStringLiteral("192.168.10.5"));

    // Saving without a change writes the same values, VERSION 3 included.
    screen->saveSettings();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("設定登録しました")});
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Information);
    EXPECT_EQ(test::storedSetting(settings::data::formRevision), QStringLiteral("3"));
    EXPECT_EQ(test::storedSetting(settings::param::masterUpdateMode), QStringLiteral("2"));
    EXPECT_EQ(test::storedSetting(settings::data::creationDateOnSheet), QStringLiteral("2"));
    EXPECT_EQ(test::storedSetting(settings::param::printMode), QStringLiteral("1"));

    // Changed values: trimmed texts, the radio items' own codes.
    screen->versionBox().setCurrentIndex(0);
    // The surrounding spaces are removed before the path is stored.
    screen->databaseBox().setText(QStringLiteral("  /data/TESMARIN.FDB  "));
    screen->masterUpdateGroup().button(0)->setChecked(true);
    // Print index 1 stores 2, which fits the default 1 shown as the first item, "直接印刷".
    screen->printBox().setCurrentIndex(1);
    screen->saveSettings();
    EXPECT_EQ(test::storedSetting(settings::data::formRevision), QStringLiteral("1"));
    EXPECT_EQ(test::storedSetting(settings::data::clinicDatabase), QStringLiteral("/data/TESMARIN.FDB"));
    EXPECT_EQ(test::storedSetting(settings::param::masterUpdateMode), QStringLiteral("1"));
    EXPECT_EQ(test::storedSetting(settings::param::printMode), QStringLiteral("2"));
    screen->masterUpdateGroup().button(1)->setChecked(true);
    screen->saveSettings();
    // Button 1 writes code 0, so the stored value can be lower than the button's index.
    EXPECT_EQ(test::storedSetting(settings::param::masterUpdateMode), QStringLiteral("0"));
    // The server is shown in a hidden box and never written.
    EXPECT_EQ(test::storedSetting(settings::data::clinicServer), QStringLiteral("192.168.10.5"));
}

TEST_F(SettingsScreens, EnterInDetailedSettingsRegistersOrPressesTheFocusedButtonAndEscapeCloses) {
    Connections dataModule;
    std::unique_ptr<DetailedSettingsWindow> screen(detailedScreen(dataModule));
    screen->show();
    // The window must be active before key clicks are sent, or the keys do not reach the focused
    // widget on the offscreen platform.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    // Enter in a box: "登録" writes what the boxes hold.
    screen->pdfBox().setFocus();
    screen->pdfBox().setText(QStringLiteral("/srv/pdf2"));
    // Return in a line edit acts like the register button: the new box text is stored and the
    // single information message appears.
    QTest::keyClick(&screen->pdfBox(), Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("設定登録しました")});
    EXPECT_EQ(test::storedSetting(settings::param::pdfFolder), QStringLiteral("/srv/pdf2"));

    // Enter on a focused button presses that button.
    messages.clear();
    auto* folder = screen->findChild<QPushButton*>(QStringLiteral("btnPdf"));
    ASSERT_NE(folder, nullptr);
    // The queued answer ends with a separator; the assertion below shows it removed in the box.
    FileDialog::setNextAnswer(QStringLiteral("/srv/pdf3/"));
    folder->setFocus();
    // Key_Enter, the keypad key, on a focused push button opens its folder picker instead of
    // registering; the empty message list shows no save took place.
    QTest::keyClick(folder, Qt::Key_Enter);
    EXPECT_EQ(screen->pdfBox().text(), QStringLiteral("/srv/pdf3"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();

    // Escape closes without writing.
    QTest::keyClick(&screen->pdfBox(), Qt::Key_Escape);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(test::storedSetting(settings::param::pdfFolder), QStringLiteral("/srv/pdf2"));
}

TEST_F(SettingsScreens, DetailedSettingsShowNothingForAnUnknownStoredChoiceAndKeepIt) {
    // Codes 7 and x match no combo item and no radio code.
    settings::writeText(settings::data::formRevision, QStringLiteral("7"));
    settings::writeText(settings::param::masterUpdateMode, QStringLiteral("x"));
    Connections dataModule;
    std::unique_ptr<DetailedSettingsWindow> screen(detailedScreen(dataModule));
    // An unknown code leaves the combo at index -1 and no radio checked, and saving writes the raw
    // stored values back unchanged.
    EXPECT_EQ(screen->versionBox().currentIndex(), -1);
    EXPECT_EQ(screen->masterUpdateGroup().checkedButton(), nullptr);
    screen->saveSettings();
    EXPECT_EQ(test::storedSetting(settings::data::formRevision), QStringLiteral("7"));
    EXPECT_EQ(test::storedSetting(settings::param::masterUpdateMode), QStringLiteral("x"));
}

TEST_F(SettingsScreens, DatabaseChoosersTakeOnlyTheirOwnFile) {
    settings::writeText(settings::data::clinicDatabase, QStringLiteral("/clinic/TESMARIN.FDB"));
    Connections dataModule;
    std::unique_ptr<DetailedSettingsWindow> screen(detailedScreen(dataModule));

    // "TMST.FDB" through the clinic chooser is refused.
    FileDialog::setNextAnswer(QStringLiteral("/db/TMST.FDB"));
    // The clinic chooser accepts only the clinic file name; a wrong name gives a warning and
    // leaves the box as it was.
    screen->chooseClinicDatabaseFolder();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("TESMARINまたはTESMARIN.FDBを選択してください")});
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    EXPECT_EQ(screen->databaseBox().text(), QStringLiteral("/clinic/TESMARIN.FDB"));

    // Through the master chooser it fills the master box only.
    messages.clear();
    FileDialog::setNextAnswer(QStringLiteral("/db/TMST.FDB"));
    // The same file is valid for the master chooser, which fills only the master box and says
    // nothing.
    screen->chooseMasterDatabaseFolder();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(screen->masterBox().text(), QStringLiteral("/db/TMST.FDB"));
    EXPECT_EQ(screen->databaseBox().text(), QStringLiteral("/clinic/TESMARIN.FDB"));

    FileDialog::setNextAnswer(QStringLiteral("/db/TESMARIN.FDB"));
    // Here the roles are swapped: the clinic file name is refused by the master chooser, and the
    // master box keeps its last valid choice.
    screen->chooseMasterDatabaseFolder();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("TMSTまたはTMST.FDBを選択してください")});
    EXPECT_EQ(screen->masterBox().text(), QStringLiteral("/db/TMST.FDB"));

    FileDialog::setNextAnswer(QStringLiteral("/new/TESMARIN.FDB"));
    screen->chooseClinicDatabaseFolder();
    EXPECT_EQ(screen->databaseBox().text(), QStringLiteral("/new/TESMARIN.FDB"));
    // A cancelled dialog changes nothing and says nothing.
    messages.clear();
    // An empty answer stands for a cancelled dialog.
    FileDialog::setNextAnswer(QString());
    screen->chooseClinicDatabaseFolder();
    EXPECT_TRUE(messages.texts().isEmpty());
    // After a cancel the clinic box keeps its earlier path; the receipt picker below behaves
    // differently.
    EXPECT_EQ(screen->databaseBox().text(), QStringLiteral("/new/TESMARIN.FDB"));
}

TEST_F(SettingsScreens, FolderChoosersDropTheTrailingSeparator) {
    settings::writeText(settings::param::receiptFolder, QStringLiteral("/old/uke"));
    Connections dataModule;
    std::unique_ptr<DetailedSettingsWindow> screen(detailedScreen(dataModule));
    FileDialog::setNextAnswer(QStringLiteral("/media/uke/"));
    // The trailing separator of the chosen folder is removed: /media/uke/ becomes /media/uke.
    screen->chooseReceiptFolder();
    EXPECT_EQ(screen->receiptBox().text(), QStringLiteral("/media/uke"));
    // The receipt box is emptied before its picker opens.
    FileDialog::setNextAnswer(QString());
    // Because the box is emptied before the picker opens, a cancelled receipt picker leaves it
    // empty, and the save below stores an empty receipt folder.
    screen->chooseReceiptFolder();
    EXPECT_EQ(screen->receiptBox().text(), QString());

    FileDialog::setNextAnswer(QStringLiteral("/home/clinic/pdf/"));
    screen->choosePdfSettings();
    EXPECT_EQ(screen->pdfBox().text(), QStringLiteral("/home/clinic/pdf"));
    // The caption given to the dialog is recorded by the FileDialog seam, so the test can check
    // which picker was opened.
    EXPECT_TRUE(FileDialog::requestedCaptions().contains(
        QStringLiteral("PDF保存先フォルダを指定してＯＫをクリックしてください")));
    screen->saveSettings();
    EXPECT_EQ(test::storedSetting(settings::param::pdfFolder), QStringLiteral("/home/clinic/pdf"));
    EXPECT_EQ(test::storedSetting(settings::param::receiptFolder), QString());
}

TEST_F(SettingsScreens, StartupSettingsTickFromOneAndWriteEmptyValuesWhenUnticked) {
    settings::writeText(settings::param::hideStepsExample, QStringLiteral("1"));
    // The value " 1 " with spaces still ticks the box, so the value is trimmed before it is
    // compared with 1.
    settings::writeText(settings::param::sizeableScreens, QStringLiteral(" 1 "));
    StartupSettingsDialog screen;
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("起動時設定"));
    EXPECT_TRUE(screen.stepsBox().isChecked());
    EXPECT_TRUE(screen.resizableBox().isChecked());
    EXPECT_EQ(screen.stepsBox().text(), QStringLiteral("１日１万歩は表記しない"));

    screen.stepsBox().setChecked(false);
    screen.resizableBox().setChecked(false);
    screen.saveSettings();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("設定登録しました")});
    // Present and empty, not the defaults.
    EXPECT_EQ(test::storedSetting(settings::param::hideStepsExample, QStringLiteral("missing")), QString());
    EXPECT_EQ(test::storedSetting(settings::param::sizeableScreens, QStringLiteral("missing")), QString());

    screen.resizableBox().setChecked(true);
    screen.saveSettings();
    // A ticked box writes 1, and a dialog opened afterwards shows both boxes from what was just
    // stored.
    EXPECT_EQ(test::storedSetting(settings::param::sizeableScreens), QStringLiteral("1"));
    StartupSettingsDialog reopened;
    EXPECT_FALSE(reopened.stepsBox().isChecked());
    EXPECT_TRUE(reopened.resizableBox().isChecked());
}

TEST_F(SettingsScreens, NetworkScreenShowsEachKindOfServer) {
    // Each case gives a stored server value, the radio button expected to be selected, the four
    // address boxes and the server name box the screen should show.
    struct Case {
        const char* server;
        const char* checked; // object name of the selected radio button
        std::array<const char*, 4> parts;
        const char* serverName;
    };
    // Rows: localhost selects the local choice; empty selects the embedded choice; a quoted IPv4
    // address is split into four boxes without its quotes; a host name, or an address with a port,
    // goes into the name box instead.
    const Case cases[] = {
        {"localhost", "rbLocal", {"", "", "", ""}, ""},
        {"", "rbEmbedded", {"", "", "", ""}, ""},
        {"\"192.168.1.20\"", "rbOther", {"192", "168", "1", "20"}, ""},
        {"dbserver", "rbOther", {"", "", "", ""}, "dbserver"},
        {"192.168.1.20/3051", "rbOther", {"", "", "", ""}, "192.168.1.20/3051"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // Each case overwrites the stored server before a new dialog is built, so every dialog
        // loads only its own case.
        settings::writeText(settings::data::clinicServer, QString::fromUtf8(c.server));
        NetworkSettingsDialog screen;
        auto* checked = screen.findChild<QRadioButton*>(QLatin1String(c.checked));
        ASSERT_NE(checked, nullptr);
        EXPECT_TRUE(checked->isChecked());
        for (int part = 0; part < 4; ++part)
            EXPECT_EQ(screen.addressBox(part).text(), QString::fromUtf8(c.parts.at(part)));
        EXPECT_EQ(screen.serverNameBox().text(), QString::fromUtf8(c.serverName));
        // The name box is shown only when it has text to show.
        EXPECT_EQ(screen.serverNameBox().isHidden(), QString::fromUtf8(c.serverName).isEmpty());
        // Another choice leaves a shown name out of use.
        screen.localButton().click();
        // Once the local choice is taken, the name box is disabled and the server value becomes
        // localhost even though the box keeps its text.
        EXPECT_FALSE(screen.serverNameBox().isEnabled());
        EXPECT_EQ(screen.current().serverValue(), QStringLiteral("localhost"));
    }
}

TEST_F(SettingsScreens, NetworkScreenChecksInOrderAndStaysOpen) {
    // Real files are created, because the local checks test whether the master and data files
    // exist before checking their names.
    const QString master = makeFile(QStringLiteral("db/TMST.FDB"));
    const QString data = makeFile(QStringLiteral("db/TESMARIN.FDB"));
    const QString otherMaster = makeFile(QStringLiteral("db/OTHER.FDB"));
    const QString otherData = makeFile(QStringLiteral("db/CLINIC.FDB"));
    settings::writeText(settings::data::clinicServer, QStringLiteral("localhost"));
    struct Case {
        QString master;
        QString data;
        QString message;
        const char* focused;
    };
    // Order of the checks: master exists, data exists, master name, data name. The first check
    // that fails gives the only message and receives the focus.
    const Case cases[] = {
        {QString(), data, QStringLiteral("マスターの格納場所が不正です"), "edtMaster"},
        {filePath(QStringLiteral("db/none/TMST.FDB")), QStringLiteral("/nowhere"),
         QStringLiteral("マスターの格納場所が不正です"), "edtMaster"},
        {master, QString(), QStringLiteral("データの格納場所が不正です"), "edtData"},
        {master, filePath(QStringLiteral("db/none/TESMARIN.FDB")),
         QStringLiteral("データの格納場所が不正です"), "edtData"},
        // The name checks come only after both existence checks passed.
        {otherMaster, QStringLiteral("/nowhere"), QStringLiteral("データの格納場所が不正です"), "edtData"},
        {otherMaster, otherData, QStringLiteral("TMSTまたはTMST.FDBを選択してください"), "edtMaster"},
        {master, otherData, QStringLiteral("TESMARINまたはTESMARIN.FDBを選択してください"), "edtData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        messages.clear();
        NetworkSettingsDialog screen;
        screen.show();
        screen.masterBox().setText(c.master);
        screen.dataBox().setText(c.data);
        // A failed check makes saveSettings return false and leaves the dialog open.
        EXPECT_FALSE(screen.saveSettings());
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        ASSERT_NE(screen.focusWidget(), nullptr);
        EXPECT_EQ(screen.focusWidget()->objectName(), QLatin1String(c.focused));
        // The settings file starts empty, so an empty clinic database shows that no failing case
        // wrote anything.
        EXPECT_EQ(test::storedSetting(settings::data::clinicDatabase), QString());
        screen.hide();
    }
}

TEST_F(SettingsScreens, NetworkScreenSavesTheServerOfTheChoiceAndLogsIt) {
    const QString master = makeFile(QStringLiteral("db/TMST.FDB"));
    const QString data = makeFile(QStringLiteral("db/TESMARIN.FDB"));
    settings::writeText(settings::data::clinicServer, QStringLiteral("192.168.1.20"));
    settings::writeText(settings::data::clinicDatabase, data);
    settings::writeText(settings::data::masterDatabase, master);

    // "ローカル(自端末)" writes localhost to both servers whatever the boxes hold.
    {
        NetworkSettingsDialog screen;
        EXPECT_EQ(screen.addressBox(3).text(), QStringLiteral("20"));
        // The local choice disables the address boxes; the address typed after it does not reach
        // the stored server.
        screen.localButton().click();
        EXPECT_FALSE(screen.addressBox(0).isEnabled());
        screen.addressBox(0).setText(QStringLiteral("10"));
        EXPECT_TRUE(screen.saveSettings());
    }
    EXPECT_EQ(test::storedSetting(settings::data::clinicServer), QStringLiteral("localhost"));
    EXPECT_EQ(test::storedSetting(settings::data::masterServer), QStringLiteral("localhost"));
    // The save appends six lines to the system log: a header, the choice, the two paths and empty
    // user ID and password entries.
    const QStringList expectedLog{QStringLiteral("ネットワーク設定保存"),
                                  QStringLiteral("自端末"),
                                  QStringLiteral("マスター格納場所:") + master,
                                  QStringLiteral("データ格納場所:") + data,
                                  QStringLiteral("ユーザーID:"),
                                  QStringLiteral("パスワード:")};
    EXPECT_EQ(logTexts(ProgramFolder::filePath(QStringLiteral("Log/SYSTEM.log"))), expectedLog);

    // "他のコンピュータ" starts from this computer's address, then the boxes
    // are joined, trimmed.
    {
        NetworkSettingsDialog screen;
        screen.otherButton().click();
        QString hostName;
        QString address;
        // readHostNameAndAddress gives this computer's address; after choosing another computer,
        // the four boxes show it split on the dots.
        readHostNameAndAddress(hostName, address);
        QStringList shown;
        for (int part = 0; part < 4; ++part)
            shown.append(screen.addressBox(part).text());
        EXPECT_EQ(shown.join(QLatin1Char('.')), address);
        EXPECT_TRUE(screen.addressBox(0).isEnabled());
        // Each part is trimmed before joining, so " 10", "0 ", "3" and "7" are stored as 10.0.3.7.
        const char* parts[] = {" 10", "0 ", "3", "7"};
        for (int part = 0; part < 4; ++part)
            screen.addressBox(part).setText(QLatin1String(parts[part]));
        EXPECT_TRUE(screen.saveSettings());
    }
    // The same address is written to both the clinic and the master server.
    EXPECT_EQ(test::storedSetting(settings::data::clinicServer), QStringLiteral("10.0.3.7"));
    EXPECT_EQ(test::storedSetting(settings::data::masterServer), QStringLiteral("10.0.3.7"));

    // A host name with a port is kept as it is; the paths are the server's,
    // which this computer cannot check, so only their names are checked.
    settings::writeText(settings::data::clinicServer, QStringLiteral("dbserver/3051"));
    {
        NetworkSettingsDialog screen;
        screen.masterBox().setText(QStringLiteral("D:\\tesmarin\\TMST.FDB"));
        screen.dataBox().setText(QStringLiteral("D:\\tesmarin\\TESMARIN.FDB"));
        EXPECT_TRUE(screen.saveSettings());
    }
    EXPECT_EQ(test::storedSetting(settings::data::clinicServer), QStringLiteral("dbserver/3051"));
    EXPECT_EQ(test::storedSetting(settings::data::masterServer), QStringLiteral("dbserver/3051"));
    EXPECT_EQ(test::storedSetting(settings::data::clinicDatabase),
              QStringLiteral("D:\\tesmarin\\TESMARIN.FDB"));
    // Each save appends the six lines seen in expectedLog, so the third save starts at index 12
    // and index 13 is its choice line, which here holds the server text instead of 自端末.
    EXPECT_EQ(logTexts(ProgramFolder::filePath(QStringLiteral("Log/SYSTEM.log"))).at(13),
              QStringLiteral("dbserver/3051"));

    // The embedded choice leaves both servers empty.
    {
        NetworkSettingsDialog screen;
        // The embedded choice needs real local files again, so the paths created at the start are
        // used.
        screen.embeddedButton().click();
        screen.masterBox().setText(master);
        screen.dataBox().setText(data);
        EXPECT_TRUE(screen.saveSettings());
    }
    // Both servers are written as empty values and are not removed, as the missing fallback shows.
    EXPECT_EQ(test::storedSetting(settings::data::clinicServer, QStringLiteral("missing")), QString());
    EXPECT_EQ(test::storedSetting(settings::data::masterServer, QStringLiteral("missing")), QString());
}

TEST_F(SettingsScreens, NetworkReferButtonsTakeOnlyTheirOwnFile) {
    NetworkSettingsDialog screen;
    FileDialog::setNextAnswer(QStringLiteral("/db/TESMARIN.FDB"));
    // The network reference buttons check the file name like the detailed window's choosers: a
    // refused file leaves the box empty.
    screen.chooseMasterDatabaseFile();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("TMSTまたはTMST.FDBを選択してください")});
    EXPECT_EQ(screen.masterBox().text(), QString());
    FileDialog::setNextAnswer(QStringLiteral("/db/TMST.FDB"));
    screen.chooseMasterDatabaseFile();
    EXPECT_EQ(screen.masterBox().text(), QStringLiteral("/db/TMST.FDB"));
    FileDialog::setNextAnswer(QStringLiteral("/db/TMST.FDB"));
    // The clinic button refuses the master file; last() is used because the earlier warning is
    // still recorded.
    screen.chooseClinicDatabaseFile();
    EXPECT_EQ(messages.texts().last(), QStringLiteral("TESMARINまたはTESMARIN.FDBを選択してください"));
    EXPECT_EQ(screen.dataBox().text(), QString());
}

TEST_F(SettingsScreens, ChartNumberScreenTakesTheFirstReceiptsFieldAndTheClickedPositions) {
    settings::writeText(settings::param::chartShownFrom, QStringLiteral("3"));
    settings::writeText(settings::param::chartShownTo, QStringLiteral("8"));
    ChartNumberSettingsDialog screen;
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("カルテ番号設定"));
    // The window has no close button, so closing goes only through onCloseClicked, which is where
    // the positions are stored.
    EXPECT_FALSE(screen.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(screen.startBox().text(), QStringLiteral("3"));
    EXPECT_EQ(screen.endBox().text(), QStringLiteral("8"));

    FileDialog::setNextAnswer(QString());
    // A cancelled picker gives a message instead of doing nothing.
    screen.chooseSampleReceiptFile();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("ファイルが選択されていません")});

    FileDialog::setNextAnswer(fixturePath(QStringLiteral("uke/sample_202406_shaho.UKE")));
    screen.chooseSampleReceiptFile();
    // The sample shows the chart field of the first receipt in the fixture file, read-only so
    // clicks only move the caret.
    EXPECT_EQ(screen.sampleField().text(), QStringLiteral("0000012345"));
    EXPECT_TRUE(screen.sampleField().isReadOnly());

    // Cleared boxes, then three clicks: start, end, nothing.
    screen.findChild<QPushButton*>(QStringLiteral("btnClear"))->click();
    EXPECT_EQ(screen.sampleField().text(), QString());
    EXPECT_EQ(screen.startBox().text(), QString());
    FileDialog::setNextAnswer(fixturePath(QStringLiteral("uke/sample_202406_shaho.UKE")));
    screen.chooseSampleReceiptFile();
    screen.show();
    QLineEdit& field = screen.sampleField();
    const auto clickAt = [&field](int caret) { clickSampleAt(field, caret); };
    // The first click fills the start box with the caret position.
    clickAt(5);
    EXPECT_EQ(screen.startBox().text(), QStringLiteral("5"));
    EXPECT_EQ(screen.endBox().text(), QString());
    clickAt(10);
    EXPECT_EQ(screen.endBox().text(), QStringLiteral("10"));
    // With both boxes filled, a further click changes neither.
    clickAt(2);
    EXPECT_EQ(screen.startBox().text(), QStringLiteral("5"));
    EXPECT_EQ(screen.endBox().text(), QStringLiteral("10"));

    screen.onCloseClicked();
    EXPECT_EQ(test::storedSetting(settings::param::chartShownFrom), QStringLiteral("5"));
    EXPECT_EQ(test::storedSetting(settings::param::chartShownTo), QStringLiteral("10"));
    // Positions 5 and 10 turn "0000012345" into "012345", which matches taking characters 5
    // through 10, counted from 1 and inclusive.
    EXPECT_EQ(shownChartNumber(QStringLiteral("0000012345")), QStringLiteral("012345"));

    // "全てクリア" and "閉じる" remove the cut.
    ChartNumberSettingsDialog again;
    // Clearing and then closing writes both keys as empty values, and the chart number is then
    // shown uncut.
    again.clearChartNumberPositions();
    again.onCloseClicked();
    EXPECT_EQ(test::storedSetting(settings::param::chartShownFrom, QStringLiteral("missing")), QString());
    EXPECT_EQ(test::storedSetting(settings::param::chartShownTo, QStringLiteral("missing")), QString());
    EXPECT_EQ(shownChartNumber(QStringLiteral("0000012345")), QStringLiteral("0000012345"));
}

TEST_F(SettingsScreens, ChartNumberScreenOnFirstUseShowsEmptyBoxesAndTakesTheFirstClicks) {
    // No positions yet (a new workstation), then the pair of zeros that an
    // earlier first use may have written: both mean no cut.
    for (bool zerosStored : {false, true}) {
        // Each pass runs on the same settings file; the zeros pass writes its own pair before its
        // dialog is built.
        SCOPED_TRACE(zerosStored ? "0 and 0 stored" : "nothing stored");
        if (zerosStored) {
            settings::writeText(settings::param::chartShownFrom, QStringLiteral("0"));
            settings::writeText(settings::param::chartShownTo, QStringLiteral("0"));
        }
        ChartNumberSettingsDialog screen;
        // Both nothing stored and 0 with 0 stored show empty boxes, so the first click fills the
        // start box without clearing first.
        EXPECT_EQ(screen.startBox().text(), QString());
        EXPECT_EQ(screen.endBox().text(), QString());
        FileDialog::setNextAnswer(fixturePath(QStringLiteral("uke/sample_202406_shaho.UKE")));
        screen.chooseSampleReceiptFile();
        screen.show();
        QLineEdit& field = screen.sampleField();
        const auto clickAt = [&field](int caret) { clickSampleAt(field, caret); };
        // No "全てクリア" first: the clicks fill the start, then the end box.
        clickAt(5);
        EXPECT_EQ(screen.startBox().text(), QStringLiteral("5"));
        EXPECT_EQ(screen.endBox().text(), QString());
        clickAt(10);
        EXPECT_EQ(screen.endBox().text(), QStringLiteral("10"));
        // Clicking only moves the caret and never changes the sample text.
        EXPECT_EQ(screen.sampleField().text(), QStringLiteral("0000012345"));
        screen.onCloseClicked();
        EXPECT_EQ(test::storedSetting(settings::param::chartShownFrom), QStringLiteral("5"));
        EXPECT_EQ(test::storedSetting(settings::param::chartShownTo), QStringLiteral("10"));
        EXPECT_EQ(shownChartNumber(QStringLiteral("0000012345")), QStringLiteral("012345"));
        // Both keys are set back to empty so the next pass does not begin from the 5 to 10 cut
        // just stored.
        settings::writeText(settings::param::chartShownFrom, QString());
        settings::writeText(settings::param::chartShownTo, QString());
    }
    // A start of 0 with an end is a cut from the first character: shown.
    settings::writeText(settings::param::chartShownFrom, QStringLiteral("0"));
    settings::writeText(settings::param::chartShownTo, QStringLiteral("4"));
    ChartNumberSettingsDialog cut;
    EXPECT_EQ(cut.startBox().text(), QStringLiteral("0"));
    EXPECT_EQ(cut.endBox().text(), QStringLiteral("4"));
}

TEST_F(SettingsScreens, ReceiptSampleWithoutReceiptOrUnreadable) {
    const QString noReceipt = filePath(QStringLiteral("header_only.UKE"));
    // The file holds no receipt record, so no chart field can be taken from it.
    writeFileBytes(noReceipt, "IR,1,13,1,1234567,,TEST,202406,0000,00\r\nGO,0,0,99\r\n\x1a");
    EXPECT_EQ(readFirstReceiptChartField(noReceipt).field, QString());
    // A file without a receipt gives an empty field and no error, so the two cases can be told
    // apart only by the error text.
    EXPECT_EQ(readFirstReceiptChartField(noReceipt).error, QString());

    ChartNumberSettingsDialog screen;
    FileDialog::setNextAnswer(filePath(QStringLiteral("missing.UKE")));
    // A file that cannot be read leaves the sample empty and gives exactly one warning naming the
    // file.
    screen.chooseSampleReceiptFile();
    EXPECT_EQ(screen.sampleField().text(), QString());
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("missing.UKE")));
}
