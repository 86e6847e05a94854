#pragma once

#include <QFont>
#include <QString>

namespace tesmarin {

struct ReportObject;

// The faces every sheet is drawn with: IPAex Mincho for the Mincho families
// of the templates ("ＭＳ 明朝", "HGS明朝B"), IPAex Gothic for the Gothic and
// sans-serif ones ("ＭＳ Ｐゴシック", "Arial"). They are loaded from their files
// (the "fonts" folder beside the program first, then the system's IPAex
// packages) so that a PDF always embeds them, whatever the system's font
// configuration prefers.
struct ReportFontFamilies {
    QString mincho;
    QString gothic;
    bool loaded = false; // false: the files were not found and system fonts stand in
};

// Loads the faces on first use. Needs a QGuiApplication.
const ReportFontFamilies& reportFontFamilies();

// The family drawn for a template family (a leading "@" of a vertical-writing
// family is ignored).
QString substituteFontFamily(const QString& templateFamily);

// The font of a text object: substituted family, size in points, weight.
QFont reportFont(const ReportObject& object);

} // namespace tesmarin
