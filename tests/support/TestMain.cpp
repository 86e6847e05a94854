// The test runner every test executable shares (an executable that defines
// its own main, such as test_platform's helper-process dispatcher, keeps it:
// the linker takes this one from the library only when main is missing).
// Screens, text drawing and printing need a widget application; the
// offscreen platform is used when the environment names none.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
