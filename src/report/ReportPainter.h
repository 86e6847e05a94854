#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPaintDevice;
class QPainter;

namespace tesmarin {

struct ReportObject;

// Draws one object whose band starts at bandOrigin (millimetres from the
// printable area's top-left corner). text is what a text object shows (its
// own text with the list place holders resolved). Hidden objects draw
// nothing; nothing is drawn outside the object's box.
void paintReportObject(QPainter& painter, const ReportObject& object, const QPointF& bandOrigin,
                       const QString& text);

// Tells whether all of a text fits inside the object's box at the object's
// own size, without the fitting rule shrinking it (checks of the templates'
// captions).
bool reportTextFits(const ReportObject& object, const QString& text, QPainter& painter);

// How paintReportObject fits a text into its box. A one-line box (one that
// holds a single line at its starting size, or does not wrap) shrinks its
// font until the whole text fits its width; a multi-line box tries its
// starting size, then 10 pt and 8 pt, then smaller sizes in half points.
// Neither goes below 60 % of the template's size (nor below 6 pt, unless the
// starting size is smaller). When even that size leaves text over, the box
// shows the whole lines that fit and its last line ends with "…"; a line is
// never drawn in part.
struct ReportTextFit {
    qreal pointSize = 0;  // the size the text is drawn in
    QStringList lines;    // the lines drawn, top to bottom
    bool complete = true; // false: text was left out and the last line ends with "…"
};
ReportTextFit fitReportText(const ReportObject& object, const QString& text, QPaintDevice* device);

// The cells of the characters of a text object as paintReportObject places
// them (millimetres, in the band's coordinates): one em high, as wide as the
// character's advance; blanks are left out. Lets the checks of the templates
// find texts that run into each other. Texts rotated by 90 or 180 degrees
// give their box.
QList<QRectF> reportGlyphCells(const ReportObject& object, const QString& text, QPainter& painter);

// The ink of one drawn character: the outlines of its glyphs and their tight
// bounds (millimetres, in the band's coordinates).
struct ReportGlyphInk {
    QString character;
    QRectF ink;
    QPainterPath outline;
};

// The ink of the characters of a text object as paintReportObject draws them,
// left to right; blanks have none. Lets the checks of the templates see how
// close a circle or a rule comes to the characters themselves. Rotated texts
// and vertical writing give nothing.
QList<ReportGlyphInk> reportGlyphInk(const ReportObject& object, const QString& text, QPainter& painter);

} // namespace tesmarin
