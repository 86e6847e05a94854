#include "plan/shared/PlanGuidanceColumns.h"

#include <vector>

namespace tesmarin {

namespace {

// A column of a guidance section and its control on each editor (nullptr
// where that editor has none).
struct GuidanceColumn {
    ControlColumn column; // the kind and field; the control is filled per editor
    const char* on2022;
    const char* on2024;
};

constexpr GuidanceColumn text(QString TTESMARIN::*field, const char* on2022, const char* on2024) {
    return {textColumn(nullptr, field), on2022, on2024};
}
constexpr GuidanceColumn check(int TTESMARIN::*field, const char* on2022, const char* on2024) {
    return {checkColumn(nullptr, field), on2022, on2024};
}
constexpr GuidanceColumn choice(int TTESMARIN::*field, const char* on2022, const char* on2024) {
    return {choiceColumn(nullptr, field), on2022, on2024};
}
constexpr GuidanceColumn number(int TTESMARIN::*field, const char* on2022, const char* on2024) {
    return {numberColumn(nullptr, field), on2022, on2024};
}

// clang-format off
// The rows:  column                                 2022 sheet     2024/2026 editor
constexpr GuidanceColumn kDiet[] = {
    check(&TTESMARIN::CB27,                         nullptr,       "CheckBox27"),
    check(&TTESMARIN::CB65,                         nullptr,       "CheckBox65"),
    check(&TTESMARIN::SHOKUJI1,                     "CheckBox5",   "CheckBox28"),
    check(&TTESMARIN::SHOKUJI2,                     "CheckBox6",   "CheckBox29"),
    check(&TTESMARIN::SHOKUJI3,                     "CheckBox7",   "CheckBox30"),
    check(&TTESMARIN::SHOKUJI4,                     "CheckBox8",   "CheckBox31"),
    check(&TTESMARIN::SHOKUJI4_KBN_3,               nullptr,       "CheckBox63"),
    choice(&TTESMARIN::SHOKUJI4_KBN,                "ComboBox3",   "ComboBox5"),
    text(&TTESMARIN::SHOKUJI4_KOMOKU,               "Edit6",       "Edit31"),
    number(&TTESMARIN::SHOKUJI4_KIS,                "Edit7",       "Edit32"),
    check(&TTESMARIN::CB32,                         nullptr,       "CheckBox32"),
    check(&TTESMARIN::SHOKUJI5_KBN_3,               nullptr,       "CheckBox64"),
    choice(&TTESMARIN::SHOKUJI5_KBN,                "ComboBox4",   "ComboBox6"),
    text(&TTESMARIN::SHOKUJI5_KOMOKU,               "Edit8",       "Edit33"),
    number(&TTESMARIN::SHOKUJI5_KIS,                "Edit9",       "Edit34"),
    check(&TTESMARIN::CB33,                         nullptr,       "CheckBox33"),
    choice(&TTESMARIN::SHOKUJI6,                    "ComboBox5",   "ComboBox7"),
    text(&TTESMARIN::SHOKUJI6_ETC,                  "Edit10",      "Edit35"),
    check(&TTESMARIN::SHOKUJI7,                     nullptr,       "CheckBox34"),
    check(&TTESMARIN::SHOKUJI7_ASA,                 "CheckBox15",  "CheckBox38"),
    check(&TTESMARIN::SHOKUJI7_HIRU,                "CheckBox16",  "CheckBox39"),
    check(&TTESMARIN::SHOKUJI7_YU,                  "CheckBox17",  "CheckBox40"),
    check(&TTESMARIN::SHOKUJI8,                     "CheckBox12",  "CheckBox35"),
    check(&TTESMARIN::CB36,                         nullptr,       "CheckBox36"),
    text(&TTESMARIN::SHOKUJI9_NAIYO,                "Edit11",      "Edit36"),
    check(&TTESMARIN::SHOKUJI10,                    "CheckBox14",  "CheckBox37"),
    text(&TTESMARIN::SHOKUJI10_ETC,                 "Edit12",      "Edit37"),
    text(&TTESMARIN::TANTO_NM,                      "Edit13",      nullptr),
};

// The typed wordings of the kind and time lists of the 2024/2026 editor
// (UNDO1_*_NAIYO2) are not here: its record builder writes them.
constexpr GuidanceColumn kExercise[] = {
    check(&TTESMARIN::CB41,                         nullptr,       "CheckBox41"),
    check(&TTESMARIN::CB66,                         nullptr,       "CheckBox66"),
    check(&TTESMARIN::CB42,                         nullptr,       "CheckBox42"),
    choice(&TTESMARIN::UNDO1_KND,                   "ComboBox6",   "ComboBox8"),
    text(&TTESMARIN::UNDO1_KND_NAIYO,               "Edit14",      "Edit39"),
    choice(&TTESMARIN::UNDO1_TIME,                  "ComboBox7",   "ComboBox9"),
    text(&TTESMARIN::UNDO1_TIME_NAIYO,              "Edit15",      "Edit40"),
    choice(&TTESMARIN::UNDO1_HIND,                  "ComboBox8",   "ComboBox11"),
    text(&TTESMARIN::UNDO1_HIND_NAIYO,              "Edit16",      "Edit41"),
    choice(&TTESMARIN::UNDO1_KYOD,                  "ComboBox9",   "ComboBox12"),
    text(&TTESMARIN::UNDO1_KYOD_HAKU,               "Edit17",      "Edit42"),
    text(&TTESMARIN::UNDO1_KYOD_NAIYO,              "Edit18",      "Edit43"),
    check(&TTESMARIN::CB43,                         nullptr,       "CheckBox43"),
    text(&TTESMARIN::UNDO2_ZOKA_NAIYO,              "Edit19",      "Edit44"),
    check(&TTESMARIN::CB44,                         nullptr,       "CheckBox44"),
    text(&TTESMARIN::UNDO3_NAIYO,                   "Edit20",      "Edit45"),
    text(&TTESMARIN::TANTO_NM2,                     "Edit21",      nullptr),
};

constexpr GuidanceColumn kSmoking[] = {
    check(&TTESMARIN::CB45,                         nullptr,       "CheckBox45"),
    check(&TTESMARIN::TABAKO1,                      "CheckBox23",  "CheckBox46"),
    check(&TTESMARIN::TABAKO2,                      "CheckBox24",  "CheckBox47"),
    check(&TTESMARIN::TABAKO3,                      "CheckBox25",  "CheckBox48"),
    text(&TTESMARIN::TANTO_NM3,                     "Edit22",      nullptr),
};

// "睡眠の確保" has no column: it comes back from its two parts.
constexpr GuidanceColumn kOtherLifestyle[] = {
    check(&TTESMARIN::CB49,                         nullptr,       "CheckBox49"),
    check(&TTESMARIN::SONOTA1,                      "CheckBox27",  "CheckBox50"),
    check(&TTESMARIN::SONOTA2,                      "CheckBox28",  "CheckBox51"),
    check(&TTESMARIN::SONOTA3_KBN,                  "CheckBox30",  "CheckBox53"),
    check(&TTESMARIN::SONOTA3_KBN2,                 "CheckBox31",  "CheckBox54"),
    check(&TTESMARIN::SONOTA4,                      "CheckBox32",  "CheckBox55"),
    check(&TTESMARIN::KATEI,                        nullptr,       "CheckBox56"),
    check(&TTESMARIN::SONOTA5_KBN,                  "CheckBox34",  "CheckBox57"),
    check(&TTESMARIN::SONOTA5_KBN2,                 "CheckBox35",  "CheckBox58"),
    check(&TTESMARIN::SONOTA5_KBN3,                 "CheckBox36",  "CheckBox59"),
    check(&TTESMARIN::SONOTA5_KBN4,                 "CheckBox37",  "CheckBox60"),
    check(&TTESMARIN::CB61,                         nullptr,       "CheckBox61"),
    text(&TTESMARIN::SONOTA6_NAIYO,                 "Edit23",      "Edit49"),
    text(&TTESMARIN::TANTO_NM4,                     "Edit24",      nullptr),
};
// clang-format on

// The rows of one editor, in table order.
std::vector<ControlColumn> controlsOf(std::span<const GuidanceColumn> rows, GuidanceForm form) {
    std::vector<ControlColumn> columns;
    for (const GuidanceColumn& row : rows) {
        const char* control = form == GuidanceForm::Form2022 ? row.on2022 : row.on2024;
        if (control == nullptr)
            continue;
        ControlColumn column = row.column;
        column.control = control;
        columns.push_back(column);
    }
    return columns;
}

// A section of both editors, built once.
struct GuidanceSection {
    explicit GuidanceSection(std::span<const GuidanceColumn> rows)
        : form2022(controlsOf(rows, GuidanceForm::Form2022)),
          form2024(controlsOf(rows, GuidanceForm::Form2024)) {}
    PlanSection of(GuidanceForm form) const { return form == GuidanceForm::Form2022 ? form2022 : form2024; }
    std::vector<ControlColumn> form2022;
    std::vector<ControlColumn> form2024;
};

} // namespace

PlanSection dietColumns(GuidanceForm form) {
    static const GuidanceSection section(kDiet);
    return section.of(form);
}

PlanSection exerciseColumns(GuidanceForm form) {
    static const GuidanceSection section(kExercise);
    return section.of(form);
}

PlanSection smokingColumns(GuidanceForm form) {
    static const GuidanceSection section(kSmoking);
    return section.of(form);
}

PlanSection otherLifestyleColumns(GuidanceForm form) {
    static const GuidanceSection section(kOtherLifestyle);
    return section.of(form);
}

std::array<PlanSection, 4> guidanceSections(GuidanceForm form) {
    return {dietColumns(form), exerciseColumns(form), smokingColumns(form), otherLifestyleColumns(form)};
}

} // namespace tesmarin
