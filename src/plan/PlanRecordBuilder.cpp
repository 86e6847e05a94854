/*
 * Turns the values captured from a plan sheet into a TTESMARIN record and back-fills the helpers
 * the screen needs. Plan2_SaveData first clears the 2022 form's own columns and then writes the
 * diet, exercise, smoking, lifestyle and test-heading sections; SaveData writes the header,
 * measurements, goals, doctor and blood tests. The two fill separate groups of columns, so a full
 * record needs both. The free helpers choose the doctor name, build the birthday text, parse whole
 * numbers and hold a fixed list of field names.
 */
#include "plan/PlanRecordBuilder.h"

#include "core/DateHelpers.h"
#include "core/TextHelpers.h"

#include <limits>

namespace tesmarin {

namespace {

// The typed list text of the exercise kind and time: kept when it is not the
// list's own wording, so a typed "水泳" survives while a chosen
// "ウォーキング" is stored by its position alone.
QString typedListText(const PlanScreenValues& values, const char* combo, const QString& ownWording) {
    // The comparison is made on the trimmed text, so a list text with stray spaces around the
    // list's own wording is still dropped; an empty list text gives an empty result either way.
    const QString typed = values.trimmed(combo);
    return typed == ownWording ? QString() : typed;
}

} // namespace

// Only the columns listed here are reset; the header, measurement and blood-test columns are left
// untouched.
void Plan2_ClearData(TTESMARIN& r) {
    // Diet.
    r.SHOKUJI1 = r.SHOKUJI2 = r.SHOKUJI3 = r.SHOKUJI4 = r.SHOKUJI5 = 0;
    r.SHOKUJI6 = r.SHOKUJI7 = r.SHOKUJI8 = r.SHOKUJI9 = r.SHOKUJI10 = 0;
    r.SHOKUJI4_KBN = r.SHOKUJI4_KIS = r.SHOKUJI5_KBN = r.SHOKUJI5_KIS = 0;
    r.SHOKUJI4_KBN_3 = r.SHOKUJI5_KBN_3 = 0;
    r.SHOKUJI4_KOMOKU.clear();
    r.SHOKUJI5_KOMOKU.clear();
    r.SHOKUJI6_ETC.clear();
    r.SHOKUJI7_ASA = r.SHOKUJI7_HIRU = r.SHOKUJI7_YU = 0;
    r.SHOKUJI9_NAIYO.clear();
    r.SHOKUJI10_ETC.clear();
    // Exercise.
    r.UNDO1_KND = r.UNDO1_TIME = r.UNDO1_HIND = r.UNDO1_KYOD = r.UNDO2_ZOKA = 0;
    r.UNDO1_KND_NAIYO.clear();
    r.UNDO1_KND_NAIYO2.clear();
    r.UNDO1_TIME_NAIYO.clear();
    r.UNDO1_TIME_NAIYO2.clear();
    r.UNDO1_HIND_NAIYO.clear();
    r.UNDO1_KYOD_HAKU.clear();
    r.UNDO1_KYOD_NAIYO.clear();
    r.UNDO2_ZOKA_NAIYO.clear();
    r.UNDO3_NAIYO.clear();
    // Smoking and other lifestyle.
    r.TABAKO1 = r.TABAKO2 = r.TABAKO3 = 0;
    r.SONOTA1 = r.SONOTA2 = r.SONOTA3 = r.SONOTA3_KBN = r.SONOTA3_KBN2 = r.SONOTA4 = 0;
    r.SONOTA5_KBN = r.SONOTA5_KBN2 = r.SONOTA5_KBN3 = r.SONOTA5_KBN4 = 0;
    r.SONOTA6_NAIYO.clear();
    r.KATEI = 0;
    // Nutrition and the other test.
    r.EIYO = 0;
    r.UNDOHUKA = 0;
    // Section and heading boxes.
    r.CB8 = r.CB11 = r.CB12 = r.CB27 = r.CB32 = r.CB33 = r.CB36 = 0;
    r.CB41 = r.CB42 = r.CB43 = r.CB44 = r.CB45 = r.CB49 = r.CB61 = r.CB62 = 0;
    r.CB65 = r.CB66 = r.CB70 = 0;
    r.SOKORE_2 = r.CHUSEI_2 = r.HDL_2 = r.LDL_2 = r.ETC2_2 = 0;
    // The 2022 form's own sections.
    r.HUKUYAKU = r.HUKUYAKU2 = 0;
    r.TOKUTEI1 = r.TOKUTEI2 = r.DOUI = 0;
    r.MONDAITEN.clear();
    r.RIYOJYOKYO.clear();
    r.TANTO_NM.clear();
    r.TANTO_NM2.clear();
    r.TANTO_NM3.clear();
    r.TANTO_NM4.clear();
    r.TANTO_NM5.clear();
    r.DR_NM2.clear();
}

void Plan2_SaveData(const PlanScreenValues& v, TTESMARIN& r) {
    // Clearing first means any column this function does not write, such as HUKUYAKU, TOKUTEI1,
    // DOUI, SONOTA3 or MONDAITEN, ends up zero or empty and not left from an earlier record.
    Plan2_ClearData(r);

    // Diet.
    r.CB27 = v.flag("CheckBox27");
    r.CB65 = v.flag("CheckBox65");
    r.SHOKUJI1 = v.flag("CheckBox28");
    r.SHOKUJI2 = v.flag("CheckBox29");
    r.SHOKUJI3 = v.flag("CheckBox30");
    r.SHOKUJI4 = v.flag("CheckBox31");
    r.SHOKUJI4_KBN_3 = v.flag("CheckBox63");
    r.SHOKUJI4_KBN = v.stored("ComboBox5");
    r.SHOKUJI4_KOMOKU = v.trimmed("Edit31");
    // Text that does not parse as a whole number, or that is out of int range, is stored as 0.
    r.SHOKUJI4_KIS = wholeNumberOrZero(v.text("Edit32"));
    r.CB32 = v.flag("CheckBox32");
    r.SHOKUJI5_KBN_3 = v.flag("CheckBox64");
    r.SHOKUJI5_KBN = v.stored("ComboBox6");
    r.SHOKUJI5_KOMOKU = v.trimmed("Edit33");
    r.SHOKUJI5_KIS = wholeNumberOrZero(v.text("Edit34"));
    // SHOKUJI5 has no box of its own: it is 1 when a list entry is chosen or either edit is
    // filled. For example, nothing chosen, Edit33 empty and Edit34 "1200" gives 1.
    r.SHOKUJI5 = (v.choice("ComboBox6") >= 0 || v.filled("Edit33") || v.filled("Edit34")) ? 1 : 0;
    r.CB33 = v.flag("CheckBox33");
    r.SHOKUJI6 = v.stored("ComboBox7");
    r.SHOKUJI6_ETC = v.trimmed("Edit35");
    r.SHOKUJI7 = v.flag("CheckBox34");
    r.SHOKUJI7_ASA = v.flag("CheckBox38");
    r.SHOKUJI7_HIRU = v.flag("CheckBox39");
    r.SHOKUJI7_YU = v.flag("CheckBox40");
    r.SHOKUJI8 = v.flag("CheckBox35");
    r.CB36 = v.flag("CheckBox36");
    r.SHOKUJI9_NAIYO = v.trimmed("Edit36");
    r.SHOKUJI10 = v.flag("CheckBox37");
    r.SHOKUJI10_ETC = v.trimmed("Edit37");

    // Exercise.
    r.CB41 = v.flag("CheckBox41");
    r.CB66 = v.flag("CheckBox66");
    r.CB42 = v.flag("CheckBox42");
    // Both the list position and, through typedListText, any typed wording are kept, so a kind
    // that is not in the list can still be stored.
    r.UNDO1_KND = v.stored("ComboBox8");
    r.UNDO1_KND_NAIYO2 = typedListText(v, "ComboBox8", QStringLiteral("ウォーキング"));
    r.UNDO1_KND_NAIYO = v.trimmed("Edit39");
    r.UNDO1_TIME = v.stored("ComboBox9");
    r.UNDO1_TIME_NAIYO2 = typedListText(v, "ComboBox9", QStringLiteral("３０分以上"));
    r.UNDO1_TIME_NAIYO = v.trimmed("Edit40");
    r.UNDO1_HIND = v.stored("ComboBox11");
    r.UNDO1_HIND_NAIYO = v.trimmed("Edit41");
    r.UNDO1_KYOD = v.stored("ComboBox12");
    r.UNDO1_KYOD_HAKU = v.trimmed("Edit42");
    r.UNDO1_KYOD_NAIYO = v.trimmed("Edit43");
    r.CB43 = v.flag("CheckBox43");
    r.UNDO2_ZOKA_NAIYO = v.trimmed("Edit44");
    // The flag follows Edit44's text, so typing there is enough to mark the item.
    r.UNDO2_ZOKA = v.filled("Edit44") ? 1 : 0;
    r.CB44 = v.flag("CheckBox44");
    r.UNDO3_NAIYO = v.trimmed("Edit45");

    // Smoking.
    r.CB45 = v.flag("CheckBox45");
    r.TABAKO1 = v.flag("CheckBox46");
    r.TABAKO2 = v.flag("CheckBox47");
    r.TABAKO3 = v.flag("CheckBox48");

    // Other lifestyle. "睡眠の確保" (CheckBox52) has no column: it comes back
    // from its two parts.
    r.CB49 = v.flag("CheckBox49");
    r.SONOTA1 = v.flag("CheckBox50");
    r.SONOTA2 = v.flag("CheckBox51");
    r.SONOTA3_KBN = v.flag("CheckBox53");
    r.SONOTA3_KBN2 = v.flag("CheckBox54");
    r.SONOTA4 = v.flag("CheckBox55");
    r.KATEI = v.flag("CheckBox56");
    r.SONOTA5_KBN = v.flag("CheckBox57");
    r.SONOTA5_KBN2 = v.flag("CheckBox58");
    r.SONOTA5_KBN3 = v.flag("CheckBox59");
    r.SONOTA5_KBN4 = v.flag("CheckBox60");
    r.CB61 = v.flag("CheckBox61");
    r.SONOTA6_NAIYO = v.trimmed("Edit49");

    // Nutrition, the other test and the heading boxes of the test section.
    r.CB8 = v.flag("CheckBox8");
    r.EIYO = v.stored("ComboBox3");
    r.CB11 = v.flag("CheckBox11");
    r.CB12 = v.flag("CheckBox12");
    r.CB62 = v.flag("CheckBox62");
    r.SOKORE_2 = v.flag("CheckBox17");
    r.CHUSEI_2 = v.flag("CheckBox18");
    r.HDL_2 = v.flag("CheckBox19");
    r.LDL_2 = v.flag("CheckBox20");
    r.ETC2_2 = v.flag("CheckBox21");
    r.UNDOHUKA = v.flag("CheckBox10");
    r.CB70 = v.flag("CheckBox70");
}

// Plan2_ClearData is not called here; only the columns named below are written. Columns with no
// field on this screen, such as the kana name, address and phones, are emptied rather than kept.
void SaveData(const PlanScreenValues& v, TTESMARIN& r) {
    // Header.
    r.PATIENT_NO = v.trimmed("Edit50");
    r.KDATE = v.trimmed("Edit30");
    // Any text in Edit29 makes PDATE equal to KDATE; an empty Edit29 leaves PDATE empty.
    r.PDATE = v.filled("Edit29") ? r.KDATE : QString();
    r.PATIENT_NM = v.trimmed("Edit2");
    r.PATIENT_KN.clear();
    r.SEX = v.stored("ComboBox1");
    // The era list index and the three birth fields are joined by birthdayFromPanel.
    r.BIRTHDAY = birthdayFromPanel(v.choice("ComboBox2"), v.text("Edit3"), v.text("Edit4"), v.text("Edit5"));
    r.POST_CD.clear();
    r.ADDRESS.clear();
    r.TEL1.clear();
    r.TEL2.clear();
    // A blank or non-numeric age is stored as 0.
    r.AGE = wholeNumberOrZero(v.text("Edit51"));
    r.SYUBYO1 = v.flag("CheckBox1");
    r.SYUBYO2 = v.flag("CheckBox2");
    r.SYUBYO3 = v.flag("CheckBox3");

    // Current values and goals (numbers as typed: the columns are texts).
    r.SINCHO = v.trimmed("Edit6");
    r.TAIJYU1 = v.trimmed("Edit7");
    r.SYUSYUKU1 = v.trimmed("Edit12");
    r.KAKUCHO1 = v.trimmed("Edit13");
    r.CB5 = v.flag("CheckBox5");
    r.TAIJYU2 = v.trimmed("Edit8");
    r.CB6 = v.flag("CheckBox6");
    r.BMI = v.trimmed("Edit9");
    r.CB9 = v.flag("CheckBox9");
    r.SYUSYUKU2 = v.trimmed("Edit14");
    r.KAKUCHO2 = v.trimmed("Edit15");
    r.CB16 = v.flag("CheckBox16");
    r.HBA1C2 = v.trimmed("Edit22");
    r.HUKUI1 = v.trimmed("Edit10");
    r.HUKUI2 = v.trimmed("Edit11");

    // Goal texts, kept as written.
    r.TASSEI = v.text("Memo2");
    r.KODO = v.text("Memo3");
    r.JYOKYO = v.text("Memo1");
    r.MONSIN1 = v.flag("CheckBox22");
    r.MONSIN2 = v.flag("CheckBox23");
    r.MONSIN3 = v.flag("CheckBox24");
    r.MONSIN4 = v.flag("CheckBox25");
    r.MONSIN5 = v.flag("CheckBox26");

    // Doctor; this revision has no staff names and no second doctor.
    r.DR_NM = v.trimmed("Edit28");
    r.DR_NM2.clear();
    r.TANTO_NM.clear();
    r.TANTO_NM2.clear();
    r.TANTO_NM3.clear();
    r.TANTO_NM4.clear();
    r.TANTO_NM5.clear();

    // Blood tests.
    r.SAIKETUDAY = IFGetHzk21(v.text("Edit17"), v.text("Edit18"));
    r.KUHUKU = v.flag("CheckBox13");
    r.ZUIJI = v.flag("CheckBox14");
    r.SYOKUGO = v.flag("CheckBox15");
    r.KTIME = v.trimmed("Edit19");
    r.KETTO = v.trimmed("Edit20");
    r.HBA1C1 = v.trimmed("Edit21");
    r.SOKORE = v.trimmed("Edit23");
    r.CHUSEI = v.trimmed("Edit24");
    r.HDL = v.trimmed("Edit25");
    r.LDL = v.trimmed("Edit26");
    r.ETC2 = v.trimmed("Edit27");

    // Other tests: one text, printed from KNS_ETC and kept in ETC too.
    r.ETC = v.trimmed("Edit16");
    r.KNS_ETC = r.ETC;
}

// The text box wins whenever it holds anything after trimming. The list text is used only when the
// box is blank and the list has entries: a box of "  " with a list count of 0 returns an empty
// string and ignores the list.
QString resolveDoctorName(const QString& textBox, const QString& listText, int listCount) {
    const QString name = textBox.trimmed();
    if (!name.isEmpty() || listCount <= 0)
        return name;
    return listText.trimmed();
}

QString birthdayFromPanel(int eraIndex, const QString& year, const QString& month, const QString& day) {
    // The era code is the list index plus one, placed before the fields with no zero padding:
    // index 2 with "60", "03", "12" passes "3600312"; nothing chosen (index -1) gives the code
    // "0".
    return IFGetHzk5(QString::number(eraIndex + 1) + year.trimmed() + month.trimmed() + day.trimmed());
}

// 0 is both a parsed zero and the result for blank, non-numeric or out-of-range text, so callers
// cannot tell these apart.
int wholeNumberOrZero(const QString& text) {
    bool ok = false;
    const qint64 value = parseInteger(text.trimmed(), &ok);
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(value);
}

const QStringList& doSetClearedFields() {
    // Built once on first call; the returned reference stays valid for the rest of the program,
    // and the names keep this order.
    static const QStringList fields = {
        QStringLiteral("Edit7"),  QStringLiteral("Edit9"),  QStringLiteral("Edit12"),
        QStringLiteral("Edit13"), QStringLiteral("Edit10"), QStringLiteral("Edit20"),
        QStringLiteral("Edit21"), QStringLiteral("Edit23"), QStringLiteral("Edit24"),
        QStringLiteral("Edit25"), QStringLiteral("Edit26"), QStringLiteral("Edit27"),
    };
    return fields;
}

} // namespace tesmarin
