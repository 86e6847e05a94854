// The menu buttons that do not use the databases: the resolution box and the
// web pages.

#include "MenuHarness.h"

#include <QAbstractButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::control;
using test::MenuHarness;

// Returns null when the form has no widget of that name or it is not a button; callers dereference
// the result, so the name must exist on the form.
QAbstractButton* button(const MainMenuWindow& form, const char* name) {
    return qobject_cast<QAbstractButton*>(control(form, QLatin1String(name)));
}

TEST(MenuButtons, ResolutionBoxShowsDpiAndPercentage) {
    struct Case {
        int dpi;
        QString text;
    };
    // Each case expects the dpi, CR LF, then dpi*100/96 as a whole number: 120 gives 12000/96 =
    // 125.
    const Case cases[] = {
        {96, QStringLiteral("96 dpi\r\n100 %")},
        {144, QStringLiteral("144 dpi\r\n150 %")},
        {120, QStringLiteral("120 dpi\r\n125 %")},
        {192, QStringLiteral("192 dpi\r\n200 %")},
        // The percentage is cut, not rounded: 100/96 is 104.17, 143/96 is 148.96.
        {100, QStringLiteral("100 dpi\r\n104 %")},
        {143, QStringLiteral("143 dpi\r\n148 %")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        // A new harness per case, so the form's screenDpi service answers this case's dpi and the
        // recorder holds only this click's box.
        MenuHarness menu;
        menu.dpi = c.dpi;
        auto form = menu.makeForm();
        button(*form, "btnDpi")->click();
        ASSERT_EQ(menu.messages.entries().size(), 1);
        EXPECT_EQ(menu.messages.entries().first().title, QStringLiteral("DPI"));
        EXPECT_EQ(menu.messages.entries().first().text, c.text);
        EXPECT_EQ(menu.messages.entries().first().icon, MessageIcon::Information);
    }
}

TEST(MenuButtons, WebPageButtonsOpenTheConfiguredAddresses) {
    struct Case {
        const char* button;
        settings::TextSetting key;
    };
    const Case cases[] = {
        {"btnFaq", settings::param::faqAddress},
        {"btnSiblingProduct", settings::param::qorvexAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        for (const bool opens : {true, false}) {
            SCOPED_TRACE(opens);
            MenuHarness menu;
            menu.urlOpens = opens;
            // The address is built from the setting's name, so the two buttons get different
            // addresses and the check below shows which setting each one read.
            const QString address =
                QStringLiteral("https://example.invalid/") + QString::fromLatin1(c.key.name).toLower();
            menu.set(c.key, address);
            auto form = menu.makeForm();
            ASSERT_TRUE(MenuHarness::showAndSettle(*form));
            // Clears whatever start-up recorded while showing, so only the click's box is left.
            menu.messages.clear();
            QAbstractButton* pressed = button(*form, c.button);
            // A mouse click reaches only a visible button; a hidden one is pressed through click()
            // so the case still runs.
            if (pressed->isVisible())
                QTest::mouseClick(pressed, Qt::LeftButton);
            else
                pressed->click();

            // openUrl records the address whether or not opening succeeds, so both branches expect
            // it.
            EXPECT_EQ(menu.calls.openedUrls, QStringList{address});
            if (opens) {
                EXPECT_TRUE(menu.messages.entries().isEmpty());
            } else {
                ASSERT_EQ(menu.messages.entries().size(), 1);
                EXPECT_EQ(menu.messages.entries().first().text,
                          QStringLiteral("表示できません。ブラウザを選択してください。"));
                EXPECT_EQ(menu.messages.entries().first().icon, MessageIcon::Warning);
            }
            // Failing to open a page leaves the menu open.
            EXPECT_TRUE(form->isVisible());
        }
    }
}

TEST(MenuButtons, WebPagesHaveUsableAddressesWithoutSettings) {
    MenuHarness menu;
    auto form = menu.makeForm();
    button(*form, "btnFaq")->click();
    button(*form, "btnSiblingProduct")->click();
    ASSERT_EQ(menu.calls.openedUrls.size(), 2);
    for (const QString& address : menu.calls.openedUrls) {
        SCOPED_TRACE(address.toStdString());
        const QUrl url(address, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_FALSE(url.host().isEmpty());
    }
    // The two buttons do not fall back to the same address.
    EXPECT_NE(menu.calls.openedUrls.at(0), menu.calls.openedUrls.at(1));
}

} // namespace
} // namespace tesmarin
