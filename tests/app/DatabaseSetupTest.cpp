// The database set-up (setUpDatabases) behind the database buttons of the menu, on
// real embedded databases of an installed program folder.

#include "MenuHarness.h"
#include "app/MainMenuLogic.h"
#include "core/AppSettings.h"
#include "db/Installation.h"
#include "db/SharedAccess.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::control;
using test::MenuHarness;

QAbstractButton* button(const MainMenuWindow& form, const char* name) {
    return qobject_cast<QAbstractButton*>(control(form, QLatin1String(name)));
}

// A database button and the screen it opens.
struct DatabaseButton {
    const char* name;
    std::function<int(const test::MenuCalls&)> opened;
};

const DatabaseButton kDatabaseButtons[] = {
    {"btnPatientSelection", [](const test::MenuCalls& calls) { return calls.patientSelections; }},
    {"btnSimulation", [](const test::MenuCalls& calls) { return calls.simulations; }},
    {"btnMasterBuild", [](const test::MenuCalls& calls) { return calls.masterBuilds; }},
    {"btnVersion", [](const test::MenuCalls& calls) { return calls.versionScreens; }},
};

// Clearing the master version first means the set-up must write it again, so finding
// initialMasterVersion() afterwards shows that the set-up ran and stored that value.
TEST(DatabaseSetup, TheSetUpWritesTheMasterVersionAndTheScreenOpens) {
    MenuHarness menu;
    menu.install();
    menu.set(settings::param::masterVersion, QString());
    auto form = menu.makeForm();
    ASSERT_TRUE(MenuHarness::showAndSettle(*form));
    // Showing and settling the form must raise no message box; joining the texts with '|' makes a
    // failure print every message that did appear.
    ASSERT_TRUE(menu.messages.entries().isEmpty()) << menu.messages.texts().join(u'|').toStdString();

    QTest::mouseClick(button(*form, "btnPatientSelection"), Qt::LeftButton);

    EXPECT_TRUE(menu.messages.entries().isEmpty()) << menu.messages.texts().join(u'|').toStdString();
    EXPECT_EQ(menu.get(settings::param::masterVersion), initialMasterVersion());
    // No report database path is written any more.
    const QString missing = QStringLiteral("<missing>");
    // storedSetting hands back its fallback when the key is absent, so getting "<missing>" back
    // shows that the set-up did not write the older report path key.
    EXPECT_EQ(test::storedSetting(test::olderReportDatabaseSetting, missing), missing);
    EXPECT_EQ(menu.calls.patientSelections, 1);
    // The opened screen receives the menu form as its parent, together with non-null clinic and
    // master access objects.
    EXPECT_EQ(menu.calls.lastParent, form.get());
    EXPECT_NE(menu.calls.lastClinic, nullptr);
    EXPECT_NE(menu.calls.lastMaster, nullptr);
}

TEST(DatabaseSetup, AReportPathOfAnOlderVersionIsLeftAsItIs) {
    // Covers an empty value and a path that does not exist; in both cases the click must open the
    // screen and leave the stored value as it was.
    for (const QString& before : {QString(), QStringLiteral("/nowhere/TRD/Data.Rep")}) {
        SCOPED_TRACE(before.toStdString());
        MenuHarness menu;
        menu.install();
        menu.set(test::olderReportDatabaseSetting, before);
        auto form = menu.makeForm();

        QTest::mouseClick(button(*form, "btnPatientSelection"), Qt::LeftButton);

        EXPECT_TRUE(menu.messages.entries().isEmpty()) << menu.messages.texts().join(u'|').toStdString();
        // Comparing with before rather than "<missing>" also covers the empty case: a stored empty
        // value must stay stored, not be removed.
        EXPECT_EQ(test::storedSetting(test::olderReportDatabaseSetting, QStringLiteral("<missing>")), before);
        EXPECT_EQ(menu.calls.patientSelections, 1);
    }
}

TEST(DatabaseSetup, AccessObjectsAreMadeOnceAndFreedWhenTheMenuCloses) {
    MenuHarness menu;
    menu.install();
    auto form = menu.makeForm();
    ASSERT_TRUE(MenuHarness::showAndSettle(*form));

    QTest::mouseClick(button(*form, "btnPatientSelection"), Qt::LeftButton);
    ASSERT_EQ(menu.calls.patientSelections, 1);
    // The pointers are kept only to compare identity: the next screen must receive the same
    // objects, which shows the access objects are made once and then reused.
    const void* clinic = menu.calls.lastClinic;
    const void* master = menu.calls.lastMaster;

    QTest::mouseClick(button(*form, "btnVersion"), Qt::LeftButton);
    ASSERT_EQ(menu.calls.versionScreens, 1);
    EXPECT_EQ(menu.calls.lastClinic, clinic);
    EXPECT_EQ(menu.calls.lastMaster, master);

    // Closing the menu must hide the form and release both shared access objects, so
    // sharedAccess() reports null for each afterwards.
    QTest::mouseClick(button(*form, "btnClose"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->sharedAccess().clinic(), nullptr);
    EXPECT_EQ(form->sharedAccess().master(), nullptr);
}

TEST(DatabaseSetup, EveryDatabaseButtonRunsTheSetUpFirst) {
    for (const DatabaseButton& entry : kDatabaseButtons) {
        SCOPED_TRACE(entry.name);
        MenuHarness menu;
        menu.install();
        menu.set(settings::param::masterVersion, QString());
        auto form = menu.makeForm();
        // Hidden buttons are pressed through their click, as a shortcut would.
        button(*form, entry.name)->click();
        EXPECT_TRUE(menu.messages.entries().isEmpty()) << menu.messages.texts().join(u'|').toStdString();
        // entry.opened picks the counter of this button's own screen, so one loop checks all four
        // buttons.
        EXPECT_EQ(entry.opened(menu.calls), 1);
        EXPECT_EQ(menu.get(settings::param::masterVersion), initialMasterVersion());
        // A non-null clinic access after the click shows that the set-up ran even for buttons that
        // are hidden on the form.
        EXPECT_NE(form->sharedAccess().clinic(), nullptr);
    }
}

TEST(DatabaseSetup, UnreadableDatabaseShowsAnErrorAndNoScreen) {
    struct Case {
        const char* name;
        settings::TextSetting key; // one of the database names
        // Chooses whether junk content is written at the path or the file is left absent.
        bool fileExists;
    };
    const Case cases[] = {
        {"clinic database is not a database", settings::data::clinicDatabase, true},
        {"master database is not a database", settings::data::masterDatabase, true},
        {"clinic database missing", settings::data::clinicDatabase, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const DatabaseButton& entry : kDatabaseButtons) {
            SCOPED_TRACE(entry.name);
            MenuHarness menu;
            menu.install();
            // The broken file lives inside the program folder, and mkpath makes its folder in both
            // cases, so the cases differ only in whether the file exists.
            const QString broken = menu.homeFile(QStringLiteral("broken/NOTADB.FDB"));
            QDir().mkpath(QFileInfo(broken).absolutePath());
            if (c.fileExists)
                test::writeFileBytes(broken, QByteArray("this is not a Firebird database\n").repeated(64));
            // Only the case's key is pointed at the broken file; the other database stays the
            // installed one, so the error must come from that one path.
            menu.set(c.key, broken);
            auto form = menu.makeForm();

            button(*form, entry.name)->click();

            // A failed set-up opens no screen and shows exactly one box, titled エラー, with the
            // error icon and a text that names the broken path.
            EXPECT_EQ(entry.opened(menu.calls), 0);
            ASSERT_EQ(menu.messages.entries().size(), 1);
            const auto& box = menu.messages.entries().first();
            EXPECT_EQ(box.title, QStringLiteral("エラー"));
            EXPECT_EQ(box.icon, MessageIcon::Error);
            EXPECT_TRUE(box.text.contains(broken)) << box.text.toStdString();
        }
    }
}

TEST(DatabaseSetup, SettingsButtonDoesNotTouchTheDatabases) {
    MenuHarness menu; // not installed: no database at all
    auto form = menu.makeForm();
    ASSERT_TRUE(MenuHarness::showAndSettle(*form));
    QTest::mouseClick(button(*form, "btnDetailedSettings"), Qt::LeftButton);
    EXPECT_EQ(menu.calls.detailedSettings, 1);
    EXPECT_EQ(menu.calls.lastParent, form.get());
    EXPECT_TRUE(menu.messages.entries().isEmpty()) << menu.messages.texts().join(u'|').toStdString();
    // masterVersion stays empty and clinic access stays null, showing that the settings button
    // never ran the database set-up.
    EXPECT_EQ(menu.get(settings::param::masterVersion), QString());
    EXPECT_EQ(form->sharedAccess().clinic(), nullptr);
}

// The first start on an empty folder (no "tesmarin-admin init" before):
// asked once, the folder is prepared as init prepares it and the menu's
// database buttons work; a second start asks nothing.
TEST(FirstStart, AnEmptyFolderIsPreparedWhenTheUserAgrees) {
    MenuHarness menu;
    // A fresh harness home starts as a new program folder.
    ASSERT_TRUE(programFolderIsNew());
    // The queued answer says yes to the next question box, which stands for the user agreeing.
    menu.messages.queueAnswer(true);
    EXPECT_EQ(prepareProgramFolderOnFirstStart(), FirstStartOutcome::Prepared);
    // Exactly one message is expected: the question itself, which shows the home folder in native
    // separators.
    ASSERT_EQ(menu.messages.entries().size(), 1) << menu.messages.texts().join(u'|').toStdString();
    EXPECT_EQ(menu.messages.entries().first().icon, MessageIcon::Question);
    EXPECT_TRUE(menu.messages.texts().first().contains(QDir::toNativeSeparators(menu.home.path())));
    // These are the settings file, the two databases and the log folder that preparing creates.
    for (const char* file : {"user.ini", "TESMARIN.FDB", "TMST.FDB", "Log"})
        EXPECT_TRUE(QFileInfo::exists(menu.homeFile(QLatin1String(file)))) << file;
    EXPECT_FALSE(programFolderIsNew());
    // Once prepared, the folder is no longer new, so a second call returns NotNew without asking
    // again; the message count stays at one.
    EXPECT_EQ(prepareProgramFolderOnFirstStart(), FirstStartOutcome::NotNew);
    EXPECT_EQ(menu.messages.entries().size(), 1);

    auto form = menu.makeForm();
    ASSERT_TRUE(MenuHarness::showAndSettle(*form));
    QTest::mouseClick(button(*form, "btnPatientSelection"), Qt::LeftButton);
    EXPECT_EQ(menu.calls.patientSelections, 1) << menu.messages.texts().join(u'|').toStdString();
    // The prepared folder's databases let the patient button open its screen without adding any
    // message.
    EXPECT_EQ(menu.messages.entries().size(), 1) << menu.messages.texts().join(u'|').toStdString();
}

// Declined, nothing is created and the user is told, in Japanese, the
// command that prepares the folder. A folder that has its settings but lost
// its database is not taken for a new one.
TEST(FirstStart, DeclinedSaysWhatToRunAndALostDatabaseIsNotANewFolder) {
    MenuHarness menu;
    menu.messages.queueAnswer(false);
    EXPECT_EQ(prepareProgramFolderOnFirstStart(), FirstStartOutcome::Declined);
    // Declining gives two messages: the question, then the notice at index 1 with the init command
    // for this home folder.
    ASSERT_EQ(menu.messages.entries().size(), 2);
    const QString told = menu.messages.texts().at(1);
    EXPECT_TRUE(told.contains(QStringLiteral("tesmarin-admin init --home ") +
                              QDir::toNativeSeparators(menu.home.path())))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("次のコマンドを実行してください"))) << told.toStdString();
    // After a refusal the home folder must still be empty.
    EXPECT_EQ(QDir(menu.home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    menu.install();
    ASSERT_TRUE(QFile::remove(menu.homeFile(QStringLiteral("TESMARIN.FDB"))));
    // With the settings present but the clinic database removed, the folder is not treated as new,
    // and the database is not made again.
    EXPECT_FALSE(programFolderIsNew());
    EXPECT_EQ(prepareProgramFolderOnFirstStart(), FirstStartOutcome::NotNew);
    EXPECT_EQ(menu.messages.entries().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(menu.homeFile(QStringLiteral("TESMARIN.FDB"))));
}

// The folder given with --home is made with its parents for the first
// start; declined, the folders made for it go again, and only while empty.
TEST(FirstStart, TheFoldersMadeForADeclinedFirstStartAreRemovedWhileEmpty) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath(QStringLiteral("clinic/tesmarin/home"));
    // The folders that did not exist come back deepest first; only these are later candidates for
    // removal.
    const QStringList made = makeFolderWithParents(home);
    EXPECT_EQ(made, (QStringList{home, root.filePath(QStringLiteral("clinic/tesmarin")),
                                 root.filePath(QStringLiteral("clinic"))}));
    EXPECT_TRUE(QFileInfo(home).isDir());
    removeFoldersLeftEmpty(made);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("clinic"))));
    // The root existed before, so it is not in the list and survives the removal.
    EXPECT_TRUE(QFileInfo(root.path()).isDir());

    // A folder that was there is not made, and not removed.
    EXPECT_TRUE(makeFolderWithParents(root.path()).isEmpty());
    // A folder that holds something stays, with its parents.
    const QStringList again = makeFolderWithParents(home);
    // A file in the middle folder must keep clinic/tesmarin and clinic, while the empty home
    // folder below them is removed.
    QFile kept(root.filePath(QStringLiteral("clinic/tesmarin/note.txt")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    removeFoldersLeftEmpty(again);
    EXPECT_FALSE(QFileInfo::exists(home));
    EXPECT_TRUE(QFileInfo::exists(kept.fileName()));
}

} // namespace
} // namespace tesmarin
