#include "plan/form2024/PlanRecordBuilder.h"

#include "plan/form2022/Plan2022Record.h"

namespace tesmarin {

namespace {

constexpr ControlColumn kGoals[] = {
    checkColumn("CheckBox5", &TTESMARIN::CB5), checkColumn("CheckBox6", &TTESMARIN::CB6),
    checkColumn("CheckBox9", &TTESMARIN::CB9), checkColumn("CheckBox16", &TTESMARIN::CB16),
    textColumn("Edit9", &TTESMARIN::BMI),      memoColumn("Memo1", &TTESMARIN::JYOKYO),
    memoColumn("Memo2", &TTESMARIN::TASSEI),   memoColumn("Memo3", &TTESMARIN::KODO),
};

constexpr ControlColumn kDiet[] = {
    checkColumn("CheckBox27", &TTESMARIN::CB27),
    checkColumn("CheckBox65", &TTESMARIN::CB65),
    checkColumn("CheckBox28", &TTESMARIN::SHOKUJI1),
    checkColumn("CheckBox29", &TTESMARIN::SHOKUJI2),
    checkColumn("CheckBox30", &TTESMARIN::SHOKUJI3),
    checkColumn("CheckBox31", &TTESMARIN::SHOKUJI4),
    checkColumn("CheckBox63", &TTESMARIN::SHOKUJI4_KBN_3),
    choiceColumn("ComboBox5", &TTESMARIN::SHOKUJI4_KBN),
    textColumn("Edit31", &TTESMARIN::SHOKUJI4_KOMOKU),
    numberColumn("Edit32", &TTESMARIN::SHOKUJI4_KIS),
    checkColumn("CheckBox32", &TTESMARIN::CB32),
    checkColumn("CheckBox64", &TTESMARIN::SHOKUJI5_KBN_3),
    choiceColumn("ComboBox6", &TTESMARIN::SHOKUJI5_KBN),
    textColumn("Edit33", &TTESMARIN::SHOKUJI5_KOMOKU),
    numberColumn("Edit34", &TTESMARIN::SHOKUJI5_KIS),
    checkColumn("CheckBox33", &TTESMARIN::CB33),
    choiceColumn("ComboBox7", &TTESMARIN::SHOKUJI6),
    textColumn("Edit35", &TTESMARIN::SHOKUJI6_ETC),
    checkColumn("CheckBox34", &TTESMARIN::SHOKUJI7),
    checkColumn("CheckBox38", &TTESMARIN::SHOKUJI7_ASA),
    checkColumn("CheckBox39", &TTESMARIN::SHOKUJI7_HIRU),
    checkColumn("CheckBox40", &TTESMARIN::SHOKUJI7_YU),
    checkColumn("CheckBox35", &TTESMARIN::SHOKUJI8),
    checkColumn("CheckBox36", &TTESMARIN::CB36),
    textColumn("Edit36", &TTESMARIN::SHOKUJI9_NAIYO),
    checkColumn("CheckBox37", &TTESMARIN::SHOKUJI10),
    textColumn("Edit37", &TTESMARIN::SHOKUJI10_ETC),
};

// The typed wordings of the kind and time lists (UNDO1_*_NAIYO2) are not
// here: see typedListText.
constexpr ControlColumn kExercise[] = {
    checkColumn("CheckBox41", &TTESMARIN::CB41),        checkColumn("CheckBox66", &TTESMARIN::CB66),
    checkColumn("CheckBox42", &TTESMARIN::CB42),        choiceColumn("ComboBox8", &TTESMARIN::UNDO1_KND),
    textColumn("Edit39", &TTESMARIN::UNDO1_KND_NAIYO),  choiceColumn("ComboBox9", &TTESMARIN::UNDO1_TIME),
    textColumn("Edit40", &TTESMARIN::UNDO1_TIME_NAIYO), choiceColumn("ComboBox11", &TTESMARIN::UNDO1_HIND),
    textColumn("Edit41", &TTESMARIN::UNDO1_HIND_NAIYO), choiceColumn("ComboBox12", &TTESMARIN::UNDO1_KYOD),
    textColumn("Edit42", &TTESMARIN::UNDO1_KYOD_HAKU),  textColumn("Edit43", &TTESMARIN::UNDO1_KYOD_NAIYO),
    checkColumn("CheckBox43", &TTESMARIN::CB43),        textColumn("Edit44", &TTESMARIN::UNDO2_ZOKA_NAIYO),
    checkColumn("CheckBox44", &TTESMARIN::CB44),        textColumn("Edit45", &TTESMARIN::UNDO3_NAIYO),
};

constexpr ControlColumn kSmoking[] = {
    checkColumn("CheckBox45", &TTESMARIN::CB45),
    checkColumn("CheckBox46", &TTESMARIN::TABAKO1),
    checkColumn("CheckBox47", &TTESMARIN::TABAKO2),
    checkColumn("CheckBox48", &TTESMARIN::TABAKO3),
};

// "睡眠の確保" (CheckBox52) has no column: it comes back from its two parts.
constexpr ControlColumn kOtherLifestyle[] = {
    checkColumn("CheckBox49", &TTESMARIN::CB49),         checkColumn("CheckBox50", &TTESMARIN::SONOTA1),
    checkColumn("CheckBox51", &TTESMARIN::SONOTA2),      checkColumn("CheckBox53", &TTESMARIN::SONOTA3_KBN),
    checkColumn("CheckBox54", &TTESMARIN::SONOTA3_KBN2), checkColumn("CheckBox55", &TTESMARIN::SONOTA4),
    checkColumn("CheckBox56", &TTESMARIN::KATEI),        checkColumn("CheckBox57", &TTESMARIN::SONOTA5_KBN),
    checkColumn("CheckBox58", &TTESMARIN::SONOTA5_KBN2), checkColumn("CheckBox59", &TTESMARIN::SONOTA5_KBN3),
    checkColumn("CheckBox60", &TTESMARIN::SONOTA5_KBN4), checkColumn("CheckBox61", &TTESMARIN::CB61),
    textColumn("Edit49", &TTESMARIN::SONOTA6_NAIYO),
};

constexpr ControlColumn kTestFlags[] = {
    checkColumn("CheckBox8", &TTESMARIN::CB8),       checkColumn("CheckBox11", &TTESMARIN::CB11),
    checkColumn("CheckBox12", &TTESMARIN::CB12),     checkColumn("CheckBox62", &TTESMARIN::CB62),
    checkColumn("CheckBox17", &TTESMARIN::SOKORE_2), checkColumn("CheckBox18", &TTESMARIN::CHUSEI_2),
    checkColumn("CheckBox19", &TTESMARIN::HDL_2),    checkColumn("CheckBox20", &TTESMARIN::LDL_2),
    checkColumn("CheckBox21", &TTESMARIN::ETC2_2),   checkColumn("CheckBox70", &TTESMARIN::CB70),
};

// The guidance sections this editor writes.
constexpr PlanSection kGuidance[] = {kDiet, kExercise, kSmoking, kOtherLifestyle, kTestFlags};

// The typed list text of the exercise kind and time: kept when it is not the
// list's own wording, so a typed "水泳" survives while a chosen
// "ウォーキング" is stored by its position alone.
QString typedListText(const PlanScreenValues& values, const char* combo, const QString& ownWording) {
    const QString typed = values.trimmed(combo);
    return typed == ownWording ? QString() : typed;
}

} // namespace

PlanSection goalColumns2024() {
    return kGoals;
}
PlanSection dietColumns2024() {
    return kDiet;
}
PlanSection exerciseColumns2024() {
    return kExercise;
}
PlanSection smokingColumns2024() {
    return kSmoking;
}
PlanSection otherLifestyleColumns2024() {
    return kOtherLifestyle;
}
PlanSection testFlagColumns2024() {
    return kTestFlags;
}

void Plan2_ClearData(TTESMARIN& r) {
    for (PlanSection section : kGuidance)
        clearColumns(section, r);
    clearColumns(nutritionColumns(), r);
    // Columns no control of this editor holds: derived on save, or kept
    // only by older revisions of the form.
    r.SHOKUJI5 = r.SHOKUJI9 = r.SONOTA3 = r.UNDO2_ZOKA = 0;
    r.UNDO1_KND_NAIYO2.clear();
    r.UNDO1_TIME_NAIYO2.clear();
    Plan2022_ClearSheet2(r);
}

void Plan2_SaveData(const PlanScreenValues& v, TTESMARIN& r) {
    Plan2_ClearData(r);
    for (PlanSection section : kGuidance)
        writeColumns(section, v, r);
    writeColumns(nutritionColumns(), v, r);
    r.SHOKUJI5 = (v.choice("ComboBox6") >= 0 || v.filled("Edit33") || v.filled("Edit34")) ? 1 : 0;
    r.UNDO1_KND_NAIYO2 = typedListText(v, "ComboBox8", QStringLiteral("ウォーキング"));
    r.UNDO1_TIME_NAIYO2 = typedListText(v, "ComboBox9", QStringLiteral("３０分以上"));
    r.UNDO2_ZOKA = v.filled("Edit44") ? 1 : 0;
}

void SaveData(const PlanScreenValues& v, TTESMARIN& r) {
    writeCommonColumns(v, r);
    writeColumns(kGoals, v, r);
    r.PATIENT_NO = v.trimmed("Edit50");
    r.PDATE = v.filled("Edit29") ? r.KDATE : QString();
    r.AGE = wholeNumberOrZero(v.text("Edit51"));
    // Particulars the panel does not show are not kept with the plan.
    r.PATIENT_KN.clear();
    r.POST_CD.clear();
    r.ADDRESS.clear();
    r.TEL1.clear();
    r.TEL2.clear();
    // This revision has no staff names and no second doctor.
    r.DR_NM2.clear();
    r.TANTO_NM.clear();
    r.TANTO_NM2.clear();
    r.TANTO_NM3.clear();
    r.TANTO_NM4.clear();
    r.TANTO_NM5.clear();
    // Other tests: one text, printed from KNS_ETC and kept in ETC too.
    r.KNS_ETC = r.ETC;
}

QString resolveDoctorName(const QString& textBox, const QString& listText, int listCount) {
    const QString name = textBox.trimmed();
    if (!name.isEmpty() || listCount <= 0)
        return name;
    return listText.trimmed();
}

} // namespace tesmarin
