#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tesmarin {

class TFBDataAccess;
class TMSTDataAccess;

// What one run of the clinic schema upgrade did.
struct SchemaUpgradeReport {
    QStringList changed;   // steps that changed the schema ("TESMARIN.CB70")
    QStringList failed;    // steps that failed and were skipped
    int phrasesCopied = 0; // template phrases copied from the master
    int phrasesFailed = 0; // master phrases not copied (the copy is one unit: all or none)
    bool waitedAfterChange = false;

    bool schemaChanged() const { return !changed.isEmpty(); }
};

// Brings the clinic database up to the current schema and, when its
// TEIKEI2024 is empty, fills it with the master's phrases. Each step looks for
// one table or column and runs its change only when it is missing, so the
// upgrade can run any number of times and from several workstations at once
// (a step that fails, e.g. because another workstation just added the same
// column, is skipped and retried at the next run).
//
// After a run that changed the schema it pauses (one second by default)
// before the phrase copy; a run that changed nothing does not pause.
//
// Raises DbError when the catalogue cannot be read (clinic database not
// open).
SchemaUpgradeReport upgradeClinicSchema(TFBDataAccess& clinic, TMSTDataAccess& master,
                                        const std::function<void()>& pauseAfterChange = {});

} // namespace tesmarin
