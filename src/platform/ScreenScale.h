#pragma once

#include <QString>

namespace tesmarin {

// Horizontal logical dots per inch that the desktop sets for the primary
// screen (144 for a screen scaled to 150 %), rounded; 96 when there is no GUI
// application or no screen.
int currentScreenDpi();

// The text of the resolution box: "<dpi> dpi", a CR LF line break, then the
// resolution as a whole percentage of 96 (cut, not rounded) and " %".
// 96 gives "96 dpi\r\n100 %", 144 gives "144 dpi\r\n150 %".
QString dpiReport(int dpi);

} // namespace tesmarin
