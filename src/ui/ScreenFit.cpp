#include "ui/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace tesmarin {

namespace {

// Set on a window whose layout already sits in a scroll area.
constexpr char kScrolledProperty[] = "tesmarinScrolledToFit";

QMargins frameOf(const QWidget* window) {
    if (window->isVisible()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        const QMargins real(inner.left() - outer.left(), inner.top() - outer.top(),
                            outer.right() - inner.right(), outer.bottom() - inner.bottom());
        // Without a window manager (or before it has framed the window) the
        // frame reads as nothing; the assumed frame keeps room for one.
        if (real.top() > 0)
            return real;
    }
    return assumedWindowFrame();
}

// Moves the window's layout into a scroll area filling the window, so that
// a window made smaller than its contents scrolls them.
void scrollContents(QWidget* window, const QSize& designed) {
    if (window->property(kScrolledProperty).toBool())
        return;
    QLayout* content = window->layout();
    if (content == nullptr)
        return;
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("fitContents"));
    // Takes the layout over from the window, with the widgets it holds.
    inner->setLayout(content);
    // The contents keep the size they were laid out for and scroll.
    inner->setMinimumSize(designed.expandedTo(content->minimumSize()));
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("fitScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(inner);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    window->setProperty(kScrolledProperty, true);
}

bool isFittedWindow(const QWidget* widget) {
    if (!widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

void fitSizeToScreen(QWidget* window);
void keepFrameOnScreen(QWidget* window);

class ScreenFitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (isFittedWindow(widget)) {
                // Before the window is placed (a dialog centres itself on
                // its parent after this event): its size.
                fitSizeToScreen(widget);
                // Once the window manager has framed the window its real
                // frame is known: the title bar is checked then.
                QPointer<QWidget> shown(widget);
                QTimer::singleShot(150, widget, [shown] {
                    if (shown)
                        keepFrameOnScreen(shown);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QMargins assumedWindowFrame() {
    return {4, 30, 4, 4};
}

QRect clientRectWithin(const QRect& wanted, const QMargins& frame, const QRect& available) {
    const int width = std::max(1, std::min(wanted.width(), available.width() - frame.left() - frame.right()));
    const int height =
        std::max(1, std::min(wanted.height(), available.height() - frame.top() - frame.bottom()));
    // The frame's top-left, kept within the area: the right and bottom edges
    // first, then the left and top, so that the title bar wins.
    int left = wanted.left() - frame.left();
    int top = wanted.top() - frame.top();
    const int outerWidth = width + frame.left() + frame.right();
    const int outerHeight = height + frame.top() + frame.bottom();
    left = std::max(std::min(left, available.right() + 1 - outerWidth), available.left());
    top = std::max(std::min(top, available.bottom() + 1 - outerHeight), available.top());
    return {left + frame.left(), top + frame.top(), width, height};
}

namespace {

// Makes a window that is larger than the area smaller, its contents scrolled
// at the size they were laid out for, with room for the scroll bar beside
// them where the area has it. Returns the client rectangle it wants (moved
// within the area as the frame asks).
QRect fitSizeWithin(QWidget* window, const QRect& wanted, const QMargins& frame, const QRect& available) {
    QRect fitted = clientRectWithin(wanted, frame, available);
    if (fitted.size() == wanted.size())
        return fitted;
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window) + 2;
    QRect withBars = wanted;
    if (fitted.height() < wanted.height())
        withBars.setWidth(wanted.width() + bar);
    if (fitted.width() < wanted.width())
        withBars.setHeight(wanted.height() + bar);
    fitted = clientRectWithin(withBars, frame, available);
    scrollContents(window, wanted.size());
    window->setMinimumSize(std::min(window->minimumWidth(), fitted.width()),
                           std::min(window->minimumHeight(), fitted.height()));
    // A window of fixed size gets the fitted size as its fixed size; a
    // sizeable one stays sizeable.
    window->setMaximumSize(window->maximumWidth() < QWIDGETSIZE_MAX ? fitted.width() : QWIDGETSIZE_MAX,
                           window->maximumHeight() < QWIDGETSIZE_MAX ? fitted.height() : QWIDGETSIZE_MAX);
    window->resize(fitted.size());
    return fitted;
}

void prepareSize(QWidget* window) {
    window->ensurePolished();
    if (!window->testAttribute(Qt::WA_Resized) && window->layout() != nullptr)
        window->adjustSize();
}

// Just before a window is shown: its size only; where it goes is decided by
// its own placing (a dialog centres itself on its parent after this) and
// checked once it is on the screen.
void fitSizeToScreen(QWidget* window) {
    QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    prepareSize(window);
    fitSizeWithin(window,
                  QRect(QPoint(0, 0), window->size()).translated(screen->availableGeometry().topLeft()),
                  assumedWindowFrame(), screen->availableGeometry());
}

// A window on the screen: its frame, as the window system reports it, moved
// into the area where part of it is outside (the title bar first).
void keepFrameOnScreen(QWidget* window) {
    QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr || !window->isVisible())
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QRect client = window->geometry();
    const QRect fitted = clientRectWithin(client, frame, available);
    if (fitted.topLeft() != client.topLeft())
        window->move(fitted.left() - frame.left(), fitted.top() - frame.top());
}

} // namespace

void fitWindowWithin(QWidget* window, const QRect& available) {
    if (window == nullptr || !available.isValid())
        return;
    const QMargins frame = frameOf(window);
    prepareSize(window);
    // A window not on the screen yet has no frame: its position is where its
    // frame is to go.
    const bool shown = window->isVisible();
    QRect wanted = window->geometry();
    if (!shown)
        wanted.moveTopLeft(window->pos() + QPoint(frame.left(), frame.top()));
    const QRect fitted = fitSizeWithin(window, wanted, frame, available);
    // A window never placed is left to its own placing.
    if (!shown && !window->testAttribute(Qt::WA_Moved))
        return;
    if (fitted.topLeft() != wanted.topLeft())
        window->move(fitted.left() - frame.left(), fitted.top() - frame.top());
}

void fitWindowToScreen(QWidget* window) {
    if (window == nullptr)
        return;
    QScreen* screen = window->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen != nullptr)
        fitWindowWithin(window, screen->availableGeometry());
}

void keepWindowsOnScreen(QApplication& app) {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    app.installEventFilter(new ScreenFitFilter(&app));
}

} // namespace tesmarin
