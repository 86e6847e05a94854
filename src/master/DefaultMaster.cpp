/*
 * Loads the small master compiled into the program's resources into the master and clinic
 * databases, doing each part only while its target is still empty. loadDefaultMaster opens the
 * databases through Connections and builds a MasterLoader over MasterStore and ClinicStores. The
 * master part runs its loads in a fixed order and stops at the first one that fails. Then it loads
 * the 2022 phrases into the clinic table TEIKEI and copies the master's 2024 phrases into the
 * clinic database. Each load adds a line to the report, and a failure or a thrown TesmarinError
 * fills report.error instead.
 */
#include "master/DefaultMaster.h"

#include "core/Errors.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/Installation.h"
#include "db/MasterStore.h"
#include "master/MasterLoader.h"

#include <QSqlQuery>

namespace tesmarin {

namespace defaultmaster {
namespace {
// Builds a path under the Qt resource prefix, so "omit.csv" becomes ":/tesmarin/master/omit.csv".
QString resource(const char* name) {
    return QStringLiteral(":/tesmarin/master/") + QLatin1String(name);
}
} // namespace

QString diseasesFile() {
    return resource("byomei.csv");
}
QString diabetesFile() {
    return resource("byomei_diabetes.csv");
}
QString hypertensionFile() {
    return resource("byomei_hypertension.csv");
}
QString dyslipidaemiaFile() {
    return resource("byomei_dyslipidaemia.csv");
}
QString modifiersFile() {
    return resource("modifiers.csv");
}
QString omitFile() {
    return resource("omit.csv");
}
QString phrases2022File() {
    return resource("teikei2022.csv");
}
QString phrases2024File() {
    return resource("teikei2024.csv");
}
QString version() {
    // The version the installation writes: the default master is what a new
    // installation has.
    return initialMasterVersion();
}
} // namespace defaultmaster

namespace {
// The table name is put in double quotes, so it must match the stored identifier exactly. A query
// that yields no row counts as 0.
int countRows(SqlConnection& connection, const char* table) {
    QSqlQuery query = connection.select(QStringLiteral("SELECT COUNT(*) FROM \"") + QLatin1String(table) +
                                        QLatin1Char('"'));
    return query.next() ? query.value(0).toInt() : 0;
}

bool masterIsEmpty(SqlConnection& master) {
    // A single row in any one of the four tables counts as a master already in place, so a partly
    // loaded master is not loaded on top of.
    for (const char* table : {"tbl_byomei", "tbl_srymst", "tbl_omit", "TEIKEI2024"}) {
        if (countRows(master, table) > 0)
            return false;
    }
    return true;
}

// Runs one load; false (with the report's error set) when it failed.
bool step(DefaultMasterReport& report, const QString& what, const MasterLoadResult& result) {
    if (!result.ok()) {
        report.error = what + QStringLiteral("を登録できません: ") + result.error;
        return false;
    }
    // Adds one line per successful load, e.g. "修飾語: 120 件" from the rows the loader wrote.
    report.loaded.append(QStringLiteral("%1: %2 件").arg(what).arg(result.written));
    return true;
}
} // namespace

DefaultMasterReport loadDefaultMaster() {
    DefaultMasterReport report;
    try {
        Connections dataModule;
        MasterStore master(dataModule);
        ClinicStores clinic(dataModule);
        MasterLoader loader(master, &clinic);

        if (masterIsEmpty(master.connection())) {
            using namespace defaultmaster;
            // The || chain short-circuits: the first failing step sets report.error and ends the
            // load. The loads before it stay stored, and masterLoaded stays false.
            if (!step(report, QStringLiteral("傷病名"),
                      loader.loadDiseases(diseasesFile(), diabetesFile(), hypertensionFile(),
                                          dyslipidaemiaFile())) ||
                !step(report, QStringLiteral("修飾語"), loader.loadModifiers(modifiersFile())) ||
                !step(report, QStringLiteral("除外情報"), loader.loadOmitCodes(omitFile())) ||
                !step(report, QStringLiteral("定型文2024"), loader.loadPhrases2024(phrases2024File())) ||
                !step(report, QStringLiteral("マスターバージョン"), loader.setMasterVersion(version())))
                return report;
            // Replaces the version step's own line, which would show a count ("マスターバージョン: 1 件"),
            // with the version that was written.
            report.loaded.last() = QStringLiteral("マスターバージョン: ") + version();
            report.masterLoaded = true;
        }

        // The 2022 phrases go into the clinic database, and only when its TEIKEI table has no row.
        if (countRows(clinic.connection(), "TEIKEI") == 0) {
            if (!step(report, QStringLiteral("定型文"),
                      loader.loadPhrases2022(defaultmaster::phrases2022File())))
                return report;
            report.phrases2022Loaded = true;
        }

        // The clinic's 2024 phrases start as a copy of the master's; the
        // clinic's own phrases are never overwritten.
        if (clinic.phrases.count2024() == 0) {
            Phrase2024Records phrases;
            master.listPhrases2024(phrases);
            // One unit: all phrases or none (the next run tries again).
            const bool done = clinic.connection().inTransaction([&] {
                for (const Phrase2024Record& phrase : phrases) {
                    if (!clinic.phrases.insert2024(phrase))
                        return false;
                }
                return true;
            });
            // When the transaction fails nothing counts as copied. An empty master phrase list
            // also gives 0, so no line is added and the flag stays false.
            const qsizetype copied = done ? phrases.size() : 0;
            if (copied > 0) {
                report.loaded.append(QStringLiteral("定型文2024 (診療データベース): %1 件").arg(copied));
                report.phrases2024Copied = true;
            }
        }
    } catch (const TesmarinError& error) {
        // An error thrown while opening the databases or by a store ends the run. Lines and flags
        // set before it remain in the report.
        report.error = error.message();
    }
    return report;
}

} // namespace tesmarin
