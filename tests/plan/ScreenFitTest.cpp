// Windows on a small screen: the editors and the 2022 second sheet, taller
// than a 1366×768 screen leaves room for with a title bar, fit its free area
// with their title bars visible and their contents scrolling.

#include "ui/ScreenFit.h"

#include "EditorTestSupport.h"
#include "plan/screens/form2022/Plan2022Editor.h"
#include "plan/screens/form2022/Plan2022SecondSheet.h"
#include "plan/screens/phrases/PhraseDialog2024.h"

#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// The free area of a 1366×768 screen with a panel of 32 pixels at the top.
const QRect kSmallScreen(0, 32, 1366, 736);

TEST(ScreenFit, ClientRectStaysInsideTheAreaWithTheWholeFrame) {
    const QMargins frame(4, 30, 4, 4);
    struct Case {
        QRect wanted;
        QRect fitted;
    };
    const Case cases[] = {
        // Fits and lies inside: unchanged.
        {QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
        // Centred on a parent so that the title bar is above the area.
        {QRect(300, 20, 707, 728), QRect(300, 62, 707, 702)},
        // Beyond the right and bottom edges: moved in.
        {QRect(1200, 700, 400, 300), QRect(962, 464, 400, 300)},
        // Wider and taller than the area: both shrink, the frame at the top-left.
        {QRect(-50, -50, 2000, 1000), QRect(4, 62, 1358, 702)},
    };
    for (const Case& c : cases) {
        const QRect fitted = clientRectWithin(c.wanted, frame, kSmallScreen);
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_TRUE(kSmallScreen.contains(fitted.marginsAdded(frame)));
    }
}

class SmallScreen : public test::EditorTest {
protected:
    // Fits the window to the small screen and checks it: inside with its
    // assumed frame, and scrolling its contents when it had to shrink.
    void expectFits(QWidget& window, int designedHeight) {
        SCOPED_TRACE(window.objectName().toStdString());
        window.move(200, 10);
        fitWindowWithin(&window, kSmallScreen);
        const QRect client(window.pos() + QPoint(assumedWindowFrame().left(), assumedWindowFrame().top()),
                           window.size());
        EXPECT_TRUE(kSmallScreen.contains(client.marginsAdded(assumedWindowFrame())))
            << client.x() << "," << client.y() << " " << client.width() << "x" << client.height();
        // The title bar is on the screen.
        EXPECT_GE(window.pos().y(), kSmallScreen.top());
        if (designedHeight + assumedWindowFrame().top() + assumedWindowFrame().bottom() >
            kSmallScreen.height()) {
            auto* area = window.findChild<QScrollArea*>(QStringLiteral("fitScrollArea"));
            ASSERT_NE(area, nullptr);
            EXPECT_LT(window.height(), designedHeight);
            test::showActive(&window);
            // Everything can still be reached: the contents scroll by the
            // height they lost.
            EXPECT_GE(area->verticalScrollBar()->maximum(), designedHeight - window.height() - 4);
        }
    }
};

TEST_F(SmallScreen, EveryEditorWindowFitsA1366By768Screen) {
    {
        const auto editor = openNew(PlanForm::Form2026);
        editor->hide();
        expectFits(*editor, 728);
        // Still a working editor: the fields are where they were.
        type(*editor, PlanField::Height, QStringLiteral("170"));
        EXPECT_EQ(edit(*editor, PlanField::Height)->text(), QStringLiteral("170"));
    }
    {
        const auto editor = openNew(PlanForm::Form2024);
        editor->hide();
        expectFits(*editor, 728);
    }
    {
        Plan2022Editor first(clinic);
        expectFits(first, first.height());
        Plan2022SecondSheet second(clinic);
        expectFits(second, 763);
    }
    {
        PhraseDialog2024 phrases(clinic);
        expectFits(phrases, phrases.height());
    }
}

TEST_F(SmallScreen, AWindowThatFitsIsOnlyMovedOnToTheScreen) {
    Plan2022Editor first(clinic);
    const QSize designed = first.size();
    first.move(900, -40);
    fitWindowWithin(&first, kSmallScreen);
    EXPECT_EQ(first.size(), designed);
    EXPECT_EQ(first.findChild<QScrollArea*>(QStringLiteral("fitScrollArea")), nullptr);
    EXPECT_EQ(first.pos().y(), kSmallScreen.top());
    EXPECT_LE(first.pos().x() + designed.width() + assumedWindowFrame().left() + assumedWindowFrame().right(),
              kSmallScreen.right() + 1);
}

} // namespace
} // namespace tesmarin
