/*
 * Runs the poppler command-line tools on a PDF through runTool and turns their standard output
 * into text, word boxes, font lines or field values for the tests. Every wrapper goes through
 * runTool, so a tool that is missing, cannot start or runs over a minute gives an empty string or
 * list.
 */
#include "PdfTools.h"

#include <QProcess>
#include <QRegularExpression>

namespace tesmarin::test {

// Waits up to 60000 ms. When the program cannot start or does not finish in time, the default
// ToolRun comes back, with exitCode -1 and out empty. Only standard output is read.
ToolRun runTool(const QString& program, const QStringList& arguments) {
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

namespace {
// Turns a page number into the first and last page options: page 3 gives -f 3 -l 3, so only that
// page is extracted. Page 0, or any negative page, gives no options and so every page.
QStringList pageArguments(int page) {
    if (page <= 0)
        return {};
    return {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)};
}
} // namespace

QString pdfText(const QString& file, int page) {
    // The trailing "-" sends the text to standard output, where runTool collects it. The exit code
    // is dropped here, so a failed run reads as empty text.
    return runTool(QStringLiteral("pdftotext"),
                   QStringList{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")} +
                       pageArguments(page) + QStringList{file, QStringLiteral("-")})
        .out;
}

QString pdfRawText(const QString& file, int page) {
    return runTool(QStringLiteral("pdftotext"),
                   QStringList{QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8")} +
                       pageArguments(page) + QStringList{file, QStringLiteral("-")})
        .out;
}

QString withoutBlanks(const QString& text) {
    QString result;
    for (const QChar c : text) {
        if (!c.isSpace())
            result.append(c);
    }
    return result;
}

QList<PdfWord> pdfWords(const QString& file) {
    // With -bbox the output holds one word element per word. The expression matches either the
    // start of a page element or a whole word element with its four coordinates and its text.
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}).out;
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                       "yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    // Counts page starts seen so far: it is raised on each page match before the words that
    // follow, so the words of the first page get 1.
    int page = 0;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        PdfWord word;
        // xMin/yMin give the top-left corner and xMax/yMax the bottom-right one.
        word.box = QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                          QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()));
        // Undoes these three entities in the word text, e.g. "R&amp;D" becomes "R&D".
        word.text = match.captured(5)
                        .replace(QLatin1String("&amp;"), QLatin1String("&"))
                        .replace(QLatin1String("&lt;"), QLatin1String("<"))
                        .replace(QLatin1String("&gt;"), QLatin1String(">"));
        word.page = page;
        words.append(word);
    }
    return words;
}

QStringList pdfFonts(const QString& file) {
    const QStringList lines =
        runTool(QStringLiteral("pdffonts"), {file}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // mid(2) of a list with fewer than two lines is empty, so a run that printed nothing gives no
    // fonts.
    return lines.mid(2);
}

QString pdfInfo(const QString& file, const QString& field) {
    const QStringList lines = runTool(QStringLiteral("pdfinfo"), {file}).out.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // The field must be followed directly by a colon, so "Pages" does not match a "Page size:"
        // line. For "Pages:   3" the trimmed rest gives "3". The first matching line wins, and an
        // absent field gives a null string.
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    }
    return QString();
}

QString pdfMetadata(const QString& file) {
    return runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), file}).out;
}

} // namespace tesmarin::test
