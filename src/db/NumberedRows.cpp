/*
 * Builds units of work that give a new clinic row the next free number and insert it, each run
 * through writeWithRetries on the clinic connection. Two helpers do the steps: nextNumber reads
 * the current maximum and adds one, and run executes one statement. On failure both put the
 * failing statement's outcome in the shared BoundedWriteEnd and return false, and the unit then
 * returns that end at once, so no later statement runs. Because the maximum is read inside the
 * same DirectTransaction as the insert, a retried unit reads it again. numberedRowFailure turns an
 * end into the user's message.
 */
#include "db/NumberedRows.h"

#include "db/ClinicStoreRows.h"
#include "db/ClinicStores.h"
#include "db/InputCheck.h"
#include "db/Phrase2024Rows.h"

namespace tesmarin {

namespace {

// The next number of a key inside the unit; false (with the statement's
// failure in `end`) when the select failed.
bool nextNumber(DirectTransaction& unit, const QString& sql, const SqlParams& params, qint64 base,
                qint64& number, BoundedWriteEnd& end) {
    // The caller's text continues after "select max(", so it must supply the column, the closing
    // parenthesis and the from clause. base goes to readInteger; the 2022 phrases pass 1000 so
    // that an empty category starts at 1001.
    DirectStatement next(unit, QStringLiteral("select max(") + sql, NullText::NullWhereAllowed);
    qint64 highest = 0;
    if (!readInteger(next, params, highest, base)) {
        end = BoundedWriteEnd::after(next);
        return false;
    }
    // For example, a highest CNT of 4 gives 5.
    number = highest + 1;
    return true;
}

// Runs one statement of a unit; false (with its failure in `end`) when it
// failed.
bool run(DirectTransaction& unit, const QString& sql, const SqlParams& params, BoundedWriteEnd& end) {
    DirectStatement statement(unit, sql, NullText::NullWhereAllowed);
    if (statement.tryExecute(params))
        return true;
    // after() keeps the statement's failure, so the unit's lambda can hand it back to
    // writeWithRetries unchanged.
    end = BoundedWriteEnd::after(statement);
    return false;
}

// Used twice by saveNumberedPlan: first for the new KDATE, so the insert replaces any row of that
// key, then for removedKDate.
const QString planKeyDelete =
    QStringLiteral("delete from \"TESMARIN\" where \"PATIENT_NO\"=:sData1 and \"KDATE\"=:sData2");

} // namespace

BoundedWriteEnd saveNumberedPlan(ClinicStores& clinic, StoredPlan& record, const QString& removedKDate,
                                 std::optional<int> mainDisease) {
    // Everything is captured by reference, and record.CNT is rewritten on each attempt. After a
    // retry it therefore holds the number of the last attempt run.
    return writeWithRetries(clinic.connection(), {}, [&](DirectTransaction& unit) {
        BoundedWriteEnd end;
        qint64 number = 0;
        // The PATIENT update comes first. It sets LKBN to 1 and restamps the row, so a second
        // workstation saving for the same patient waits on that row before it reads max(CNT).
        if (!run(unit,
                 QStringLiteral(
                     "update \"PATIENT\" set \"LKBN\"=:sData2, \"RDATE\"=:sData3, \"RTIME\"=:sData4 "
                     "where \"PATIENT_NO\"=:sData1"),
                 clinicrows::stampedUpdate(record.PATIENT_NO, 1), end) ||
            !nextNumber(unit, QStringLiteral("\"CNT\") from \"TESMARIN\" where \"PATIENT_NO\"=:sData1"),
                        {{QStringLiteral("sData1"), record.PATIENT_NO}}, 0, number, end))
            return end;
        record.CNT = int(number);
        // nonNullTexts turns a null chart number or date into empty text, so the delete's key
        // matches what the insert stores.
        const SqlParams key = clinicrows::nonNullTexts(
            {{QStringLiteral("sData1"), record.PATIENT_NO}, {QStringLiteral("sData2"), record.KDATE}});
        if (!run(unit, planKeyDelete, key, end) ||
            !run(unit, clinicrows::tesmarinInsertStatement(), clinicrows::tesmarinInsertParams(record), end))
            return end;
        // removedKDate is known not to be empty here, so it is bound without nonNullTexts.
        if (!removedKDate.isEmpty() &&
            !run(unit, planKeyDelete,
                 {{QStringLiteral("sData1"), record.PATIENT_NO}, {QStringLiteral("sData2"), removedKDate}},
                 end))
            return end;
        // SYUBYO is written only when a main disease is given, with a fresh RDATE/RTIME stamp of
        // its own.
        if (mainDisease.has_value() &&
            !run(unit,
                 QStringLiteral("update \"PATIENT\" set \"SYUBYO\"=:sData2, \"RDATE\"=:sData3, "
                                "\"RTIME\"=:sData4 where \"PATIENT_NO\"=:sData1"),
                 clinicrows::stampedUpdate(record.PATIENT_NO, *mainDisease), end))
            return end;
        return end;
    });
}

BoundedWriteEnd addNumberedDoctor(ClinicStores& clinic, DoctorRecord& doctor, bool onlyWhenNew, bool* added) {
    // added is cleared before the unit and again at the start of each attempt. A retry after a
    // rolled-back insert therefore reports false until its own insert succeeds.
    if (added != nullptr)
        *added = false;
    return writeWithRetries(clinic.connection(), {}, [&](DirectTransaction& unit) {
        BoundedWriteEnd end;
        if (added != nullptr)
            *added = false;
        if (onlyWhenNew) {
            // The count runs inside the unit, so a name another workstation committed a moment ago
            // is seen. A count above 0 returns an empty end with added false.
            DirectStatement stored(unit,
                                   QStringLiteral("select count(*) from \"DOCTOR\" where \"DR_NM\"=:sData1"),
                                   NullText::NullWhereAllowed);
            qint64 count = 0;
            if (!readInteger(stored, {{QStringLiteral("sData1"), doctor.DR_NM}}, count))
                return BoundedWriteEnd::after(stored);
            if (count > 0)
                return end;
        }
        qint64 number = 0;
        if (!nextNumber(unit, QStringLiteral("\"DR_CD\") from \"DOCTOR\""), {}, 0, number, end))
            return end;
        doctor.DR_CD = int(number);
        if (!run(
                unit,
                QStringLiteral("insert into \"DOCTOR\" (\"DR_CD\", \"DR_NM\", \"KBN\", \"RDATE\", \"RTIME\") "
                               "values (:Act1, :Act2, :Act3, :Act4, :Act5)"),
                clinicrows::nonNullTexts({
                    {QStringLiteral("Act1"), doctor.DR_CD},
                    {QStringLiteral("Act2"), doctor.DR_NM},
                    {QStringLiteral("Act3"), doctor.KBN},
                    {QStringLiteral("Act4"), doctor.RDATE},
                    {QStringLiteral("Act5"), doctor.RTIME},
                }),
                end))
            return end;
        if (added != nullptr)
            *added = true;
        return end;
    });
}

BoundedWriteEnd addNumberedPhrase2022(ClinicStores& clinic, Phrase2022Record& phrase) {
    return writeWithRetries(clinic.connection(), {}, [&](DirectTransaction& unit) {
        BoundedWriteEnd end;
        qint64 number = 0;
        // The user's phrases of a category are numbered from 1001 on.
        if (!nextNumber(unit, QStringLiteral("\"TK_CD\") from \"TEIKEI\" where \"TK_KBN\"=:sData1"),
                        {{QStringLiteral("sData1"), phrase.TK_KBN}}, 1000, number, end))
            return end;
        phrase.TK_CD = int(number);
        // run's result is not needed: on failure end already holds the failure, and the lambda
        // returns end either way.
        run(unit,
            QStringLiteral("insert into \"TEIKEI\" (\"TK_KBN\", \"TK_CD\", \"NAIYO\", \"RDATE\", \"RTIME\") "
                           "values (:Act1, :Act2, :Act3, :Act4, :Act5)"),
            clinicrows::nonNullTexts({
                {QStringLiteral("Act1"), phrase.TK_KBN},
                {QStringLiteral("Act2"), phrase.TK_CD},
                {QStringLiteral("Act3"), phrase.NAIYO},
                {QStringLiteral("Act4"), phrase.RDATE},
                {QStringLiteral("Act5"), phrase.RTIME},
            }),
            end);
        return end;
    });
}

BoundedWriteEnd addNumberedPhrase2024(ClinicStores& clinic, Phrase2024Record& phrase,
                                      const std::function<void(Phrase2024Record&)>& numbered) {
    return writeWithRetries(clinic.connection(), {}, [&](DirectTransaction& unit) {
        BoundedWriteEnd end;
        qint64 number = 0;
        if (!nextNumber(
                unit,
                QStringLiteral("\"TK_CD\") from \"TEIKEI2024\" where \"TK_KBN\"=:sData1 and "
                               "\"TK_KBN2\"=:sData2"),
                {{QStringLiteral("sData1"), phrase.TK_KBN}, {QStringLiteral("sData2"), phrase.TK_KBN2}}, 0,
                number, end))
            return end;
        phrase.TK_CD = int(number);
        // numbered runs after TK_CD is set and before the insert, so fields built from the number
        // go into the row. It runs again on every attempt.
        if (numbered)
            numbered(phrase);
        run(unit, phrase2024InsertStatement(), clinicrows::nonNullTexts(phrase2024InsertParams(phrase)), end);
        return end;
    });
}

// The engine's text is always logged under context. A Conflict gives the Japanese refusal message;
// any other kind returns the engine's text as it is.
QString numberedRowFailure(const QString& context, const BoundedWriteEnd& end) {
    logDatabaseRefusal(context, end.error);
    return end.kind == BoundedWriteEnd::Kind::Conflict ? databaseRefusalMessage(end.error) : end.error;
}

} // namespace tesmarin
