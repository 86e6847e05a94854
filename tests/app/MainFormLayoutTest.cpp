// The menu window as it opens: caption, window style, controls and their
// captions, and what the settings change in it.

#include "MenuHarness.h"
#include "core/AppSettings.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace tesmarin {
namespace {

using test::control;
using test::MenuHarness;

struct ControlCase {
    const char* name;
    // nullopt skips the geometry check for that control.
    std::optional<QRect> geometry; // left, top, width, height
    // nullopt skips the caption check, as for the image, the list and btnClose, whose caption is
    // only required to be non-empty.
    std::optional<QString> caption;
    // Compared with isVisibleTo(form), which holds even though the form is never shown in that
    // test.
    bool initiallyVisible;
    // font().pixelSize() is -1 for a font sized in points, so these values also require sizes
    // given in pixels.
    int fontPixelSize;
};

// Only buttons and labels carry a caption here; any other widget gives an empty string.
QString captionOf(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    return {};
}

TEST(MainFormLayout, ControlsHaveTheirPlaceCaptionFontAndInitialVisibility) {
    MenuHarness menu;
    auto form = menu.makeForm();

    const ControlCase cases[] = {
        {"lblRevision", QRect(135, 145, 88, 21), QStringLiteral("2022年版"), true, 16},
        {"imgProgram", QRect(135, 50, 96, 89), std::nullopt, true, 12},
        {"lblUpdateNotice", QRect(93, 277, 164, 21), QStringLiteral("新しい更新はありません"), false, 13},
        {"btnClose", QRect(259, 8, 75, 25), std::nullopt, true, 12},
        {"btnPatientSelection", QRect(60, 172, 236, 45), QStringLiteral("生活習慣病　療養計画書作成"), true,
         15},
        {"btnSimulation", QRect(60, 109, 236, 30), QStringLiteral("置換えシミュレーション"), false, 15},
        {"btnDetailedSettings", QRect(60, 233, 236, 30), QStringLiteral("詳細設定"), true, 15},
        {"btnMasterBuild", QRect(259, 56, 75, 25), QStringLiteral("マスター作成"), false, 12},
        {"btnSiblingProduct", QRect(8, 8, 57, 25), QStringLiteral("Qorvex"), false, 12},
        {"btnMasterUpdate", QRect(10, 56, 75, 25), QStringLiteral("マスター更新"), false, 12},
        {"btnVersion", QRect(189, 316, 150, 24), QStringLiteral("システムVer. "), true, 12},
        {"btnFaq", QRect(108, 315, 75, 25), QStringLiteral("よくある質問"), true, 12},
        {"btnDpi", QRect(263, 269, 42, 25), QStringLiteral("DPI"), false, 12},
        {"ListView1", std::nullopt, std::nullopt, false, 12},
    };
    for (const ControlCase& expected : cases) {
        SCOPED_TRACE(expected.name);
        QWidget* widget = control(*form, QLatin1String(expected.name));
        ASSERT_NE(widget, nullptr);
        if (expected.geometry) {
            EXPECT_EQ(widget->geometry(), *expected.geometry);
        }
        if (expected.caption) {
            EXPECT_EQ(captionOf(widget), *expected.caption);
        }
        EXPECT_EQ(widget->isVisibleTo(form.get()), expected.initiallyVisible);
        EXPECT_EQ(widget->font().pixelSize(), expected.fontPixelSize);
    }
    EXPECT_FALSE(captionOf(control(*form, QStringLiteral("btnClose"))).isEmpty());
    EXPECT_NE(qobject_cast<QListWidget*>(control(*form, QStringLiteral("ListView1"))), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(control(*form, QStringLiteral("lblRevision")))->alignment(),
              Qt::AlignCenter);
    EXPECT_EQ(qobject_cast<QLabel*>(control(*form, QStringLiteral("lblUpdateNotice")))->alignment(),
              Qt::AlignCenter);
}

TEST(MainFormLayout, WindowIsTheFixedMenuCentredOnTheScreen) {
    MenuHarness menu;
    auto form = menu.makeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("生活習慣病　療養計画書（様式９）作成"));
    ASSERT_TRUE(MenuHarness::showAndSettle(*form));
    // The fixed menu size, which is checked only after the window is shown and settled.
    EXPECT_EQ(form->size(), QSize(346, 345));

    // availableGeometry leaves out areas the desktop reserves, such as taskbars.
    const QRect screen = form->screen()->availableGeometry();
    // The window with its frame sits in the middle (to a pixel of rounding).
    const QRect window = form->frameGeometry();
    // One pixel of slack allows for halving an odd difference, for example 1 pixel of spare width,
    // which gives 0.5 on each side.
    EXPECT_LE(std::abs(window.center().x() - screen.center().x()), 1)
        << window.x() << " in " << screen.width();
    EXPECT_LE(std::abs(window.center().y() - screen.center().y()), 1)
        << window.y() << " in " << screen.height();
}

TEST(MainFormLayout, Label4DrawsItsTextInRed) {
    MenuHarness menu;
    auto form = menu.makeForm();
    auto* label = qobject_cast<QLabel*>(control(*form, QStringLiteral("lblUpdateNotice")));
    ASSERT_NE(label, nullptr);
    label->show();
    // grab() paints the label into a pixmap, whose pixels are then inspected.
    const QImage image = label->grab().toImage();
    int redPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // A pixel counts as red only with red above 180 and green and blue below 90, so grey
            // or pale anti-aliased edges are not counted.
            if (colour.red() > 180 && colour.green() < 90 && colour.blue() < 90)
                ++redPixels;
        }
    }
    // More than 20 red pixels are required, so a few stray pixels cannot pass the test.
    EXPECT_GT(redPixels, 20) << "the label's text is not drawn in red";
}

TEST(MainFormLayout, RevisionLabelFollowsDataVersion) {
    struct Case {
        std::optional<QString> version; // nullopt: key missing
        QString label;
    };
    // Per the table, a missing key, "1" or non-numeric text give 2022年版; "2" and "3" give later
    // years with spaces trimmed; numbers outside 1 to 3 give 2022版 without 年.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("2022年版")},
        {QStringLiteral("1"), QStringLiteral("2022年版")},
        {QStringLiteral("2"), QStringLiteral("2024年版")},
        {QStringLiteral("3"), QStringLiteral("2026年版")},
        {QStringLiteral(" 3 "), QStringLiteral("2026年版")},
        {QStringLiteral("abc"), QStringLiteral("2022年版")},
        {QStringLiteral("0"), QStringLiteral("2022版")},
        {QStringLiteral("4"), QStringLiteral("2022版")},
        {QStringLiteral("7"), QStringLiteral("2022版")},
        {QStringLiteral("-1"), QStringLiteral("2022版")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.value_or(QStringLiteral("<missing>")).toStdString());
        MenuHarness menu;
        if (c.version)
            menu.set(settings::data::formRevision, *c.version);
        auto form = menu.makeForm();
        EXPECT_EQ(qobject_cast<QLabel*>(control(*form, QStringLiteral("lblRevision")))->text(), c.label);
    }
}

TEST(MainFormLayout, RevisionLabelFollowsARevisionChangedInTheSettingsScreen) {
    MenuHarness menu;
    menu.set(settings::data::formRevision, QStringLiteral("3"));
    // The hook runs in place of the settings screen and changes the revision, so the label must be
    // refreshed after that screen returns.
    menu.onDetailedSettings = [&menu] { menu.set(settings::data::formRevision, QStringLiteral("2")); };
    auto form = menu.makeForm();
    auto* label = qobject_cast<QLabel*>(control(*form, QStringLiteral("lblRevision")));
    EXPECT_EQ(label->text(), QStringLiteral("2026年版"));
    QTest::mouseClick(qobject_cast<QPushButton*>(control(*form, QStringLiteral("btnDetailedSettings"))),
                      Qt::LeftButton);
    EXPECT_EQ(menu.calls.detailedSettings, 1);
    EXPECT_EQ(label->text(), QStringLiteral("2024年版"));
}

TEST(MainFormLayout, MasterBuildButtonShownOnlyWhenDeleteIsOne) {
    struct Case {
        std::optional<QString> value;
        bool shown;
    };
    // Only "1" shows the button, with surrounding spaces trimmed; "11", an empty value and the
    // full-width digit do not count.
    const Case cases[] = {
        {std::nullopt, false},         {QStringLiteral("1"), true}, {QStringLiteral(" 1 "), true},
        {QStringLiteral("0"), false},  {QStringLiteral(""), false}, {QStringLiteral("11"), false},
        {QStringLiteral("１"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<missing>")).toStdString());
        MenuHarness menu;
        if (c.value)
            menu.set(settings::param::maintenanceMode, *c.value);
        auto form = menu.makeForm();
        EXPECT_EQ(control(*form, QStringLiteral("btnMasterBuild"))->isVisibleTo(form.get()), c.shown);
        // The other hidden controls stay hidden whatever the setting.
        EXPECT_FALSE(control(*form, QStringLiteral("btnSimulation"))->isVisibleTo(form.get()));
        EXPECT_FALSE(control(*form, QStringLiteral("btnMasterUpdate"))->isVisibleTo(form.get()));
    }
}

TEST(MainFormLayout, MaxSettingMakesTheWindowResizable) {
    struct Case {
        std::optional<QString> value;
        bool resizable;
    };
    const Case cases[] = {
        {std::nullopt, false},        {QStringLiteral("1"), true},  {QStringLiteral(" 1 "), true},
        {QStringLiteral("0"), false}, {QStringLiteral("2"), false}, {QStringLiteral("abc"), false},
        {QStringLiteral(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<missing>")).toStdString());
        MenuHarness menu;
        if (c.value)
            menu.set(settings::param::sizeableScreens, *c.value);
        auto form = menu.makeForm();
        // The starting size is the same whether or not the window can be resized.
        EXPECT_EQ(form->size(), QSize(346, 345));
        const Qt::WindowFlags flags = form->windowFlags();
        // The system menu is kept in every case.
        EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
        if (c.resizable) {
            // When resizable, the size limits differ and allow more than the starting size, and
            // the minimise and maximise buttons are present.
            EXPECT_NE(form->minimumSize(), form->maximumSize());
            EXPECT_GT(form->maximumWidth(), 346);
            EXPECT_GT(form->maximumHeight(), 345);
            EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        } else {
            // Otherwise both limits equal the starting size and neither the minimise nor the
            // maximise button is offered.
            EXPECT_EQ(form->minimumSize(), QSize(346, 345));
            EXPECT_EQ(form->maximumSize(), QSize(346, 345));
            EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        }
    }
}

TEST(MainFormLayout, ResizableWindowCanBeEnlarged) {
    MenuHarness menu;
    menu.set(settings::param::sizeableScreens, QStringLiteral("1"));
    auto form = menu.makeForm();
    // With resizing allowed, a larger size must be accepted exactly, not clamped to 346 by 345.
    form->resize(500, 450);
    EXPECT_EQ(form->size(), QSize(500, 450));
}

} // namespace
} // namespace tesmarin
