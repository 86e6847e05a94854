#pragma once

// The poppler tools as the tests use them: the text, the fonts and the
// document information of a PDF file.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace tesmarin::test {

// Output of a command (stdout), empty when it could not run; exitCode -1 then.
struct ToolRun {
    int exitCode = -1;
    QString out;
};
ToolRun runTool(const QString& program, const QStringList& arguments);

// pdftotext -layout of one page (1-based) or of every page (0).
QString pdfText(const QString& file, int page = 0);
// pdftotext without layout: the text in reading order, lines joined as they come.
QString pdfRawText(const QString& file, int page = 0);
// The text without any blank (spaces, full-width spaces, line ends): the
// layout output spreads a blank over as many spaces as its width takes.
QString withoutBlanks(const QString& text);

// One word of a page as pdftotext -bbox finds it: its text and its box in
// points from the page's top-left corner (1-based page).
struct PdfWord {
    QString text;
    QRectF box;
    int page = 0;
};
QList<PdfWord> pdfWords(const QString& file);

// Lines of pdffonts after the two header lines.
QStringList pdfFonts(const QString& file);
// The value of a pdfinfo field ("Pages", "Page size", "Creator").
QString pdfInfo(const QString& file, const QString& field);
// The XMP metadata (pdfinfo -meta).
QString pdfMetadata(const QString& file);

} // namespace tesmarin::test
