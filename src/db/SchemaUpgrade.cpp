#include "db/SchemaUpgrade.h"

#include "db/FBDataAccess.h"
#include "db/InputCheck.h"
#include "db/MSTDataAccess.h"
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

class UpgradeRun {
public:
    UpgradeRun(TFBDataAccess& clinic, SchemaUpgradeReport& report) : m_clinic(clinic), m_report(report) {}

    QStringList columnsOf(const QString& table) {
        QStringList columns;
        m_clinic.IFMakeFieldList(table, columns);
        return columns;
    }

    QStringList tables() {
        QStringList names;
        m_clinic.IFMakeTabelList(names);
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
    TFBDataAccess& m_clinic;
    SchemaUpgradeReport& m_report;
};
} // namespace

SchemaUpgradeReport upgradeClinicSchema(TFBDataAccess& clinic, TMSTDataAccess& master,
                                        const std::function<void()>& pauseAfterChange) {
    SchemaUpgradeReport report;
    UpgradeRun run(clinic, report);
    const QString user = QStringLiteral("USER");
    const QString patient = QStringLiteral("PATIENT");
    const QString teikei2024 = QStringLiteral("TEIKEI2024");
    const QString tesmarin = QStringLiteral("TESMARIN");

    // 1. The 2024 phrase table.
    run.ensure(
        run.tables(), teikei2024, teikei2024, [&] { return clinic.IFCreateTeikei2024(); },
        [&run] { return run.tables(); });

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

    // 2-4. Columns of USER, PATIENT and TEIKEI2024.
    const QStringList userColumns = run.columnsOf(user);
    run.ensureColumn(userColumns, user, QStringLiteral("MASTER"), [&] { return clinic.IFAlterUser(); });
    run.ensureColumn(userColumns, user, QStringLiteral("KBN3"), [&] { return clinic.IFAlterUser2(); });
    const QStringList patientColumns = run.columnsOf(patient);
    run.ensureColumn(patientColumns, patient, QStringLiteral("LKBN"),
                     [&] { return clinic.IFAlterPatient(); });
    run.ensureColumn(patientColumns, patient, QStringLiteral("SYUBYO"),
                     [&] { return clinic.IFAlterPatient2(); });
    const QStringList teikeiColumns = run.columnsOf(teikei2024);
    run.ensureColumn(teikeiColumns, teikei2024, QStringLiteral("NUM"),
                     [&] { return clinic.IFAlterTeikei2024(); });

    // 5. Columns of TESMARIN, read once, added in this order.
    const QStringList planColumns = run.columnsOf(tesmarin);
    auto plan = [&](const QString& column, const std::function<bool()>& step) {
        run.ensureColumn(planColumns, tesmarin, column, step);
    };
    plan(QStringLiteral("BMI"), [&] { return clinic.IFAlterTesmarin(); });
    plan(QStringLiteral("KNS_ETC"), [&] { return clinic.IFAlterTesmarin2(); });
    plan(QStringLiteral("JYOKYO"), [&] { return clinic.IFAlterTesmarin3(); });
    plan(QStringLiteral("SHOKUJI4_KBN_3"), [&] { return clinic.IFAlterTesmarin4(); });
    plan(QStringLiteral("SHOKUJI5_KBN_3"), [&] { return clinic.IFAlterTesmarin5(); });
    for (int number = 1; number <= 25; ++number)
        plan(tesmarin6Column(number), [&clinic, number] { return clinic.IFAlterTesmarin6(number); });
    plan(QStringLiteral("UNDO1_KND_NAIYO2"), [&] { return clinic.IFAlterTesmarin7(1); });
    plan(QStringLiteral("UNDO1_TIME_NAIYO2"), [&] { return clinic.IFAlterTesmarin7(2); });
    plan(QStringLiteral("AGE"), [&] { return clinic.IFAlterTesmarin8(); });
    for (int number = 26; number <= 30; ++number)
        plan(tesmarin6Column(number), [&clinic, number] { return clinic.IFAlterTesmarin6(number); });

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
    if (clinic.IFGetTeikei2024Cnt() == 0) {
        TTeikei2024List phrases;
        master.IFMakeTKList2024(phrases);
        SqlConnection& connection = clinic.connection();
        bool copied = false;
        {
            const UnloggedFailures quiet(connection);
            copied = connection.inTransaction([&] {
                for (const TTeikei2024& phrase : phrases) {
                    if (!clinic.IFInsTeikei2024(phrase))
                        return false;
                }
                return true;
            });
        }
        if (copied) {
            report.phrasesCopied = static_cast<int>(phrases.size());
        } else if (clinic.IFGetTeikei2024Cnt() > 0) {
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
