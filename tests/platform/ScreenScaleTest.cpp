/*
 * Tests the screen-scale helpers: the two-line text of dpiReport, and currentScreenDpi as seen
 * from child processes. chkSclOnScreens writes a JSON layout of screens placed side by side,
 * points Qt's offscreen platform at it through QT_QPA_PLATFORM, and reruns the test binary in the
 * mode that prints currentScreenDpi under a QGuiApplication; the printed number is the result. A
 * second test runs the mode that prints it without any application object.
 */
#include "platform/ScreenScale.h"

#include "ChildModes.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

TEST(DpiReport, ShowsTheResolutionAndItsPercentageOf96CutToAWholeNumber) {
    struct Case {
        int dpi;
        const char* text;
    };
    // The percentage is dpi × 100 / 96 cut toward zero: 100 dpi gives 104.16 and prints 104, 95
    // dpi gives 98.95 and prints 98. The two lines are separated by CRLF.
    const Case cases[] = {
        {96, "96 dpi\r\n100 %"},   {144, "144 dpi\r\n150 %"}, {120, "120 dpi\r\n125 %"},
        {100, "100 dpi\r\n104 %"}, {95, "95 dpi\r\n98 %"},    {192, "192 dpi\r\n200 %"},
        {72, "72 dpi\r\n75 %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dpiReport(c.dpi), QString::fromUtf8(c.text)) << c.dpi;
}

// Runs currentScreenDpi in a helper process whose offscreen desktop has screens of the
// given logical resolutions (the first is the primary one).
QString chkSclOnScreens(const QList<int>& screenDpis, const QString& extraVariable,
                        const QString& extraValue) {
    // The folder, and with it the config file, lives only until the child has run and returned.
    test::TempFolder folder;
    QJsonArray screens;
    // Screens sit side by side in 1280-pixel steps, so the first one, S0 at x 0, is the primary
    // one.
    int x = 0;
    for (int dpi : screenDpis) {
        screens.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("S%1").arg(x)},
                                   {QStringLiteral("x"), x},
                                   {QStringLiteral("y"), 0},
                                   {QStringLiteral("width"), 1280},
                                   {QStringLiteral("height"), 1024},
                                   {QStringLiteral("logicalDpi"), dpi}});
        x += 1280;
    }
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    test::writeFileBytes(config, QJsonDocument(QJsonObject{{QStringLiteral("screens"), screens}}).toJson());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    if (!extraVariable.isEmpty())
        environment.insert(extraVariable, extraValue);
    // The child's errors go to our stderr; its trimmed stdout is the answer.
    return test::runSelf({QString(test::kPrintChkSclWithGui)}, environment);
}

TEST(currentScreenDpi, ReportsTheResolutionTheDesktopSetsForThePrimaryScreen) {
    struct Case {
        QList<int> screens;
        const char* variable;
        const char* value;
        const char* expected;
    };
    // Whether Qt's scaling is on, off or rounded, the result must be the primary screen's
    // configured dpi; with two screens only the first one counts.
    const Case cases[] = {
        {{96}, "", "", "96"},
        {{144}, "", "", "144"}, // Qt scales by 1.5 and reports 96 logical dpi
        {{120}, "", "", "120"},
        {{192}, "", "", "192"},
        {{144}, "QT_ENABLE_HIGHDPI_SCALING", "0", "144"},
        {{144}, "QT_SCALE_FACTOR_ROUNDING_POLICY", "Round", "144"},
        {{120, 144}, "", "", "120"},
        {{144, 96}, "", "", "144"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chkSclOnScreens(c.screens, QString::fromUtf8(c.variable), QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.expected))
            << "first screen " << c.screens.first() << ", " << c.variable << "=" << c.value;
    }
}

TEST(currentScreenDpi, GivesTheStandard96WithoutAGuiApplication) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A font dpi of 144 in the environment must not change the answer when no GUI application
    // exists.
    environment.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("144"));
    EXPECT_EQ(test::runSelf({QString(test::kPrintChkSclWithoutApp)}, environment), QStringLiteral("96"));
}

} // namespace
} // namespace tesmarin
