/*
 * Finds the IPAex Mincho and Gothic font files, registers them with Qt's font database once per
 * process, and maps each template family onto one of the two. reportFont builds an object's QFont
 * from that family, its point size and weight, with hinting and kerning off.
 */
#include "report/ReportFonts.h"

#include "core/ProgramFolder.h"
#include "report/ReportObject.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

namespace tesmarin {

namespace {

// The first family of the first file of the list that loads.
QString loadFirst(const QStringList& files) {
    // Paths that are not regular files, and files Qt cannot load, are skipped. With none loaded
    // the result is empty.
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile())
            continue;
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            return families.first();
    }
    return QString();
}

QStringList candidates(const QString& fileName, const QString& packageFolder) {
    // The folder beside the program is tried first, then the system's OpenType and TrueType
    // package folders.
    return {QDir(ProgramFolder::executableFolder()).filePath(QStringLiteral("fonts/") + fileName),
            QStringLiteral("/usr/share/fonts/opentype/") + packageFolder + QLatin1Char('/') + fileName,
            QStringLiteral("/usr/share/fonts/truetype/") + packageFolder + QLatin1Char('/') + fileName};
}

ReportFontFamilies load() {
    ReportFontFamilies families;
    families.mincho = loadFirst(candidates(QStringLiteral("ipaexm.ttf"), QStringLiteral("ipaexfont-mincho")));
    families.gothic = loadFirst(candidates(QStringLiteral("ipaexg.ttf"), QStringLiteral("ipaexfont-gothic")));
    // Loaded only when both files were found. A missing Mincho falls back to the system's general
    // font, and a missing Gothic to whatever Mincho became.
    families.loaded = !families.mincho.isEmpty() && !families.gothic.isEmpty();
    if (families.mincho.isEmpty())
        families.mincho = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (families.gothic.isEmpty())
        families.gothic = families.mincho;
    return families;
}

// A case-insensitive substring match, so a leading "@" does not matter. Any family without a mark
// maps to Mincho.
bool isGothic(const QString& family) {
    static const QStringList marks = {QStringLiteral("ゴシック"),  QStringLiteral("Gothic"),
                                      QStringLiteral("Arial"),     QStringLiteral("Sans"),
                                      QStringLiteral("Helvetica"), QStringLiteral("Meiryo"),
                                      QStringLiteral("メイリオ")};
    for (const QString& mark : marks) {
        if (family.contains(mark, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

const ReportFontFamilies& reportFontFamilies() {
    // A function-local static, so the loading runs once, on the first call.
    static const ReportFontFamilies families = load();
    return families;
}

QString substituteFontFamily(const QString& templateFamily) {
    const ReportFontFamilies& families = reportFontFamilies();
    return isGothic(templateFamily) ? families.gothic : families.mincho;
}

QFont reportFont(const ReportObject& object) {
    QFont font(substituteFontFamily(object.fontFamily));
    // 15 px gives 11.25 pt.
    font.setPointSizeF(object.fontSizePt());
    font.setBold(object.bold);
    // Unhinted outlines keep the designed advance widths at every resolution,
    // so a text measures the same on a printer, in a PDF and in the preview.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

} // namespace tesmarin
