#pragma once

#include "db/MasterRecords.h"
#include "print/PreparedPages.h"
#include "report/Report.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tesmarin {

// What "印刷" of the simulation list prepares before the preview shows.
struct PreparedListPrint {
    // The report table could not be refilled: why (the table is as it was;
    // nothing is to be shown).
    QString refillError;
    bool cancelled = false; // stopped on request; nothing is to be shown
    Report report;          // the filled list (unfilled when the table could not be read back)
    PreparedPages pages;
};

// The work behind "印刷" of the simulation list, up to the preview: refills
// the report table of the report database file with the printed lines in
// one unit, reads it back, fills the list (titles, totals, rows) and draws
// its pages at the printer's resolution. Runs on any thread with
// connections of its own to the report database; the work control of the
// calling thread (WorkControl::ofThisThread) gets a status line per step and
// counts the pages drawn, and its stop request ends the work between pages
// (the table keeps the new lines; nothing is shown).
PreparedListPrint prepareSimulationListPrint(const QString& reportFile, const QList<QStringList>& lines,
                                             const QStringList& titles, const QList<ReportTotalRow>& totals,
                                             int resolution);

// The message shown when the report table could not be refilled.
QString listRefillFailedMessage(const QString& reason);

} // namespace tesmarin
