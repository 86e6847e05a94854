#pragma once

// Printers and the print preview (screens); PDF files are in ReportPdf.h.

#include "report/ReportPdf.h"

class QPrinter;
class QWidget;

namespace tesmarin {

class Report;

// Prints every page on the printer, after setting the report's paper and
// margins on it. False when the printer could not be started.
bool printReport(const Report& report, QPrinter& printer);

// Shows the printer dialog first (modal); prints when the user confirms.
// False when the dialog was cancelled or printing could not start.
bool printReportWithDialog(const Report& report, QPrinter& printer, QWidget* parent = nullptr);

// Shows the report in the modal print preview (print, page set-up, zoom and
// page navigation); returns when the preview closes.
void previewReport(const Report& report, QPrinter& printer, QWidget* parent = nullptr);

} // namespace tesmarin
