/*
 * The store side of saving a plan, plus the doctor-name registry and the doctor field layout.
 * Toroku stamps the record and hands it to saveNumberedPlan as one unit. Only after that commits
 * does it remember the PDF flag, through rememberSetting, which turns a settings-file failure into
 * a warning. SaveDctr adds doctor names the same way. replacesAnotherPlan and decideDoctorChoice
 * give the editors the answers they need without a window.
 */
#include "plan/shared/PlanSaver.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Messenger.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/NumberedRows.h"
#include "plan/shared/PlanRules.h"

namespace tesmarin {

Result PlanSaver::Toroku(StoredPlan& record, int count, int mainDisease, bool pdfTicked) {
    const QDateTime now = Clock::now();
    record.RDATE = stampDate(now);
    record.RTIME = stampTime(now);
    record.COUNT = count;

    // The serial (CNT) is taken inside the unit that stores the plan, so two
    // workstations saving plans of one patient at once number them apart.
    const QString workingCopy = record.KDATE != workingCopyDate() ? workingCopyDate() : QString();
    const BoundedWriteEnd saved = saveNumberedPlan(m_access, record, workingCopy, mainDisease);
    // A failed unit returns before any setting is written, so the PDF flag is not remembered for
    // an unsaved plan.
    if (!saved.committed())
        return Result::failure(numberedRowFailure(QStringLiteral("計画書登録 ") + record.PATIENT_NO, saved));

    Result result;
    rememberSetting(result, settings::param::pdfTicked, pdfTicked);
    return result;
}

namespace {
void warnUnwritten(Result& result, const FileError& error) {
    result.addWarning(QStringLiteral("登録しましたが、設定ファイルに書き込めません: ") + error.message());
}
} // namespace

void rememberSetting(Result& result, const settings::TextSetting& key, const QString& value) {
    try {
        settings::writeText(key, value);
    } catch (const FileError& error) {
        warnUnwritten(result, error);
    }
}

void rememberSetting(Result& result, const settings::FlagSetting& key, bool on) {
    try {
        settings::writeFlag(key, on);
    } catch (const FileError& error) {
        warnUnwritten(result, error);
    }
}

// All warnings are joined with newlines into one message box; a result with no warnings shows
// nothing.
void showWarnings(const Result& result, const QString& title) {
    if (!result.warnings().isEmpty())
        messenger().show(title, result.warnings().join(QLatin1Char('\n')), MessageIcon::Warning);
}

bool replacesAnotherPlan(ClinicStores& access, const QString& patientNo, const QString& kdate,
                         const QString& storedKDate) {
    // Saving under the date already shown overwrites that same row, so no question is asked.
    if (kdate == storedKDate)
        return false;
    StoredPlan other;
    other.PATIENT_NO = patientNo;
    other.KDATE = kdate;
    return access.plans.find(other);
}

QString replacePlanQuestion() {
    return QStringLiteral("同じ作成日の計画書があります。置き換えますか？");
}

Result PlanSaver::SaveDctr(const QString& name, int kind) {
    const QString trimmed = name.trimmed();
    // An empty name or one already in the table is a success that writes nothing.
    if (trimmed.isEmpty() || m_access.doctors.exists(trimmed))
        return {};
    const QDateTime now = Clock::now();
    DoctorRecord doctor;
    doctor.DR_NM = trimmed;
    doctor.KBN = kind;
    doctor.RDATE = stampDate(now);
    doctor.RTIME = stampTime(now);
    // Another workstation may add the same name at the same moment: the name
    // is looked for again inside the unit that adds it.
    const BoundedWriteEnd added = addNumberedDoctor(m_access, doctor, true);
    if (!added.committed())
        return Result::failure(QStringLiteral("医師名を登録できません: ") +
                               numberedRowFailure(QStringLiteral("医師登録 ") + trimmed, added));
    return {};
}

bool isOfferedDoctor(const DoctorRecord& row) {
    const QString name = row.DR_NM.trimmed();
    return row.KBN == 1 && !name.isEmpty() && !name.contains(QStringLiteral("脈拍"));
}

QStringList doctorChoiceNames(const DoctorRecords& rows) {
    QStringList names;
    for (const DoctorRecord& row : rows) {
        if (isOfferedDoctor(row))
            names.append(row.DR_NM.trimmed());
    }
    return names;
}

DoctorChoice decideDoctorChoice(const DoctorRecords& rows, const QString& textBox) {
    DoctorChoice choice;
    choice.names = doctorChoiceNames(rows);
    choice.listShown = !rows.isEmpty();
    choice.text = textBox;
    // A name already typed wins: the list's edit text mirrors it, and no entry is chosen.
    if (!textBox.trimmed().isEmpty()) {
        choice.listEditText = textBox;
    } else {
        if (!choice.names.isEmpty())
            choice.listIndex = 0;
        // With fewer than two offered names, the text box takes the only name (or stays empty) and
        // comes to the front.
        if (choice.names.size() < 2) {
            choice.text = choice.names.value(0);
            choice.textShown = true;
        }
    }
    // The text box and the list are never both shown. Example: no rows and an empty box leave only
    // an empty text box. Two offered names and an empty box show the list with entry 0 chosen.
    if (!choice.listShown && !choice.textShown)
        choice.textShown = true;
    if (choice.textShown)
        choice.listShown = false;
    return choice;
}

} // namespace tesmarin
