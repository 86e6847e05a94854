#pragma once

#include <QStringList>
#include <QTextStream>

namespace tesmarin {

// tesmarin-admin print-plan --patient NO --kdate YYYYMMDD [--revision 1|2|3] [--pdf FILE]
// Reads the plan from the clinic database and writes the sheet of the
// revision (the setting Data/VERSION when not given; 2024: first-visit sheet
// for COUNT 1, continuation sheet otherwise) as a PDF: FILE, or the PDF file
// the program would write (PARAM/PDF or the program folder). A box whose text
// does not fit even at the smallest size is named in a warning on err; the
// file is written all the same (exit code 0). Exit code 0 on
// success, 1 when the plan does not exist or the file cannot be written, 2
// for wrong arguments.
int printPlanCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// tesmarin-admin print-sample --revision N --pdf FILE [--count N] [--stamp] [--every-circle]
// Writes the sheet of the revision filled from the built-in example plan
// (count 1: first plan); --stamp keeps the stamp grid of the 2024 and 2026
// sheets; --every-circle draws every circle of the sheet (a proof of their
// places around their words).
int printSampleCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace tesmarin
