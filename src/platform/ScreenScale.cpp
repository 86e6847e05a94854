#include "platform/ScreenScale.h"

#include <QGuiApplication>
#include <QScreen>

namespace tesmarin {

namespace {
constexpr int kStandardDpi = 96;
}

int currentScreenDpi() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return kStandardDpi;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return kStandardDpi;
    // With high-DPI scaling (on by default in Qt 6) the logical DPI is reported
    // divided by the device pixel ratio: a 144 dpi screen shows 96 at a ratio
    // of 1.5. Their product is the resolution the desktop is set to.
    return qRound(screen->logicalDotsPerInchX() * screen->devicePixelRatio());
}

QString dpiReport(int dpi) {
    return QString::number(dpi) + QStringLiteral(" dpi\r\n") + QString::number(dpi * 100 / kStandardDpi) +
           QStringLiteral(" %");
}

} // namespace tesmarin
