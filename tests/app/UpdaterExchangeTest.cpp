// The start-up exchange with the outside updater through user.ini, the
// master update of each PARAM/MASTER mode and the version caption.

#include "MenuHarness.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

namespace tesmarin {
namespace {

using test::control;
using test::MenuHarness;

// Finds the control named btnVersion on the form and reads its text as a button caption.
QString versionCaption(const MainMenuWindow& form) {
    return qobject_cast<QAbstractButton*>(control(form, QStringLiteral("btnVersion")))->text();
}

// Puts a real program that carries a version mark in place of the updater.
void installUpdater(MenuHarness& menu) {
    // Copies the built admin program, which carries a version mark, to the updater name "updchk"
    // in the harness bin folder. The automatic-mode tests need a file that start-up accepts as a
    // runnable updater.
    test::copyProgram(QStringLiteral(TESMARIN_ADMIN_EXE), menu.binFile(QStringLiteral("updchk")));
}

// Only a status that reads "9" after trimming survives start-up. Every other value is cleared,
// including the full-width digit, "1", "3", text and empty. updaterStatus2 is always rewritten to
// "3".
TEST(UpdaterExchange, CallStatusIsKeptOnlyWhenNine) {
    struct Case {
        QString before;
        QString after;
    };
    const Case cases[] = {
        {QStringLiteral("9"), QStringLiteral("9")},
        {QStringLiteral("1"), QString()},
        {QStringLiteral("3"), QString()},
        {QStringLiteral("abc"), QString()},
        // Values are read without their surrounding blanks.
        {QStringLiteral(" 9 "), QStringLiteral("9")},
        {QStringLiteral("９"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        MenuHarness menu;
        // Mode "2" neither reminds nor starts an updater, as ButtonModeAndUnknownModesDoNothing
        // shows. This keeps the exchange alone in view.
        menu.set(settings::param::masterUpdateMode, QStringLiteral("2"));
        menu.set(settings::call::updaterStatus, c.before);
        // A prior "7" shows that start-up overwrites the second status instead of only filling an
        // empty one.
        menu.set(settings::call::updaterStatus2, QStringLiteral("7"));
        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));
        EXPECT_EQ(menu.get(settings::call::updaterStatus), c.after);
        EXPECT_EQ(menu.get(settings::call::updaterStatus2), QStringLiteral("3"));
        EXPECT_TRUE(menu.messages.entries().isEmpty());
        EXPECT_TRUE(form->isVisible());
    }
}

// Mode "1" with no updater file gives exactly one complaint. A message count of 1 therefore means
// the master update ran, and 0 means it was skipped, which happens for "9" and for "1".
TEST(UpdaterExchange, MasterUpdateRunsOnlyWhenCallStatusIsEmpty) {
    // Mode 1 without an updater complains: the complaint shows whether the
    // master update ran.
    struct Case {
        QString status;
        bool masterUpdateRuns;
    };
    const Case cases[] = {{QString(), true}, {QStringLiteral("9"), false}, {QStringLiteral("1"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        MenuHarness menu;
        menu.set(settings::param::masterUpdateMode, QStringLiteral("1"));
        menu.set(settings::call::updaterStatus, c.status);
        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));
        EXPECT_EQ(menu.messages.entries().size(), c.masterUpdateRuns ? 1 : 0);
    }
}

// A no-update flag that reads "1" after trimming shows lblUpdateNotice and is stored back as
// empty. "9" is emptied without showing the label. Other values, such as "2" or the full-width
// one, are left untouched. A missing key is not created.
TEST(UpdaterExchange, NoUpdateNoticeIsShownOnceAndCleared) {
    struct Case {
        std::optional<QString> before;
        bool labelShown;
        std::optional<QString> after;
    };
    const Case cases[] = {
        {QStringLiteral("1"), true, QString()},
        {QStringLiteral("9"), false, QString()},
        {QStringLiteral("2"), false, QStringLiteral("2")},
        {QStringLiteral(" 1 "), true, QString()},
        {QStringLiteral("１"), false, QStringLiteral("１")},
        {QString(), false, QString()},
        {std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.value_or(QStringLiteral("<missing>")).toStdString());
        MenuHarness menu;
        menu.set(settings::param::masterUpdateMode, QStringLiteral("2"));
        if (c.before)
            menu.set(settings::param::updaterNoUpdate, *c.before);
        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));
        EXPECT_EQ(control(*form, QStringLiteral("lblUpdateNotice"))->isVisible(), c.labelShown);
        const QString missing = QStringLiteral("<missing>");
        // The default argument tells a missing key from an empty value: a missing key comes back
        // as "<missing>".
        EXPECT_EQ(test::storedSetting(settings::param::updaterNoUpdate, missing), c.after.value_or(missing));
    }
}

// In mode "0", a reminder is due when today is more than 30 days after the later of
// lastMasterUpdate and reminderShown. With the clock at 2024-05-01, 20240401 is 30 days back and
// gives none, while 20240331 is 31 days back and gives one. Empty dates, the 99999999/00000000
// pair and a seven-character date all remind.
TEST(UpdaterExchange, ManualModeRemindsThirtyDaysAfterTheLaterDate) {
    // The clock object fixes "today" at 2024-05-01 10:00 for as long as it lives.
    const FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    struct Case {
        const char* name;
        QString udate;
        QString udsp;
        bool reminder;
    };
    const Case cases[] = {
        {"last update 30 days ago", QStringLiteral("20240401"), QString(), false},
        {"last update 31 days ago", QStringLiteral("20240331"), QString(), true},
        {"last update today", QStringLiteral("20240501"), QString(), false},
        {"reminder shown 10 days ago", QStringLiteral("20240101"), QStringLiteral("20240421"), false},
        {"reminder shown 30 days ago", QStringLiteral("20240101"), QStringLiteral("20240401"), false},
        {"reminder shown 31 days ago", QStringLiteral("20240101"), QStringLiteral("20240331"), true},
        {"reminder older than the update", QStringLiteral("20240420"), QStringLiteral("20240101"), false},
        {"no dates at all", QString(), QString(), true},
        {"placeholder dates", QStringLiteral("99999999"), QStringLiteral("00000000"), true},
        {"text of the wrong length", QStringLiteral("2024041"), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuHarness menu;
        menu.set(settings::param::masterUpdateMode, QStringLiteral("0"));
        menu.set(settings::param::lastMasterUpdate, c.udate);
        menu.set(settings::param::reminderShown, c.udsp);
        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));
        EXPECT_EQ(menu.calls.reminders, c.reminder ? 1 : 0);
        // After a reminder, reminderShown holds today as yyyyMMdd. Otherwise it keeps its earlier
        // value. lastMasterUpdate is never rewritten.
        EXPECT_EQ(menu.get(settings::param::reminderShown), c.reminder ? QStringLiteral("20240501") : c.udsp);
        EXPECT_EQ(menu.get(settings::param::lastMasterUpdate), c.udate);
        EXPECT_TRUE(menu.calls.startedUpdaters.isEmpty());
        EXPECT_TRUE(menu.messages.entries().isEmpty());
        EXPECT_TRUE(form->isVisible());
    }
}

// With no mode stored, start-up behaves like mode "0". 20240301 is 61 days before 2024-05-01, so
// one reminder is shown and today is recorded.
TEST(UpdaterExchange, ManualModeIsTheDefault) {
    const FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    MenuHarness menu;
    menu.set(settings::param::lastMasterUpdate, QStringLiteral("20240301"));
    auto form = menu.makeForm();
    ASSERT_TRUE(MenuHarness::showAndSettle(*form));
    EXPECT_EQ(menu.calls.reminders, 1);
    EXPECT_EQ(menu.get(settings::param::reminderShown), QStringLiteral("20240501"));
}

// The reminder opens over a menu whose version button already reads the
// program's version.
TEST(UpdaterExchange, VersionButtonHasItsNumberBeforeTheReminder) {
    const FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    MenuHarness menu;
    test::writeMarkedFile(menu.binFile(QStringLiteral("tesmarin")), QStringLiteral("1.3.2.7"));
    menu.set(settings::param::masterUpdateMode, QStringLiteral("0"));
    menu.set(settings::param::lastMasterUpdate, QStringLiteral("20240301"));
    auto form = menu.makeForm();
    ASSERT_TRUE(MenuHarness::showAndSettle(*form));
    ASSERT_EQ(menu.calls.reminders, 1);
    EXPECT_EQ(menu.calls.versionCaptionAtReminder, QStringLiteral("システムVer. 1.3.2(build:007)"));
}

// A split update counts as in progress when updaterSplit reads "1" after trimming and the count
// parses to a positive integer: "2" and " 3 " qualify. A count of "0", "x", "-2" or a missing
// count does not. A split flag of "0" or empty never suppresses.
TEST(UpdaterExchange, SplitUpdateInProgressSuppressesTheMasterUpdate) {
    const FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    struct Case {
        QString bunkatu;
        std::optional<QString> count;
        bool suppressed;
    };
    const Case cases[] = {
        {QStringLiteral("1"), QStringLiteral("2"), true},
        {QStringLiteral(" 1 "), QStringLiteral(" 3 "), true},
        {QStringLiteral("1"), QStringLiteral("0"), false},
        {QStringLiteral("1"), std::nullopt, false},
        {QStringLiteral("1"), QStringLiteral("x"), false},
        {QStringLiteral("1"), QStringLiteral("-2"), false},
        {QStringLiteral("0"), QStringLiteral("5"), false},
        {QString(), QStringLiteral("5"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            (c.bunkatu + QLatin1Char('/') + c.count.value_or(QStringLiteral("<missing>"))).toStdString());
        // Each case runs in mode "0", where acting means a reminder, and in mode "1", where it
        // means one updater start.
        for (const QString& mode : {QStringLiteral("0"), QStringLiteral("1")}) {
            SCOPED_TRACE(mode.toStdString());
            MenuHarness menu;
            installUpdater(menu);
            menu.set(settings::param::masterUpdateMode, mode);
            menu.set(settings::param::lastMasterUpdate, QStringLiteral("20240101"));
            menu.set(settings::param::updaterSplit, c.bunkatu);
            if (c.count)
                menu.set(settings::param::updaterSplitCount, *c.count);
            auto form = menu.makeForm();
            ASSERT_TRUE(MenuHarness::showAndSettle(*form));
            const bool acted = mode == QLatin1String("0") ? menu.calls.reminders == 1
                                                          : menu.calls.startedUpdaters.size() == 1;
            EXPECT_EQ(acted, !c.suppressed);
            // Mode "1" closes the menu after starting the updater, so the form is visible only
            // when suppressed or in mode "0".
            EXPECT_EQ(form->isVisible(), c.suppressed || mode == QLatin1String("0"));
            // The updater's libraries are prepared before the check.
            EXPECT_TRUE(QFileInfo(menu.homeFile(QStringLiteral("DLL"))).isDir());
        }
    }
}

// Programs installed by the package are updated with the package: in no
// mode does the start-up run the updater, complain about it or remind.
TEST(UpdaterExchange, PackagedProgramsStartNoUpdater) {
    const FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    for (const char* mode : {"0", "1", "2"}) {
        SCOPED_TRACE(mode);
        MenuHarness menu;
        // Builds a usr/bin and usr/share/tesmarin layout containing a "packaged" marker. An
        // updater is placed in usr/bin, so the marker is the only reason for the quiet start.
        ASSERT_TRUE(QDir(menu.bin.path()).mkpath(QStringLiteral("usr/bin")));
        ASSERT_TRUE(QDir(menu.bin.path()).mkpath(QStringLiteral("usr/share/tesmarin")));
        test::writeFileBytes(menu.binFile(QStringLiteral("usr/share/tesmarin/packaged")), "package");
        const QString packagedBin = menu.binFile(QStringLiteral("usr/bin"));
        test::copyProgram(QStringLiteral(TESMARIN_ADMIN_EXE),
                          QDir(packagedBin).filePath(QStringLiteral("updchk")));
        ProgramFolder::setExecutableFolder(packagedBin); // the harness puts the previous one back
        menu.set(settings::param::masterUpdateMode, QLatin1String(mode));
        menu.set(settings::param::lastMasterUpdate, QStringLiteral("20230101")); // a reminder would be due

        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));

        // Whatever the mode, the start-up starts no updater, shows no message and gives no
        // reminder, although one would be due.
        EXPECT_TRUE(menu.calls.startedUpdaters.isEmpty());
        EXPECT_TRUE(menu.messages.entries().isEmpty()) << menu.messages.texts().join(u'|').toStdString();
        EXPECT_EQ(menu.calls.reminders, 0);
        EXPECT_TRUE(form->isVisible());
    }
}

// Mode "1" copies ssleay32.dll and libeay32.dll from the home folder into home/DLL, starts
// bin/updchk once and hides the menu.
TEST(UpdaterExchange, AutomaticModeStartsTheUpdaterAndCloses) {
    MenuHarness menu;
    installUpdater(menu);
    menu.set(settings::param::masterUpdateMode, QStringLiteral("1"));
    test::writeFileBytes(menu.homeFile(QStringLiteral("ssleay32.dll")), "ssl library");
    test::writeFileBytes(menu.homeFile(QStringLiteral("libeay32.dll")), "crypto library");
    QDir(menu.home.path()).mkpath(QStringLiteral("DLL"));
    // A stale copy that already exists shows the library copy overwrites files.
    test::writeFileBytes(menu.homeFile(QStringLiteral("DLL/libeay32.dll")), "stale copy");

    auto form = menu.makeForm();
    ASSERT_TRUE(MenuHarness::showAndSettle(*form));

    EXPECT_EQ(menu.calls.startedUpdaters, QStringList{menu.binFile(QStringLiteral("updchk"))});
    EXPECT_TRUE(menu.messages.entries().isEmpty()) << menu.messages.texts().join(u'|').toStdString();
    EXPECT_FALSE(form->isVisible()) << "the updater takes over: the menu closes";
    EXPECT_EQ(test::readFileBytes(menu.homeFile(QStringLiteral("DLL/ssleay32.dll"))), "ssl library");
    EXPECT_EQ(test::readFileBytes(menu.homeFile(QStringLiteral("DLL/libeay32.dll"))), "crypto library");
    // The exchange is finished before the program ends.
    EXPECT_EQ(menu.get(settings::call::updaterStatus2), QStringLiteral("3"));
}

// Each case hides the menu. A failed start shows the failure message and still counts as one start
// attempt. An updater modified from 2014-10-23 12:00 through 2014-11-10 23:00 is refused with the
// manual-update message and never started. 2014-10-22 and 2014-11-11 00:30 start silently.
TEST(UpdaterExchange, AutomaticModeWhenTheUpdaterCannotRun) {
    struct Case {
        const char* name;
        bool starts;
        QDateTime updaterModified; // invalid: as copied
        QString message;           // empty: none
        bool started;
    };
    // A default QDateTime is invalid, so those cases keep the copied file's time.
    const QDateTime keep;
    const Case cases[] = {
        {"start fails", false, keep, QStringLiteral("マスター更新に失敗しました"), true},
        {"updater of 2014-10-23", true, QDateTime(QDate(2014, 10, 23), QTime(12, 0)),
         QStringLiteral("手動更新でマスター更新を行ってください"), false},
        {"updater of 2014-11-10", true, QDateTime(QDate(2014, 11, 10), QTime(23, 0)),
         QStringLiteral("手動更新でマスター更新を行ってください"), false},
        {"updater of 2014-10-22", true, QDateTime(QDate(2014, 10, 22), QTime(12, 0)), QString(), true},
        {"updater of 2014-11-11", true, QDateTime(QDate(2014, 11, 11), QTime(0, 30)), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuHarness menu;
        installUpdater(menu);
        if (c.updaterModified.isValid()) {
            QFile updater(menu.binFile(QStringLiteral("updchk")));
            // setFileTime works only on an open file, hence ReadWrite.
            ASSERT_TRUE(updater.open(QIODevice::ReadWrite));
            ASSERT_TRUE(updater.setFileTime(c.updaterModified, QFileDevice::FileModificationTime));
        }
        // Decides whether the harness reports the updater's start as successful.
        menu.updaterStarts = c.starts;
        menu.set(settings::param::masterUpdateMode, QStringLiteral("1"));
        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));
        EXPECT_EQ(menu.calls.startedUpdaters.size(), c.started ? 1 : 0);
        // Requires either no message or exactly the one expected text.
        EXPECT_EQ(menu.messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_FALSE(form->isVisible());
    }
}

// Without a usable updater, mode "1" shows one warning, starts nothing, keeps the menu open and
// never creates home/DLL. A missing file also writes one Update.log line. A marked file with no
// version writes none.
TEST(UpdaterExchange, AutomaticModeWithoutAnUpdaterComplainsAndStaysOpen) {
    struct Case {
        const char* name;
        bool writeMarkWithoutVersion;
        bool logged;
    };
    const Case cases[] = {
        {"no updater file", false, true},
        // A mark without a version still tells a proper size: nothing logged.
        {"updater without a version", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuHarness menu;
        if (c.writeMarkWithoutVersion)
            test::writeMarkedFile(menu.binFile(QStringLiteral("updchk")), std::nullopt);
        menu.set(settings::param::masterUpdateMode, QStringLiteral("1"));
        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));

        ASSERT_EQ(menu.messages.entries().size(), 1);
        EXPECT_EQ(menu.messages.entries().first().text,
                  QStringLiteral("自動更新ができません\r再度セットアップを行ってください"));
        EXPECT_EQ(menu.messages.entries().first().icon, MessageIcon::Warning);
        EXPECT_TRUE(menu.calls.startedUpdaters.isEmpty());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(QFileInfo::exists(menu.homeFile(QStringLiteral("DLL"))));

        const QStringList lines = test::readLogLines(form->logPaths().update);
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1);
            // The line ends with the absolute home path, "/UpdChk.exe" and size 0.
            EXPECT_TRUE(lines.first().endsWith(QDir(menu.home.path()).absolutePath() +
                                               QStringLiteral("/UpdChk.exeサイズ:0")))
                << lines.first().toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty());
        }
    }
}

// Modes "2", "5" and "-1" do nothing at start, even with an updater present and a last update four
// months back. reminderShown stays empty.
TEST(UpdaterExchange, ButtonModeAndUnknownModesDoNothing) {
    const FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    for (const QString& mode : {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("-1")}) {
        SCOPED_TRACE(mode.toStdString());
        MenuHarness menu;
        installUpdater(menu);
        menu.set(settings::param::masterUpdateMode, mode);
        menu.set(settings::param::lastMasterUpdate, QStringLiteral("20240101"));
        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));
        EXPECT_TRUE(menu.calls.startedUpdaters.isEmpty());
        EXPECT_EQ(menu.calls.reminders, 0);
        EXPECT_TRUE(menu.messages.entries().isEmpty());
        EXPECT_EQ(menu.get(settings::param::reminderShown), QString());
        EXPECT_TRUE(form->isVisible());
    }
}

// A mode that is not an integer ("abc", "1x") or the date 20241340 gives one error box titled
// "エラー" with the Error icon, naming the bad value. No reminder is shown, no updater is started,
// and the menu stays open.
TEST(UpdaterExchange, BadSettingsReachTheUserAsAnErrorBox) {
    const FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    struct Case {
        QString master;
        QString udate;
        QString named; // a text the error must contain
    };
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("20240101"), QStringLiteral("abc")},
        {QStringLiteral("1x"), QStringLiteral("20240101"), QStringLiteral("1x")},
        {QStringLiteral("0"), QStringLiteral("20241340"), QStringLiteral("20241340")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.master + QLatin1Char('/') + c.udate).toStdString());
        MenuHarness menu;
        menu.set(settings::param::masterUpdateMode, c.master);
        menu.set(settings::param::lastMasterUpdate, c.udate);
        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));
        ASSERT_EQ(menu.messages.entries().size(), 1);
        EXPECT_EQ(menu.messages.entries().first().title, QStringLiteral("エラー"));
        EXPECT_EQ(menu.messages.entries().first().icon, MessageIcon::Error);
        EXPECT_TRUE(menu.messages.entries().first().text.contains(c.named))
            << menu.messages.entries().first().text.toStdString();
        EXPECT_EQ(menu.calls.reminders, 0);
        EXPECT_TRUE(menu.calls.startedUpdaters.isEmpty());
        EXPECT_TRUE(form->isVisible());

        // The hidden button runs the same update and fails the same way.
        EXPECT_THROW(form->masterUpdateClick(), ConversionError);
    }
}

// A download in bin/DownLoad/updchk replaces the installed updater only when the number in its
// mark's first seven characters is greater. 2024020 replaces 2024010, but equal or older marks do
// not. A 1200-byte block is taken as incomplete, while 1201 is accepted. A dotted mark reads as 0
// and does not even replace a missing updater.
TEST(UpdaterExchange, DownloadedUpdaterReplacesAnOlderInstalledOne) {
    struct Case {
        const char* name;
        std::optional<QString> installed; // nullopt: no installed updater
        std::optional<QString> downloaded;
        int downloadedBlockSize;
        bool replaced;
    };
    const Case cases[] = {
        {"newer download", QStringLiteral("2024010"), QStringLiteral("2024020"), 2048, true},
        {"same version", QStringLiteral("2024020"), QStringLiteral("2024020"), 2048, false},
        {"older download", QStringLiteral("2024030"), QStringLiteral("2024020"), 2048, false},
        {"nothing installed yet", std::nullopt, QStringLiteral("2024020"), 2048, true},
        {"block of 1200 bytes looks incomplete", QStringLiteral("2024010"), QStringLiteral("2024020"), 1200,
         false},
        {"block of 1201 bytes", QStringLiteral("2024010"), QStringLiteral("2024020"), 1201, true},
        {"only the first seven characters count", QStringLiteral("2024010"), QStringLiteral("2024020.9.9"),
         2048, true},
        {"dotted version reads as 0", std::nullopt, QStringLiteral("1.0.0.1"), 2048, false},
        {"no download", QStringLiteral("2024010"), std::nullopt, 2048, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuHarness menu;
        // Status "1" keeps the master update from running, so the replacement is the only thing
        // observed.
        menu.set(settings::call::updaterStatus, QStringLiteral("1"));
        const QString installed = menu.binFile(QStringLiteral("updchk"));
        const QString downloaded = menu.binFile(QStringLiteral("DownLoad/updchk"));
        if (c.installed)
            test::writeMarkedFile(installed, *c.installed);
        if (c.downloaded) {
            QDir(menu.bin.path()).mkpath(QStringLiteral("DownLoad"));
            test::writeMarkedFile(downloaded, *c.downloaded, c.downloadedBlockSize);
        }
        const QByteArray installedBefore = test::readFileBytes(installed);
        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));
        const QByteArray installedAfter = test::readFileBytes(installed);
        // Replacement means the installed file becomes byte-identical to the download.
        if (c.replaced) {
            EXPECT_EQ(installedAfter, test::readFileBytes(downloaded));
        } else {
            EXPECT_EQ(installedAfter, installedBefore);
        }
        EXPECT_TRUE(menu.calls.startedUpdaters.isEmpty());
        EXPECT_TRUE(menu.messages.entries().isEmpty());
    }
}

// The caption is "システムVer. " followed by the first three version parts and the fourth part padded
// to three digits as the build. With no program file, only the prefix is shown.
TEST(UpdaterExchange, VersionCaptionComesFromTheProgramsMark) {
    struct Case {
        const char* name;
        std::optional<QString> fileVersion; // nullopt: no program file
        QString caption;
    };
    const Case cases[] = {
        {"1.3.2.7", QStringLiteral("1.3.2.7"), QStringLiteral("システムVer. 1.3.2(build:007)")},
        {"1.2.0.15", QStringLiteral("1.2.0.15"), QStringLiteral("システムVer. 1.2.0(build:015)")},
        {"1.2.0.1", QStringLiteral("1.2.0.1"), QStringLiteral("システムVer. 1.2.0(build:001)")},
        {"no program file", std::nullopt, QStringLiteral("システムVer. ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuHarness menu;
        menu.set(settings::param::masterUpdateMode, QStringLiteral("2"));
        if (c.fileVersion)
            test::writeMarkedFile(menu.binFile(QStringLiteral("tesmarin")), *c.fileVersion);
        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));
        EXPECT_EQ(versionCaption(*form), c.caption);
    }
}

// The real built program is checked against TESMARIN_PROJECT_VERSION.
TEST(UpdaterExchange, VersionCaptionOfTheBuiltProgram) {
    MenuHarness menu;
    menu.set(settings::param::masterUpdateMode, QStringLiteral("2"));
    test::copyProgram(QStringLiteral(TESMARIN_EXE), menu.binFile(QStringLiteral("tesmarin")));
    auto form = menu.makeForm();
    ASSERT_TRUE(MenuHarness::showAndSettle(*form));

    // The project version a.b.c.d is shown as a.b.c(build:00d).
    const QStringList parts = QStringLiteral(TESMARIN_PROJECT_VERSION).split(u'.');
    // A version without exactly four parts cannot form the expected caption, so the test stops
    // here.
    ASSERT_EQ(parts.size(), 4);
    const QString expected = QStringLiteral("システムVer. ") + parts.mid(0, 3).join(u'.') +
                             QStringLiteral("(build:") + parts.at(3).rightJustified(3, u'0') +
                             QLatin1Char(')');
    EXPECT_EQ(versionCaption(*form), expected);
}

TEST(UpdaterExchange, StartIsLoggedInTheSystemLog) {
    MenuHarness menu;
    menu.set(settings::param::masterUpdateMode, QStringLiteral("2"));
    auto form = menu.makeForm();
    ASSERT_TRUE(MenuHarness::showAndSettle(*form));
    // Both logs sit in the home folder's Log directory: SYSTEM.log and Update.log.
    EXPECT_EQ(form->logPaths().system, QDir(menu.home.path()).filePath(QStringLiteral("Log/SYSTEM.log")));
    EXPECT_EQ(form->logPaths().update, QDir(menu.home.path()).filePath(QStringLiteral("Log/Update.log")));
    const QStringList lines = test::readLogLines(form->logPaths().system);
    // Start-up writes exactly one system line, ending with the log-setup text after a blank.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" Log設定開始"))) << lines.first().toStdString();
}

} // namespace
} // namespace tesmarin
