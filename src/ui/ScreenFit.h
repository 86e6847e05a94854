#pragma once

// Keeping windows on small screens: a window taller or wider than the
// screen's free area (the area without task bars and panels) is made to fit
// it, its contents scrolling inside, and no window opens with its title bar
// above the top edge or beyond a side of that area.

#include <QMargins>
#include <QRect>

class QApplication;
class QWidget;

namespace tesmarin {

// The frame a window manager puts around a window, assumed before the
// window is shown (the real one is known only once it is on the screen).
QMargins assumedWindowFrame();

// Where a window whose client area is wanted goes within the free area
// available, given its frame: the client rectangle, no larger than the area
// leaves room for, moved so that the whole frame (title bar first) lies in
// the area. The wanted top-left is kept where the frame allows it.
QRect clientRectWithin(const QRect& wanted, const QMargins& frame, const QRect& available);

// Fits a top-level window into the free area: shrinks it where it is too
// large (putting its layout into a scroll area the first time) and moves it
// so that its frame lies inside. A window that fits already is only moved
// when part of its frame is outside.
void fitWindowWithin(QWidget* window, const QRect& available);
// The same for the free area of the screen the window is on.
void fitWindowToScreen(QWidget* window);

// From now on every top-level window of the application is fitted to its
// screen when it is shown (menus, tooltips and other pop-ups excepted).
void keepWindowsOnScreen(QApplication& app);

} // namespace tesmarin
