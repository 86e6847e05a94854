#pragma once

#include "db/ClinicRecords.h"
#include "report/Report.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tesmarin::test {

// A plan with the particulars of one patient and nothing else filled (what
// the patient selection builds for a blank sheet).
TTESMARIN particularsOnly(const QString& chartNo = QStringLiteral("0000000123"));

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

// Writes rows into the table REP of an existing report database file (the
// table is emptied first).
void fillReportTable(const QString& file, const QList<QStringList>& rows);

// Files of a folder (names), without "." and "..".
QStringList filesIn(const QString& folder);

} // namespace tesmarin::test
