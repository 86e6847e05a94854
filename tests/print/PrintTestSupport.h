#pragma once

#include "db/ClinicRecords.h"
#include "report/Report.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tesmarin::test {

// A plan with the particulars of one patient and nothing else filled (what
// the patient selection builds for a blank sheet).
StoredPlan particularsOnly(const QString& chartNo = QStringLiteral("0000000123"));

// What the fill step left in every object of a report: "checked" / "" for
// check boxes, "shown" / "" for ellipses, the text of text objects (for
// visible ones); "hidden" for every hidden object that is not an ellipse.
QHash<QString, QString> fillState(const Report& report);
// The objects whose state differs between two fills, with their new state.
QHash<QString, QString> changedObjects(const Report& before, const Report& after);

// Runs action; while it runs, waits for a modal dialog of the given class to
// appear, hands it to inspect and closes it (reject). Returns whether such a
// dialog was seen.
bool closeModalDialogWhile(const char* className, const std::function<void()>& action,
                           const std::function<void(QWidget*)>& inspect = {});

// Files of a folder (names), without "." and "..".
QStringList filesIn(const QString& folder);

// The simulation list filled with rows made-up patients (受診　者1...,
// chart numbers from 2001), titled April 2024.
Report filledSimulationList(int rows);

// A painter on a small image of the given resolution (dots per inch), for
// questions of layout: fonts and glyph outlines measure as they would on a
// device of that resolution (1200: the PDF files').
struct LayoutProbe {
    explicit LayoutProbe(int dpi = 1200) : image(8, 8, QImage::Format_RGB32) {
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        painter.begin(&image);
    }
    QImage image;
    QPainter painter;
};

// One page (1-based) of a PDF file as a grey image at the resolution
// (pdftoppm; stem is the image file without ".png").
QImage pageImage(const QString& pdf, int page, const QString& stem, int resolution = 60);

// Text in its compatibility form: a plain PDF writer names some ideographs
// by their radicals, which this form takes back.
QString compatible(const QString& text);

// The share of pixels whose grey differs by more than a quarter of the
// range (1 when the sizes differ).
double differingShare(const QImage& a, const QImage& b);

} // namespace tesmarin::test
