#pragma once

#include "patients/PatientSelection.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

struct PrintOutput;

// The two print runs of the patient selection screen, through the print
// forms (printer, preview or PDF file).

// printBlankSheet: the blank sheet of one patient for "一括印刷" (kind 1 first sheet,
// 2 continuation), printed as PARAM/PRINT says; pdf = the "PDF出力" box.
// False when the PDF could not be written, the printer refused the job or
// nothing was output (a print mode other than direct or preview). Runs on
// any thread when the job prints or writes a PDF (no dialog is opened and
// output.confirmCutText is not set); a preview belongs to the window's
// thread.
// cutText receives the labels of the boxes whose text does not fit (a very
// long name).
bool printBlankSheet(const PatientRow& row, int kind, bool pdf, const PrintOutput& output,
                     QStringList* cutText = nullptr);

// "患者一覧印刷": the patient list of the marked rows, one line each with
// the columns as shown. False when the list was not printed.
// pdfPath, when given, receives the PDF file written (empty when none was).
bool printPatientList(const PatientRows& rows, bool pdf, const PrintOutput& output,
                      QString* pdfPath = nullptr);

} // namespace tesmarin
