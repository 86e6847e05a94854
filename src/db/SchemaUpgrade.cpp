#include "db/SchemaUpgrade.h"

#include "core/Errors.h"
#include "db/ClinicStores.h"
#include "db/InputCheck.h"
#include "db/MasterStore.h"
#include "db/SqlConnection.h"
#include "db/TableDefinitions.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

namespace tesmarin {

namespace {

// How long a step waits before its change is tried the second time: another
// workstation's change of the same table may still be under way.
constexpr unsigned long retryPauseMilliseconds = 500;

// The definition of a clinic table by name.
TableDef clinicTable(const QString& name) {
    for (const TableDef& table : clinicTables()) {
        if (name == QLatin1String(table.name))
            return table;
    }
    throw TesmarinError(QStringLiteral("no table definition: ") + name);
}

class UpgradeRun {
public:
    UpgradeRun(ClinicStores& clinic, SchemaUpgradeReport& report) : m_clinic(clinic), m_report(report) {}

    QStringList columnsOf(const QString& table) {
        QStringList columns;
        m_clinic.schema.listColumns(table, columns);
        return columns;
    }

    QStringList tables() {
        QStringList names;
        m_clinic.schema.listTables(names);
        return names;
    }

    // Runs the step when the name is missing from the list; after a failed
    // change, lookAgain() reads the list afresh.
    template <typename Step>
    void ensure(const QStringList& present, const QString& name, const QString& label, Step step,
                const std::function<QStringList()>& lookAgain) {
        if (present.contains(name, Qt::CaseInsensitive))
            return;
        SqlConnection& connection = m_clinic.connection();
        bool changed = false;
        {
            const UnloggedFailures quiet(connection);
            changed = step();
            for (int attempt = 1; !changed; ++attempt) {
                if (lookAgain().contains(name, Qt::CaseInsensitive)) {
                    m_report.doneElsewhere.append(label);
                    return;
                }
                if (attempt == 2)
                    break;
                QThread::msleep(retryPauseMilliseconds);
                changed = step();
            }
        }
        if (changed) {
            m_report.changed.append(label);
            return;
        }
        m_report.failed.append(label);
        logDatabaseRefusal(QStringLiteral("データベース更新失敗 ") + label, connection.lastError());
    }

    void ensureColumn(const QStringList& columns, const QString& table, const QString& column,
                      const std::function<bool()>& step) {
        ensure(columns, column, table + QLatin1Char('.') + column, step,
               [this, table] { return columnsOf(table); });
    }

private:
    ClinicStores& m_clinic;
    SchemaUpgradeReport& m_report;
};
} // namespace

SchemaUpgradeReport upgradeClinicSchema(ClinicStores& clinic, MasterStore& master,
                                        const std::function<void()>& pauseAfterChange) {
    SchemaUpgradeReport report;
    UpgradeRun run(clinic, report);
    const QString user = QStringLiteral("USER");
    const QString patient = QStringLiteral("PATIENT");
    const QString teikei2024 = QStringLiteral("TEIKEI2024");
    const QString tesmarin = QStringLiteral("TESMARIN");

    // 1. The 2024 phrase table, as older installations had it (the columns
    // the upgrade adds follow below).
    run.ensure(
        run.tables(), teikei2024, teikei2024,
        [&] { return clinic.schema.createTable(clinicTable(teikei2024)); }, [&run] { return run.tables(); });

    // The table of the locks that workstations take in turn (WorkstationLock).
    run.ensure(
        run.tables(), QStringLiteral("WORKLOCK"), QStringLiteral("WORKLOCK"),
        [&] {
            return clinic.connection().change(
                createTableStatement(workLockTable(), QStringLiteral("UTF8"), true));
        },
        [&run] { return run.tables(); });

    // The rows of a receipt import kept apart until it completes, in the
    // character set of KNJINF's texts (older databases keep SJIS_0208), so
    // that a staged row fits KNJINF as a row written there directly would.
    run.ensure(
        run.tables(), QStringLiteral("KNJINF_NEW"), QStringLiteral("KNJINF_NEW"),
        [&] {
            QSqlQuery charset = clinic.connection().select(QStringLiteral(
                "select trim(cs.RDB$CHARACTER_SET_NAME) from RDB$RELATION_FIELDS rf join RDB$FIELDS f on "
                "f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE join RDB$CHARACTER_SETS cs on "
                "cs.RDB$CHARACTER_SET_ID "
                "= f.RDB$CHARACTER_SET_ID where rf.RDB$RELATION_NAME = 'KNJINF' and rf.RDB$FIELD_NAME = "
                "'PATIENT_NM'"));
            const QString name = charset.next() ? charset.value(0).toString().trimmed() : QString();
            static const QRegularExpression plainName(QStringLiteral("^[A-Z0-9_]+$"));
            return clinic.connection().change(
                createTableStatement(receiptStagingTable(),
                                     plainName.match(name).hasMatch() ? name : QStringLiteral("UTF8"), true));
        },
        [&run] { return run.tables(); });

    // 2-5. The columns the table definitions mark addedByUpgrade, of USER,
    // PATIENT, TEIKEI2024 and TESMARIN in this order, each table's in
    // definition order (the columns of a table are read once).
    for (const QString& name : {user, patient, teikei2024, tesmarin}) {
        const TableDef table = clinicTable(name);
        const QStringList present = run.columnsOf(name);
        for (const ColumnDef& column : table.columns) {
            if (column.addedByUpgrade)
                run.ensureColumn(present, name, QLatin1String(column.name),
                                 [&clinic, &name, &column] { return clinic.schema.addColumn(name, column); });
        }
    }

    // 6. Give the engine a moment after metadata changes, and only then.
    if (report.schemaChanged()) {
        if (pauseAfterChange)
            pauseAfterChange();
        else
            QThread::msleep(1000);
        report.waitedAfterChange = true;
    }

    // 7. A clinic without phrases gets the master's, as one unit (all or
    // none, so a failed copy is tried again at the next run); the clinic's
    // own phrases are never overwritten.
    if (clinic.phrases.count2024() == 0) {
        Phrase2024Records phrases;
        master.listPhrases2024(phrases);
        SqlConnection& connection = clinic.connection();
        bool copied = false;
        {
            const UnloggedFailures quiet(connection);
            copied = connection.inTransaction([&] {
                for (const Phrase2024Record& phrase : phrases) {
                    if (!clinic.phrases.insert2024(phrase))
                        return false;
                }
                return true;
            });
        }
        if (copied) {
            report.phrasesCopied = static_cast<int>(phrases.size());
        } else if (clinic.phrases.count2024() > 0) {
            // Another workstation copied them while this one tried.
            report.phrasesCopiedElsewhere = true;
        } else {
            report.phrasesFailed = static_cast<int>(phrases.size());
            logDatabaseRefusal(QStringLiteral("データベース更新失敗 定型文の登録"), connection.lastError());
        }
    }
    return report;
}

} // namespace tesmarin
