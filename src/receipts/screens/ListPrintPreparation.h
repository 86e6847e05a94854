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
    bool cancelled = false; // stopped on request; nothing is to be shown
    Report report;          // the filled list
    PreparedPages pages;
};

// The work behind "印刷" of the simulation list, up to the preview: fills
// the list (titles, totals, the printed lines) and draws its pages at the
// printer's resolution. Runs on any thread; the work control of the calling
// thread (WorkControl::ofThisThread) gets a status line per step and counts
// the pages drawn, and its stop request ends the work before or between
// pages (nothing is shown).
PreparedListPrint prepareSimulationListPrint(const QList<QStringList>& lines, const QStringList& titles,
                                             const QList<ReportTotalRow>& totals, int resolution);

} // namespace tesmarin
