#include "plan/form2022/Plan2022Record.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "db/FBDataAccess.h"

namespace tesmarin {

namespace {

constexpr ControlColumn kGoalTexts[] = {
    memoColumn("Memo1", &TTESMARIN::TASSEI),
    memoColumn("Memo2", &TTESMARIN::KODO),
};

constexpr ControlColumn kDiet[] = {
    checkColumn("CheckBox5", &TTESMARIN::SHOKUJI1),      checkColumn("CheckBox6", &TTESMARIN::SHOKUJI2),
    checkColumn("CheckBox7", &TTESMARIN::SHOKUJI3),      checkColumn("CheckBox8", &TTESMARIN::SHOKUJI4),
    choiceColumn("ComboBox3", &TTESMARIN::SHOKUJI4_KBN), textColumn("Edit6", &TTESMARIN::SHOKUJI4_KOMOKU),
    numberColumn("Edit7", &TTESMARIN::SHOKUJI4_KIS),     choiceColumn("ComboBox4", &TTESMARIN::SHOKUJI5_KBN),
    textColumn("Edit8", &TTESMARIN::SHOKUJI5_KOMOKU),    numberColumn("Edit9", &TTESMARIN::SHOKUJI5_KIS),
    choiceColumn("ComboBox5", &TTESMARIN::SHOKUJI6),     textColumn("Edit10", &TTESMARIN::SHOKUJI6_ETC),
    checkColumn("CheckBox15", &TTESMARIN::SHOKUJI7_ASA), checkColumn("CheckBox16", &TTESMARIN::SHOKUJI7_HIRU),
    checkColumn("CheckBox17", &TTESMARIN::SHOKUJI7_YU),  checkColumn("CheckBox12", &TTESMARIN::SHOKUJI8),
    textColumn("Edit11", &TTESMARIN::SHOKUJI9_NAIYO),    checkColumn("CheckBox14", &TTESMARIN::SHOKUJI10),
    textColumn("Edit12", &TTESMARIN::SHOKUJI10_ETC),     textColumn("Edit13", &TTESMARIN::TANTO_NM),
};

constexpr ControlColumn kExercise[] = {
    choiceColumn("ComboBox6", &TTESMARIN::UNDO1_KND),   textColumn("Edit14", &TTESMARIN::UNDO1_KND_NAIYO),
    choiceColumn("ComboBox7", &TTESMARIN::UNDO1_TIME),  textColumn("Edit15", &TTESMARIN::UNDO1_TIME_NAIYO),
    choiceColumn("ComboBox8", &TTESMARIN::UNDO1_HIND),  textColumn("Edit16", &TTESMARIN::UNDO1_HIND_NAIYO),
    choiceColumn("ComboBox9", &TTESMARIN::UNDO1_KYOD),  textColumn("Edit17", &TTESMARIN::UNDO1_KYOD_HAKU),
    textColumn("Edit18", &TTESMARIN::UNDO1_KYOD_NAIYO), textColumn("Edit19", &TTESMARIN::UNDO2_ZOKA_NAIYO),
    textColumn("Edit20", &TTESMARIN::UNDO3_NAIYO),      textColumn("Edit21", &TTESMARIN::TANTO_NM2),
};

constexpr ControlColumn kSmoking[] = {
    checkColumn("CheckBox23", &TTESMARIN::TABAKO1),
    checkColumn("CheckBox24", &TTESMARIN::TABAKO2),
    checkColumn("CheckBox25", &TTESMARIN::TABAKO3),
    textColumn("Edit22", &TTESMARIN::TANTO_NM3),
};

constexpr ControlColumn kOtherLifestyle[] = {
    checkColumn("CheckBox27", &TTESMARIN::SONOTA1),      checkColumn("CheckBox28", &TTESMARIN::SONOTA2),
    checkColumn("CheckBox30", &TTESMARIN::SONOTA3_KBN),  checkColumn("CheckBox31", &TTESMARIN::SONOTA3_KBN2),
    checkColumn("CheckBox32", &TTESMARIN::SONOTA4),      checkColumn("CheckBox34", &TTESMARIN::SONOTA5_KBN),
    checkColumn("CheckBox35", &TTESMARIN::SONOTA5_KBN2), checkColumn("CheckBox36", &TTESMARIN::SONOTA5_KBN3),
    checkColumn("CheckBox37", &TTESMARIN::SONOTA5_KBN4), textColumn("Edit23", &TTESMARIN::SONOTA6_NAIYO),
    textColumn("Edit24", &TTESMARIN::TANTO_NM4),
};

// Medication, problems, use of other facilities and the second doctor; the
// yes/no pairs of health checks and consent are stored by yesNoFlag.
constexpr ControlColumn kMedicationAndNotes[] = {
    checkColumn("CheckBox39", &TTESMARIN::HUKUYAKU), checkColumn("CheckBox40", &TTESMARIN::HUKUYAKU2),
    textColumn("Edit25", &TTESMARIN::TANTO_NM5),     textColumn("Edit26", &TTESMARIN::MONDAITEN),
    textColumn("Edit27", &TTESMARIN::RIYOJYOKYO),    textColumn("Edit28", &TTESMARIN::DR_NM2),
};

constexpr PlanSection kSecondSheet[] = {kDiet, kExercise, kSmoking, kOtherLifestyle, kMedicationAndNotes};

} // namespace

PlanSection goalTextColumns2022() {
    return kGoalTexts;
}

std::span<const PlanSection> secondSheetSections2022() {
    return kSecondSheet;
}

void Plan2022_SaveSheet1(const PlanScreenValues& v, const QString& patientNo, TTESMARIN& r) {
    writeCommonColumns(v, r);
    writeColumns(nutritionColumns(), v, r);
    writeColumns(kGoalTexts, v, r);
    r.PATIENT_NO = patientNo;
}

void Plan2022_ClearSheet2(TTESMARIN& r) {
    for (PlanSection section : kSecondSheet)
        clearColumns(section, r);
    // The columns the sheet derives from its boxes.
    r.SHOKUJI5 = r.SHOKUJI7 = r.UNDO2_ZOKA = 0;
    r.TOKUTEI1 = r.TOKUTEI2 = r.DOUI = 0;
}

void Plan2022_SaveSheet2(const PlanScreenValues& v, TTESMARIN& r) {
    Plan2022_ClearSheet2(r);
    for (PlanSection section : kSecondSheet)
        writeColumns(section, v, r);
    r.SHOKUJI5 = (v.choice("ComboBox4") >= 0 || v.filled("Edit8") || v.filled("Edit9")) ? 1 : 0;
    r.SHOKUJI7 = (r.SHOKUJI7_ASA == 1 || r.SHOKUJI7_HIRU == 1 || r.SHOKUJI7_YU == 1) ? 1 : 0;
    r.UNDO2_ZOKA = v.filled("Edit19") ? 1 : 0;
    r.TOKUTEI1 = yesNoFlag(v.checked("CheckBox41"), v.checked("CheckBox42"));
    r.TOKUTEI2 = yesNoFlag(v.checked("CheckBox43"), v.checked("CheckBox44"));
    r.DOUI = yesNoFlag(v.checked("CheckBox45"), v.checked("CheckBox46"));
}

int yesNoFlag(bool yes, bool no) {
    if (no)
        return 0;
    return yes ? 1 : 0;
}

bool plan2022IsEmpty(const PlanScreenValues& v) {
    for (const char* name : {"Edit12", "Edit13", "Edit14", "Edit15", "Edit21", "Edit22"}) {
        if (v.filled(name))
            return false;
    }
    return !v.filled("Memo1");
}

QStringList namesOfKind(const TDoctorList& rows, int kind) {
    QStringList names;
    for (const TDoctor& row : rows) {
        const QString name = row.DR_NM.trimmed();
        if (row.KBN == kind && !name.isEmpty())
            names.append(name);
    }
    return names;
}

QString nameFromFieldOrList(const QString& field, const QString& listText) {
    const QString name = field.trimmed();
    return name.isEmpty() ? listText.trimmed() : name;
}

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

const QList<settings::TextSetting>& staffNameKeys() {
    static const QList<settings::TextSetting> keys = {settings::param::TANTO_NM, settings::param::TANTO_NM2,
                                                      settings::param::TANTO_NM3, settings::param::TANTO_NM4,
                                                      settings::param::TANTO_NM5};
    return keys;
}

} // namespace tesmarin
