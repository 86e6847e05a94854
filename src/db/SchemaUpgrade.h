#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tesmarin {

class ClinicStores;
class MasterStore;

// What one run of the clinic schema upgrade did.
struct SchemaUpgradeReport {
    QStringList changed; // steps that changed the schema ("TESMARIN.CB70")
    // Steps whose change failed here because another workstation made it
    // first: the schema holds their result.
    QStringList doneElsewhere;
    QStringList failed;    // steps that failed and were skipped; the schema lacks them
    int phrasesCopied = 0; // template phrases copied from the master
    int phrasesFailed = 0; // master phrases not copied (the copy is one unit: all or none)
    // The copy failed because another workstation copied the phrases first.
    bool phrasesCopiedElsewhere = false;
    bool waitedAfterChange = false;

    bool schemaChanged() const { return !changed.isEmpty(); }
    // The database holds the whole schema and its phrases.
    bool complete() const { return failed.isEmpty() && phrasesFailed == 0; }
};

// Brings the clinic database up to the current schema and, when its
// TEIKEI2024 is empty, fills it with the master's phrases. Each step looks for
// one table or column and runs its change only when it is missing, so the
// upgrade can run any number of times and from several workstations at once.
// A change that fails is followed by a fresh look at the schema: when the
// table or column is there now, another workstation made the change first
// and the step is done (doneElsewhere); otherwise the change is tried once
// more after a moment, and a step that still fails is skipped (failed),
// logged with the engine's reason in Log/SYSTEM.log and tried again at the
// next run. The phrase copy is judged the same way: a copy that fails while
// the clinic now holds phrases was made by another workstation. Failures
// that turn out to be such races are not logged.
//
// After a run that changed the schema it pauses (one second by default)
// before the phrase copy; a run that changed nothing does not pause.
//
// Raises DbError when the catalogue cannot be read (clinic database not
// open).
SchemaUpgradeReport upgradeClinicSchema(ClinicStores& clinic, MasterStore& master,
                                        const std::function<void()>& pauseAfterChange = {});

} // namespace tesmarin
