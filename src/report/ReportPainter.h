#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace tesmarin {

struct ReportObject;

// Draws one object whose band starts at bandOrigin (millimetres from the
// printable area's top-left corner). text is what a text object shows (its
// own text with the list place holders resolved). Hidden objects draw
// nothing; nothing is drawn outside the object's box.
void paintReportObject(QPainter& painter, const ReportObject& object, const QPointF& bandOrigin,
                       const QString& text);

// Lays a text out as paintReportObject would and tells whether all of it fits
// inside the object's box without being cut (checks of the templates).
bool reportTextFits(const ReportObject& object, const QString& text, QPainter& painter);

// The cells of the characters of a text object as paintReportObject places
// them (millimetres, in the band's coordinates): one em high, as wide as the
// character's advance; blanks are left out. Lets the checks of the templates
// find texts that run into each other. Texts rotated by 90 or 180 degrees
// give their box.
QList<QRectF> reportGlyphCells(const ReportObject& object, const QString& text, QPainter& painter);

} // namespace tesmarin
