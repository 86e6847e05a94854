/*
 * Builds a fixed example plan record for print-sample. Every field gets a constant value, and only
 * COUNT comes from the argument. Dates are YYYYMMDD strings and measurements are text, as the
 * record stores them.
 */
#include "print/SamplePlan.h"

#include "db/ClinicRecords.h"

namespace tesmarin {

StoredPlan samplePlan(int count) {
    StoredPlan p;
    p.PATIENT_NO = QStringLiteral("0000012345");
    p.KDATE = QStringLiteral("20240401");
    // PDATE, and RDATE further down, repeat KDATE, so every date on the sheet is the same day.
    p.PDATE = p.KDATE;
    p.CNT = 3;
    // count is not checked here; print-sample passes only values of 1 or more.
    p.COUNT = count;
    // Personal names use a full-width space between family and given name.
    p.PATIENT_NM = QStringLiteral("見本　花子");
    p.SEX = 2;
    p.BIRTHDAY = QStringLiteral("19580615");
    p.AGE = 0;
    p.SYUBYO1 = 1;
    p.SYUBYO2 = 1;
    p.SYUBYO3 = 1;

    // Measurements and goals.
    p.SINCHO = QStringLiteral("158.5");
    // The two weights, the two waist values and the two blood-pressure pairs each hold a current
    // value followed by a lower goal value.
    p.TAIJYU1 = QStringLiteral("64.2");
    p.TAIJYU2 = QStringLiteral("60.0");
    p.BMI = QStringLiteral("23.9");
    p.HUKUI1 = QStringLiteral("88.5");
    p.HUKUI2 = QStringLiteral("85.0");
    p.EIYO = 3;
    p.SYUSYUKU1 = QStringLiteral("142");
    p.KAKUCHO1 = QStringLiteral("88");
    p.SYUSYUKU2 = QStringLiteral("130");
    p.KAKUCHO2 = QStringLiteral("80");
    p.HBA1C2 = QStringLiteral("7.0");
    p.CB5 = 1;
    p.CB6 = 1;
    p.CB9 = 1;
    p.CB16 = 1;
    // The goal and action texts are long enough to take several lines of their boxes.
    p.TASSEI = QStringLiteral("半年で体重を４kg減らし、HbA1cを7.0%未満にする。家庭血圧を毎朝測り、"
                              "130/80mmHg未満を保つ。");
    // KODO holds three lines separated by "\n".
    p.KODO = QStringLiteral("夕食の主食を半分にし、間食は週２回までにする。\n"
                            "毎日30分歩き、エレベーターではなく階段を使う。\n"
                            "減塩調味料を使い、汁物は１日１杯にする。");
    p.JYOKYO = QStringLiteral("前回から体重が1.5kg減少。間食は守れているが、運動は雨の日に休みがち。");
    p.MONSIN1 = 1;
    p.MONSIN2 = 1;
    p.MONSIN3 = 1;
    p.MONSIN4 = 1;
    p.MONSIN5 = 1;
    p.DR_NM = QStringLiteral("山田　太郎");
    p.DR_NM2 = QStringLiteral("山田　太郎");

    // Diet.
    p.CB27 = 1;
    p.CB65 = 1;
    p.SHOKUJI1 = 1;
    p.SHOKUJI2 = 1;
    p.SHOKUJI3 = 1;
    p.SHOKUJI4 = 1;
    p.SHOKUJI4_KBN = 1;
    p.SHOKUJI4_KBN_3 = 1;
    // Each free-text field sits next to the flags and choice values of its own item.
    p.SHOKUJI4_KOMOKU = QStringLiteral("ビール350ml");
    p.SHOKUJI4_KIS = 2;
    p.SHOKUJI5 = 1;
    p.CB32 = 1;
    p.SHOKUJI5_KBN = 2;
    p.SHOKUJI5_KBN_3 = 1;
    p.SHOKUJI5_KOMOKU = QStringLiteral("和菓子１個");
    p.SHOKUJI5_KIS = 3;
    p.CB33 = 1;
    p.SHOKUJI6 = 1;
    p.SHOKUJI6_ETC = QStringLiteral("一口30回噛む");
    p.SHOKUJI7 = 1;
    p.SHOKUJI7_ASA = 1;
    p.SHOKUJI7_HIRU = 1;
    p.SHOKUJI7_YU = 1;
    p.SHOKUJI8 = 1;
    p.SHOKUJI9 = 1;
    p.CB36 = 1;
    p.SHOKUJI9_NAIYO = QStringLiteral("定食を選ぶ");
    p.SHOKUJI10 = 1;
    p.SHOKUJI10_ETC = QStringLiteral("夜食なし");
    p.TANTO_NM = QStringLiteral("佐藤　栄子");

    // Exercise.
    p.CB41 = 1;
    p.CB66 = 1;
    p.CB42 = 1;
    p.UNDO1_KND = 1;
    p.UNDO1_KND_NAIYO = QStringLiteral("水中歩行も可");
    p.UNDO1_TIME = 1;
    p.UNDO1_TIME_NAIYO = QStringLiteral("夕食後");
    p.UNDO1_HIND = 2;
    // UNDO1_HIND_NAIYO and UNDO1_KYOD_HAKU hold bare numbers as text, with no unit.
    p.UNDO1_HIND_NAIYO = QStringLiteral("5");
    p.UNDO1_KYOD = 2;
    p.UNDO1_KYOD_HAKU = QStringLiteral("110");
    p.UNDO1_KYOD_NAIYO = QStringLiteral("ややきつい程度");
    p.UNDO2_ZOKA = 1;
    p.CB43 = 1;
    p.UNDO2_ZOKA_NAIYO = QStringLiteral("買い物は徒歩");
    p.CB44 = 1;
    p.UNDO3_NAIYO = QStringLiteral("膝に痛みが出たら中止する");
    p.TANTO_NM2 = QStringLiteral("鈴木　健");

    // Smoking and other.
    p.CB45 = 1;
    p.TABAKO1 = 1;
    p.TABAKO2 = 1;
    p.TABAKO3 = 1;
    p.TANTO_NM3 = QStringLiteral("高橋　恵");
    p.CB49 = 1;
    p.SONOTA1 = 1;
    p.SONOTA2 = 1;
    p.SONOTA3 = 1;
    p.SONOTA3_KBN = 1;
    p.SONOTA3_KBN2 = 1;
    p.SONOTA4 = 1;
    p.KATEI = 1;
    p.SONOTA5_KBN = 1;
    p.SONOTA5_KBN2 = 1;
    p.SONOTA5_KBN3 = 1;
    p.SONOTA5_KBN4 = 1;
    p.CB61 = 1;
    p.SONOTA6_NAIYO = QStringLiteral("入浴は就寝の１時間前までに");
    p.TANTO_NM4 = QStringLiteral("伊藤　誠");
    p.HUKUYAKU = 1;
    p.HUKUYAKU2 = 1;
    p.TANTO_NM5 = QStringLiteral("渡辺　薫");
    p.MONDAITEN = QStringLiteral("仕事が不規則で夕食が遅くなりがち。");
    p.RIYOJYOKYO = QStringLiteral("近所のスポーツクラブを週１回利用。");
    p.TOKUTEI1 = 1;
    p.TOKUTEI2 = 1;
    p.DOUI = 1;

    // Tests.
    p.UNDOHUKA = 1;
    p.ETC = QStringLiteral("眼底検査");
    // KNS_ETC copies ETC, so both columns show the same test name.
    p.KNS_ETC = p.ETC;
    p.CB8 = 1;
    p.CB11 = 1;
    // The blood-sampling day is a week before KDATE, in the same YYYYMMDD form.
    p.SAIKETUDAY = QStringLiteral("20240325");
    p.CB12 = 1;
    p.KUHUKU = 1;
    p.ZUIJI = 1;
    p.SYOKUGO = 1;
    p.KTIME = QStringLiteral("2");
    p.KETTO = QStringLiteral("148");
    p.CB62 = 1;
    p.HBA1C1 = QStringLiteral("7.6");
    p.SOKORE_2 = 1;
    p.CHUSEI_2 = 1;
    p.HDL_2 = 1;
    p.LDL_2 = 1;
    p.ETC2_2 = 1;
    // The lipid values are stored as text, next to the _2 flags set just above.
    p.SOKORE = QStringLiteral("236");
    p.CHUSEI = QStringLiteral("182");
    p.HDL = QStringLiteral("48");
    p.LDL = QStringLiteral("152");
    p.ETC2 = QStringLiteral("尿酸 6.8 mg/dl、AST 28 U/L");
    p.CB70 = 1;
    p.RDATE = p.KDATE;
    // RTIME is a six-digit string stored next to RDATE.
    p.RTIME = QStringLiteral("101500");
    return p;
}

} // namespace tesmarin
