/*
 * Moves the values of the two sheets of the 2022 plan screen into a TTESMARIN record and saves
 * that record as the patient's next plan. Sheet 1 fills the header, measurements, blood tests and
 * interview fields in place, while sheet 2 first clears all of its fields and then sets them. The
 * derived flags and the yes/no pairs are worked out here from the raw screen values. The helpers
 * decide whether a plan is empty, pick staff or doctor names, and list the settings keys of the
 * five staff names. Saving numbers the plan and stamps it, then writes it and updates the patient
 * in one transaction.
 */
#include "plan/Plan2022Record.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "db/FBDataAccess.h"
#include "plan/PlanRecordBuilder.h"

namespace tesmarin {

// Sets only the header and sheet 1 fields of r and leaves every other field as it was; the two
// memos are read with text rather than trimmed.
void Plan2022_SaveSheet1(const PlanScreenValues& v, const QString& patientNo, TTESMARIN& r) {
    // Header.
    r.PATIENT_NO = patientNo;
    r.KDATE = v.trimmed("Edit30");
    r.PATIENT_NM = v.trimmed("Edit2");
    r.SEX = v.stored("ComboBox1");
    r.BIRTHDAY = birthdayFromPanel(v.choice("ComboBox2"), v.text("Edit3"), v.text("Edit4"), v.text("Edit5"));
    r.SYUBYO1 = v.flag("CheckBox1");
    r.SYUBYO2 = v.flag("CheckBox2");
    r.SYUBYO3 = v.flag("CheckBox3");

    // Measured values and goals (texts as typed).
    r.SINCHO = v.trimmed("Edit6");
    r.TAIJYU1 = v.trimmed("Edit7");
    r.TAIJYU2 = v.trimmed("Edit8");
    r.HUKUI1 = v.trimmed("Edit10");
    r.HUKUI2 = v.trimmed("Edit11");
    r.EIYO = v.stored("ComboBox3");
    r.SYUSYUKU1 = v.trimmed("Edit12");
    r.KAKUCHO1 = v.trimmed("Edit13");
    r.SYUSYUKU2 = v.trimmed("Edit14");
    r.KAKUCHO2 = v.trimmed("Edit15");
    r.UNDOHUKA = v.flag("CheckBox10");
    r.ETC = v.trimmed("Edit16");

    // Blood tests.
    r.SAIKETUDAY = IFGetHzk21(v.text("Edit17"), v.text("Edit18"));
    r.KUHUKU = v.flag("CheckBox13");
    r.ZUIJI = v.flag("CheckBox14");
    r.SYOKUGO = v.flag("CheckBox15");
    r.KTIME = v.trimmed("Edit19");
    r.KETTO = v.trimmed("Edit20");
    r.HBA1C1 = v.trimmed("Edit21");
    r.HBA1C2 = v.trimmed("Edit22");
    r.SOKORE = v.trimmed("Edit23");
    r.CHUSEI = v.trimmed("Edit24");
    r.HDL = v.trimmed("Edit25");
    r.LDL = v.trimmed("Edit26");
    r.ETC2 = v.trimmed("Edit27");

    // Interview, goals, doctor.
    r.MONSIN1 = v.flag("CheckBox22");
    r.MONSIN2 = v.flag("CheckBox23");
    r.MONSIN3 = v.flag("CheckBox24");
    r.MONSIN4 = v.flag("CheckBox25");
    r.MONSIN5 = v.flag("CheckBox26");
    r.TASSEI = v.text("Memo1");
    r.KODO = v.text("Memo2");
    r.DR_NM = v.trimmed("Edit28");
}

// Zeroes every numeric sheet 2 field and empties every text one, so nothing from an earlier plan
// held in the same record survives into the new one.
void Plan2022_ClearSheet2(TTESMARIN& r) {
    r.SHOKUJI1 = r.SHOKUJI2 = r.SHOKUJI3 = r.SHOKUJI4 = r.SHOKUJI5 = 0;
    r.SHOKUJI6 = r.SHOKUJI7 = r.SHOKUJI8 = r.SHOKUJI10 = 0;
    r.SHOKUJI4_KBN = r.SHOKUJI4_KIS = r.SHOKUJI5_KBN = r.SHOKUJI5_KIS = 0;
    r.SHOKUJI4_KOMOKU.clear();
    r.SHOKUJI5_KOMOKU.clear();
    r.SHOKUJI6_ETC.clear();
    r.SHOKUJI7_ASA = r.SHOKUJI7_HIRU = r.SHOKUJI7_YU = 0;
    r.SHOKUJI9_NAIYO.clear();
    r.SHOKUJI10_ETC.clear();
    r.UNDO1_KND = r.UNDO1_TIME = r.UNDO1_HIND = r.UNDO1_KYOD = r.UNDO2_ZOKA = 0;
    r.UNDO1_KND_NAIYO.clear();
    r.UNDO1_TIME_NAIYO.clear();
    r.UNDO1_HIND_NAIYO.clear();
    r.UNDO1_KYOD_HAKU.clear();
    r.UNDO1_KYOD_NAIYO.clear();
    r.UNDO2_ZOKA_NAIYO.clear();
    r.UNDO3_NAIYO.clear();
    r.TABAKO1 = r.TABAKO2 = r.TABAKO3 = 0;
    r.SONOTA1 = r.SONOTA2 = r.SONOTA3_KBN = r.SONOTA3_KBN2 = r.SONOTA4 = 0;
    r.SONOTA5_KBN = r.SONOTA5_KBN2 = r.SONOTA5_KBN3 = r.SONOTA5_KBN4 = 0;
    r.SONOTA6_NAIYO.clear();
    r.HUKUYAKU = r.HUKUYAKU2 = 0;
    r.MONDAITEN.clear();
    r.RIYOJYOKYO.clear();
    r.TOKUTEI1 = r.TOKUTEI2 = r.DOUI = 0;
    r.TANTO_NM.clear();
    r.TANTO_NM2.clear();
    r.TANTO_NM3.clear();
    r.TANTO_NM4.clear();
    r.TANTO_NM5.clear();
    r.DR_NM2.clear();
}

void Plan2022_SaveSheet2(const PlanScreenValues& v, TTESMARIN& r) {
    // The clear comes first, so any sheet 2 field the assignments below leave out is stored as
    // zero or empty.
    Plan2022_ClearSheet2(r);

    // Diet.
    r.SHOKUJI1 = v.flag("CheckBox5");
    r.SHOKUJI2 = v.flag("CheckBox6");
    r.SHOKUJI3 = v.flag("CheckBox7");
    r.SHOKUJI4 = v.flag("CheckBox8");
    r.SHOKUJI4_KBN = v.stored("ComboBox3");
    r.SHOKUJI4_KOMOKU = v.trimmed("Edit6");
    r.SHOKUJI4_KIS = wholeNumberOrZero(v.text("Edit7"));
    r.SHOKUJI5_KBN = v.stored("ComboBox4");
    r.SHOKUJI5_KOMOKU = v.trimmed("Edit8");
    r.SHOKUJI5_KIS = wholeNumberOrZero(v.text("Edit9"));
    // The flag is derived rather than read from a box: it is set when ComboBox4 has a choice
    // (index 0 or more) or either entry holds text. For example, no choice but Edit9 holding "3"
    // gives 1.
    r.SHOKUJI5 = (v.choice("ComboBox4") >= 0 || v.filled("Edit8") || v.filled("Edit9")) ? 1 : 0;
    r.SHOKUJI6 = v.stored("ComboBox5");
    r.SHOKUJI6_ETC = v.trimmed("Edit10");
    r.SHOKUJI7_ASA = v.flag("CheckBox15");
    r.SHOKUJI7_HIRU = v.flag("CheckBox16");
    r.SHOKUJI7_YU = v.flag("CheckBox17");
    // Set when any of the three meal-time boxes is ticked.
    r.SHOKUJI7 = (r.SHOKUJI7_ASA == 1 || r.SHOKUJI7_HIRU == 1 || r.SHOKUJI7_YU == 1) ? 1 : 0;
    r.SHOKUJI8 = v.flag("CheckBox12");
    r.SHOKUJI9_NAIYO = v.trimmed("Edit11");
    r.SHOKUJI10 = v.flag("CheckBox14");
    r.SHOKUJI10_ETC = v.trimmed("Edit12");
    r.TANTO_NM = v.trimmed("Edit13");

    // Exercise.
    r.UNDO1_KND = v.stored("ComboBox6");
    r.UNDO1_KND_NAIYO = v.trimmed("Edit14");
    r.UNDO1_TIME = v.stored("ComboBox7");
    r.UNDO1_TIME_NAIYO = v.trimmed("Edit15");
    r.UNDO1_HIND = v.stored("ComboBox8");
    r.UNDO1_HIND_NAIYO = v.trimmed("Edit16");
    r.UNDO1_KYOD = v.stored("ComboBox9");
    r.UNDO1_KYOD_HAKU = v.trimmed("Edit17");
    r.UNDO1_KYOD_NAIYO = v.trimmed("Edit18");
    r.UNDO2_ZOKA_NAIYO = v.trimmed("Edit19");
    // The flag follows the text: text in Edit19 gives 1, an empty Edit19 gives 0.
    r.UNDO2_ZOKA = v.filled("Edit19") ? 1 : 0;
    r.UNDO3_NAIYO = v.trimmed("Edit20");
    r.TANTO_NM2 = v.trimmed("Edit21");

    // Smoking.
    r.TABAKO1 = v.flag("CheckBox23");
    r.TABAKO2 = v.flag("CheckBox24");
    r.TABAKO3 = v.flag("CheckBox25");
    r.TANTO_NM3 = v.trimmed("Edit22");

    // Other lifestyle.
    r.SONOTA1 = v.flag("CheckBox27");
    r.SONOTA2 = v.flag("CheckBox28");
    r.SONOTA3_KBN = v.flag("CheckBox30");
    r.SONOTA3_KBN2 = v.flag("CheckBox31");
    r.SONOTA4 = v.flag("CheckBox32");
    r.SONOTA5_KBN = v.flag("CheckBox34");
    r.SONOTA5_KBN2 = v.flag("CheckBox35");
    r.SONOTA5_KBN3 = v.flag("CheckBox36");
    r.SONOTA5_KBN4 = v.flag("CheckBox37");
    r.SONOTA6_NAIYO = v.trimmed("Edit23");
    r.TANTO_NM4 = v.trimmed("Edit24");

    // Medication, problems, facilities, health checks, consent.
    r.HUKUYAKU = v.flag("CheckBox39");
    r.HUKUYAKU2 = v.flag("CheckBox40");
    r.TANTO_NM5 = v.trimmed("Edit25");
    r.MONDAITEN = v.trimmed("Edit26");
    r.RIYOJYOKYO = v.trimmed("Edit27");
    // Each item has a yes box and a no box, and they are folded into one flag by yesNoFlag.
    r.TOKUTEI1 = yesNoFlag(v.checked("CheckBox41"), v.checked("CheckBox42"));
    r.TOKUTEI2 = yesNoFlag(v.checked("CheckBox43"), v.checked("CheckBox44"));
    r.DOUI = yesNoFlag(v.checked("CheckBox45"), v.checked("CheckBox46"));
    r.DR_NM2 = v.trimmed("Edit28");
}

// A ticked "no" wins. Both boxes ticked gives 0, only "yes" gives 1, and neither gives 0.
int yesNoFlag(bool yes, bool no) {
    if (no)
        return 0;
    return yes ? 1 : 0;
}

// True only when none of the six edits and Memo1 holds text. One value in Edit21, for example,
// makes the plan non-empty.
bool plan2022IsEmpty(const PlanScreenValues& v) {
    for (const char* name : {"Edit12", "Edit13", "Edit14", "Edit15", "Edit21", "Edit22"}) {
        if (v.filled(name))
            return false;
    }
    return !v.filled("Memo1");
}

// Keeps the rows' order, trims each name and skips rows of another KBN or with a blank name.
QStringList namesOfKind(const TDoctorList& rows, int kind) {
    QStringList names;
    for (const TDoctor& row : rows) {
        const QString name = row.DR_NM.trimmed();
        if (row.KBN == kind && !name.isEmpty())
            names.append(name);
    }
    return names;
}

// The typed field wins. The list's text is used only when the field is blank after trimming.
QString nameFromFieldOrList(const QString& field, const QString& listText) {
    const QString name = field.trimmed();
    return name.isEmpty() ? listText.trimmed() : name;
}

// Mutates record before writing it. CNT becomes one past the patient's highest stored count (3
// gives 4), and RDATE and RTIME come from the same Clock reading. The plan write and the patient
// update run in one transaction, and a failure of either returns the connection's last error;
// record keeps the new CNT and stamps even then.
Result savePlan2022(TFBDataAccess& access, TTESMARIN& record) {
    const QDateTime now = Clock::now();
    record.CNT = access.IFGetMaxTesmarin(record.PATIENT_NO) + 1;
    record.RDATE = now.toString(QStringLiteral("yyyyMMdd"));
    record.RTIME = now.toString(QStringLiteral("HHmmss"));
    SqlConnection& connection = access.connection();
    if (!connection.inTransaction(
            [&] { return access.IFSaveTesmarin(record) && access.IFUpdPatient(record.PATIENT_NO); }))
        return Result::failure(connection.lastError());
    return {};
}

// Built once on first call. The order matches TANTO_NM through TANTO_NM5 of the record, so index i
// is the key of staff name i+1.
const QList<settings::TextSetting>& staffNameKeys() {
    static const QList<settings::TextSetting> keys = {settings::param::TANTO_NM, settings::param::TANTO_NM2,
                                                      settings::param::TANTO_NM3, settings::param::TANTO_NM4,
                                                      settings::param::TANTO_NM5};
    return keys;
}

} // namespace tesmarin
