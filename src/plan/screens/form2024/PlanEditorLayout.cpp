// The controls of the plan editor and their places. Controls are created in
// reading order (left to right, top to bottom), which is also the order the
// Tab key follows.

#include "db/TableDefinitions.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/screens/form2024/PlanEditor.h"
#include "plan/screens/shared/PlanLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tesmarin {

namespace {

// Every box that holds a measured value uses this as its second makeEdit argument: height, weight,
// pressures, goal values, glucose, HbA1c and the four lipids. Changing it changes all of them
// together.
constexpr int kNumberWidth = 44;
// Row spacing for every section. The lipid grid in buildBloodTests uses it as its vertical
// spacing, so the grid's rows keep the same distance as the planRow rows around them.
constexpr int kRowSpacing = 1;

// Each section frame gets its column of rows through sectionRows with the same two arguments, so
// all sections stack their rows alike.
QVBoxLayout* sectionLayout(QFrame* frame) {
    return sectionRows(frame, 2, kRowSpacing);
}

} // namespace

// The panels are built top to bottom, each builder creating its controls in reading order. m_form
// must already be set, because buildGoalTexts, buildDiet, buildExercise and buildDoctor branch on
// it. buildPage1 must run before buildGoalTexts needs GoalHbA1c, and it does, since it calls
// buildGoalTexts itself after creating that box.
void PlanEditor::buildScreen() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(buildTopBar());
    layout->addWidget(buildPatientPanel());
    layout->addWidget(buildDatePanel());

    // The two pages share one place. Page 1 is added first and so has index 0; page 2 has index 1.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_pages->addWidget(buildPage1());
    m_pages->addWidget(buildPage2());
    // Stretch 1 gives all spare height to the pages. The top bar, patient panel and date panel
    // above keep their natural height.
    layout->addWidget(m_pages, 1);
}

// The command row: copy-previous, the plan state, the count change, then, pushed to the right by
// the stretch, print with its two options and close.
QWidget* PlanEditor::buildTopBar() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlCommands"));
    QPushButton* previous = makeButton("btnCopyPrevious", QStringLiteral("前回DO"));
    // m_planStateLabel is not declared in PlanEditor; its instance is created here. It starts with
    // the caption for a new plan, in bold red.
    m_planStateLabel = makeLabel("lblPlanState", QStringLiteral("新規"));
    m_planStateLabel->setStyleSheet(QStringLiteral("color: red;"));
    makeBold(m_planStateLabel);
    // The minimum width keeps room for the state text, so the count button after it does not sit
    // right against a short caption.
    m_planStateLabel->setMinimumWidth(90);
    QPushButton* countButton = makeButton("btnContinuationCount", QStringLiteral("継続回数変更"));
    QPushButton* printButton = makeButton("btnPrint", QStringLiteral("印刷"));
    // The two print options have no handler here. They are named by PlanField like the data
    // controls, unlike the buttons, which get plain object names.
    QCheckBox* pdf = makeCheck(PlanField::PdfOutput, QStringLiteral("PDF出力"));
    QCheckBox* choosePrinter = makeCheck(PlanField::ChoosePrinter, QStringLiteral("プリンタ選択"));
    QPushButton* closeButton = makeButton("btnClose", QStringLiteral("閉じる(&C)"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(previous);
    layout->addWidget(m_planStateLabel);
    layout->addWidget(countButton);
    layout->addStretch(1);
    layout->addWidget(printButton);
    layout->addWidget(pdf);
    layout->addWidget(choosePrinter);
    layout->addSpacing(12);
    layout->addWidget(closeButton);

    // Only the four buttons are wired here. The page and phrase buttons are wired where they are
    // built.
    connect(previous, &QPushButton::clicked, this, &PlanEditor::onCopyPreviousClicked);
    connect(countButton, &QPushButton::clicked, this, &PlanEditor::onCountClicked);
    connect(printButton, &QPushButton::clicked, this, &PlanEditor::onPrintClicked);
    connect(closeButton, &QPushButton::clicked, this, &PlanEditor::onCloseClicked);
    return bar;
}

// The patient line: chart number, name, sex, birthday and age, built by makePatientControls and
// laid out left to right.
QWidget* PlanEditor::buildPatientPanel() {
    auto* panel = sectionFrame(this, QStringLiteral("pnlPatient"));
    const PatientControls patient = makePatientControls(90, true);
    // The age label is kept as a member, so eventFilter can recognise it and
    // fillPatientPanel-style code can reach it.
    m_ageLabel = patient.age;
    m_ageLabel->setToolTip(QStringLiteral("年齢をダブルクリックすると変更できます"));
    // Events of the age label pass through this object's eventFilter override first. That is the
    // route by which a double click, as the tooltip promises, can reach the screen.
    m_ageLabel->installEventFilter(this);
    // The chart number as stored and the age typed by hand have no control:
    // the screen carries them (carryText).

    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(QStringLiteral("カルテ番号："), this));
    layout->addWidget(patient.chartNumber);
    layout->addSpacing(2);
    layout->addWidget(new QLabel(QStringLiteral("患者氏名："), this));
    layout->addWidget(patient.name);
    layout->addWidget(patient.sex);
    layout->addSpacing(2);
    layout->addWidget(new QLabel(QStringLiteral("生年月日："), this));
    // addBirthday puts its own controls between the birthday caption and the age label. It
    // receives the layout, so they land in this row.
    addBirthday(layout, patient, this);
    layout->addWidget(m_ageLabel);
    layout->addStretch(1);
    return panel;
}

// The date line: the creation-date button and box, the page-turn button, and, at the right, the
// three main-disease boxes.
QWidget* PlanEditor::buildDatePanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlDate"));
    QPushButton* dateButton = makeButton("btnCreationDate", QStringLiteral("記入日"));
    // The creation date is a PlanField control like the others, so the save and fill tables can
    // reach it by its object name.
    QLineEdit* date = makeEdit(PlanField::CreationDate, 150, false, 20);
    QPushButton* next = makeButton("btnNextPage", QStringLiteral("→次へ"));
    auto* diabetes = makeCheck(PlanField::Diabetes, QStringLiteral("糖尿病"));
    auto* hypertension = makeCheck(PlanField::Hypertension, QStringLiteral("高血圧症"));
    auto* dyslipidaemia = makeCheck(PlanField::Dyslipidaemia, QStringLiteral("脂質異常症"));
    auto* disease = new QLabel(QStringLiteral("主病："), this);
    makeBold(disease);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(dateButton);
    layout->addWidget(date);
    layout->addSpacing(8);
    layout->addWidget(next);
    layout->addStretch(1);
    layout->addWidget(disease);
    layout->addWidget(diabetes);
    layout->addWidget(hypertension);
    layout->addWidget(dyslipidaemia);
    connect(dateButton, &QPushButton::clicked, this, &PlanEditor::onCreationDateClicked);
    // A single button turns the page. onTurnPageClicked decides the direction from the page shown.
    connect(next, &QPushButton::clicked, this, &PlanEditor::onTurnPageClicked);
    return panel;
}

// Page 1 holds the current values, the goal values with the three goal texts, and the diet
// section. Only the goal frame stretches.
QWidget* PlanEditor::buildPage1() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page1"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Current values.
    auto* current = sectionFrame(page, QStringLiteral("pnlCurrentValues"));
    auto* currentLayout = sectionLayout(current);
    auto* currentHeading = new QLabel(QStringLiteral("【現在 】"), this);
    makeBold(currentHeading);
    QLineEdit* height = makeEdit(PlanField::Height, kNumberWidth, true, 6);
    QLineEdit* weight = makeEdit(PlanField::Weight, kNumberWidth, true, 6);
    // BMI is a label, not an edit box: it is shown from height and weight, not typed. It keeps the
    // caption alone until a value is shown.
    m_bmiLabel = makeLabel("lblBmi", QStringLiteral("BMI："));
    m_bmiLabel->setMinimumWidth(70);
    QLineEdit* systolic = makeEdit(PlanField::Systolic, kNumberWidth, true, 5);
    QLineEdit* diastolic = makeEdit(PlanField::Diastolic, kNumberWidth, true, 5);
    // The waist of the older forms has no control: a stored plan keeps it.
    auto* optional = new QLabel(QStringLiteral("入力は任意です"), this);
    optional->setStyleSheet(QStringLiteral("color: #505050;"));
    // One row carries the heading, the note, height, weight, BMI and blood pressure, each value
    // framed by its caption and unit label.
    currentLayout->addLayout(
        planRow({currentHeading, optional, new QLabel(QStringLiteral("身長："), this), height,
                 new QLabel(QStringLiteral("cm"), this), new QLabel(QStringLiteral("体重："), this), weight,
                 new QLabel(QStringLiteral("kg"), this), m_bmiLabel,
                 new QLabel(QStringLiteral("血圧："), this), systolic, new QLabel(QStringLiteral("/"), this),
                 diastolic, new QLabel(QStringLiteral("mmHg"), this), nullptr}));
    layout->addWidget(current);

    // Goal values.
    auto* goals = sectionFrame(page, QStringLiteral("pnlGoalValues"));
    auto* goalsLayout = sectionLayout(goals);
    auto* goalHeading = new QLabel(QStringLiteral("【目標 】"), this);
    makeBold(goalHeading);
    // Each goal value has a tick box in front of it. The box and the value are separate PlanField
    // controls with separate columns.
    QCheckBox* weightBox = makeCheck(PlanField::WeightBox, QStringLiteral("体重:"));
    QLineEdit* goalWeight = makeEdit(PlanField::GoalWeight, kNumberWidth, true, 6);
    QCheckBox* bmiBox = makeCheck(PlanField::BmiBox, QStringLiteral("BMI:"));
    QLineEdit* goalBmi = makeEdit(PlanField::GoalBmi, kNumberWidth, true, 6);
    // Computes a goal weight from the goal BMI; the work is done in onWeightFromBmiClicked.
    QPushButton* weightFromBmiButton = makeButton("btnWeightFromBmi", QStringLiteral("BMから体重算出"));
    QCheckBox* pressureBox = makeCheck(PlanField::BloodPressureBox, QStringLiteral("収縮期／拡張期血圧:"));
    QLineEdit* goalSystolic = makeEdit(PlanField::GoalSystolic, kNumberWidth, true, 5);
    QLineEdit* goalDiastolic = makeEdit(PlanField::GoalDiastolic, kNumberWidth, true, 5);
    QCheckBox* hba1cBox = makeCheck(PlanField::GoalHbA1cBox, QStringLiteral("HbA1ｃ:"));
    QLineEdit* goalHbA1c = makeEdit(PlanField::GoalHbA1c, kNumberWidth, true, 5);
    goalsLayout->addLayout(
        planRow({goalHeading, weightBox, goalWeight, new QLabel(QStringLiteral("kg"), this), bmiBox, goalBmi,
                 weightFromBmiButton, nullptr}));
    // An empty widget as wide as the 【目標 】 heading, so the second goal row starts under the first
    // row's weight box rather than under the heading.
    auto* goalIndent = new QWidget(this);
    goalIndent->setFixedWidth(goalHeading->sizeHint().width());
    goalsLayout->addLayout(
        planRow({goalIndent, pressureBox, goalSystolic, new QLabel(QStringLiteral("/"), this), goalDiastolic,
                 new QLabel(QStringLiteral("mmHg"), this), hba1cBox, goalHbA1c,
                 new QLabel(QStringLiteral("%"), this), nullptr}));
    connect(weightFromBmiButton, &QPushButton::clicked, this, &PlanEditor::onWeightFromBmiClicked);
    // The goal texts take stretch 1 inside the goal frame, and the goal frame takes stretch 1 on
    // the page. Spare height on page 1 therefore goes to the three memo boxes.
    goalsLayout->addWidget(buildGoalTexts(), 1);
    layout->addWidget(goals, 1);

    layout->addWidget(buildDiet());
    return page;
}

// Builds the three goal texts: achievement, action and status. Each has a caption, phrase buttons,
// a room label and a memo. The form decides their order and numbering and which header row carries
// the print-size list.
QWidget* PlanEditor::buildGoalTexts() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    const bool form2024 = m_form == PlanForm::Form2024;
    // Created before the captions, but placed on whichever header row comes first. That is the
    // status row on the 2024 form and the achievement row on the 2026 form.
    QComboBox* printSize = makeCombo(PlanField::PrintTextSize,
                                     {QStringLiteral("通常文字印刷"), QStringLiteral("少し小さく印刷"),
                                      QStringLiteral("もう少し小さく印刷")},
                                     false, 140);
    // A new screen starts on the first entry, normal-size printing.
    printSize->setCurrentIndex(0);

    // On the 2024 form the status text is ① and comes first, with achievement ② and action ③. On
    // the 2026 form achievement is ① and action ②, and status moves to ③, marked as only for
    // continued plans.
    auto* achievementCaption = new QLabel(form2024 ? QStringLiteral("【②達成目標】：患者と相談した目標")
                                                   : QStringLiteral("【①達成目標】：患者と相談した目標"),
                                          this);
    auto* actionCaption = new QLabel(form2024 ? QStringLiteral("【③行動目標】：患者と相談した目標")
                                              : QStringLiteral("【②行動目標】：患者と相談した目標"),
                                     this);
    auto* statusCaption = new QLabel(form2024 ? QStringLiteral("【①目標の達成状況】")
                                              : QStringLiteral("【③目標の達成状況】（継続場合のみ）"),
                                     this);
    for (QLabel* caption : {achievementCaption, actionCaption, statusCaption})
        makeBold(caption);
    QPushButton* goalButton = makeButton("btnGoalPhrases", QStringLiteral("目標"));
    QPushButton* planButton = makeButton("btnPlanPhrases", QStringLiteral("計画"));
    QPushButton* actionButton = makeButton("btnActionPhrases", QStringLiteral("行動"));
    QPushButton* statusButton = makeButton("btnStatusPhrases", QStringLiteral("状況"));
    connect(goalButton, &QPushButton::clicked, this, &PlanEditor::onGoalPhrasesClicked);
    connect(planButton, &QPushButton::clicked, this, &PlanEditor::onPlanPhrasesClicked);
    connect(actionButton, &QPushButton::clicked, this, &PlanEditor::onActionPhrasesClicked);
    connect(statusButton, &QPushButton::clicked, this, &PlanEditor::onStatusPhrasesClicked);
    QPlainTextEdit* achievement = makeMemo(PlanField::AchievementGoal);
    QPlainTextEdit* action = makeMemo(PlanField::ActionGoal);
    QPlainTextEdit* status = makeMemo(PlanField::GoalStatus);
    // Each text shows how much room its column has left; a save names the
    // text that is too long.
    auto room = [this](QPlainTextEdit* memo, const QLabel* caption, const char* column) {
        return limitToPlanColumn(m_limitedTexts, memo, caption->text(), column, this);
    };
    QLabel* achievementRoom = room(achievement, achievementCaption, "TASSEI");
    QLabel* actionRoom = room(action, actionCaption, "KODO");
    QLabel* statusRoom = room(status, statusCaption, "JYOKYO");

    // Every text adds its header row, then its memo with stretch 1. The three memos therefore
    // share the spare height of the goal frame equally.
    auto addText = [&](QHBoxLayout* head, QPlainTextEdit* text) {
        layout->addLayout(head);
        layout->addWidget(text, 1);
    };
    // Same controls, different order: the 2024 branch puts status first and gives its row the
    // print-size list.
    if (form2024) {
        addText(planRow({statusCaption, statusButton, nullptr, statusRoom, printSize}), status);
        addText(planRow({achievementCaption, goalButton, nullptr, achievementRoom}), achievement);
        addText(planRow({actionCaption, planButton, actionButton, nullptr, actionRoom}), action);
    } else {
        addText(planRow({achievementCaption, goalButton, nullptr, achievementRoom, printSize}), achievement);
        addText(planRow({actionCaption, planButton, actionButton, nullptr, actionRoom}), action);
        addText(planRow({statusCaption, statusButton, nullptr, statusRoom}), status);
    }
    // Tab goes through the three texts in the order they stand.
    const QList<QWidget*> order = form2024 ? QList<QWidget*>{field(PlanField::GoalHbA1c),
                                                             statusButton,
                                                             printSize,
                                                             status,
                                                             goalButton,
                                                             achievement,
                                                             planButton,
                                                             actionButton,
                                                             action}
                                           : QList<QWidget*>{field(PlanField::GoalHbA1c),
                                                             goalButton,
                                                             printSize,
                                                             achievement,
                                                             planButton,
                                                             actionButton,
                                                             action,
                                                             statusButton,
                                                             status};
    // Chains neighbours pairwise from index 1. Each list has 9 entries, so there are 8 calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // The interview boxes of the older forms have no control: a stored plan
    // keeps them.
    return box;
}

// The diet section: a heading box, a no-guidance box, then one row per piece of advice. Alcohol
// and snack rows each have their own kind-or-amount list, item text and times per week.
QWidget* PlanEditor::buildDiet() {
    auto* frame = sectionFrame(this, QStringLiteral("pnlDiet"));
    auto* layout = sectionLayout(frame);
    QCheckBox* diet = makeCheck(PlanField::DietBox, QStringLiteral("食事"));
    makeBold(diet);
    QCheckBox* noGuidance = makeCheck(PlanField::DietNoGuidance, QStringLiteral("今回は指導の必要なし"));
    // The no-guidance box is created on both forms but shown only on the 2024 form, so the 2026
    // form still has the control for its column.
    noGuidance->setVisible(m_form == PlanForm::Form2024);
    layout->addLayout(planRow({diet, noGuidance, nullptr}));

    QCheckBox* amount = makeCheck(PlanField::DietAmount, QStringLiteral("食事摂取量を適正にする"));
    QCheckBox* fibre =
        makeCheck(PlanField::DietFibre, QStringLiteral("野菜・きのこ・海藻などの食物繊維の摂取を増やす"));
    layout->addLayout(planRow({amount, fibre, nullptr}));
    QCheckBox* oil =
        makeCheck(PlanField::DietLessOil, QStringLiteral("油を使った料理（揚げ物や炒め物等）の摂取を減らす"));
    QCheckBox* salt = makeCheck(PlanField::LessSalt, QStringLiteral("食塩・調味料を控える"));
    layout->addLayout(planRow({oil, salt, nullptr}));

    // One caption list feeds both the alcohol and the snack lists, so both offer the same two
    // choices in the same order.
    const QStringList kindOrAmount = {QStringLiteral("種類"), QStringLiteral("量")};
    QCheckBox* alcohol = makeCheck(PlanField::Alcohol, QStringLiteral("節酒："));
    QCheckBox* alcoholLess = makeCheck(PlanField::AlcoholLess, QStringLiteral("減らす"));
    QComboBox* alcoholKind = makeCombo(PlanField::AlcoholKindOrAmount, kindOrAmount, false, 56);
    QLineEdit* alcoholItem = makeEdit(PlanField::AlcoholItem, 0, false, 50);
    QLineEdit* alcoholTimes = makeEdit(PlanField::AlcoholTimesAWeek, 30, true, 2);
    layout->addLayout(planRow({alcohol, alcoholLess, new QLabel(QStringLiteral("（"), this), alcoholKind,
                               new QLabel(QStringLiteral("："), this), alcoholItem,
                               new QLabel(QStringLiteral("を週"), this), alcoholTimes,
                               new QLabel(QStringLiteral("回）"), this)}));
    QCheckBox* snack = makeCheck(PlanField::Snack, QStringLiteral("間食："));
    QCheckBox* snackLess = makeCheck(PlanField::SnackLess, QStringLiteral("減らす"));
    QComboBox* snackKind = makeCombo(PlanField::SnackKindOrAmount, kindOrAmount, false, 56);
    QLineEdit* snackItem = makeEdit(PlanField::SnackItem, 0, false, 50);
    QLineEdit* snackTimes = makeEdit(PlanField::SnackTimesAWeek, 30, true, 2);
    layout->addLayout(
        planRow({snack, snackLess, new QLabel(QStringLiteral("（"), this), snackKind,
                 new QLabel(QStringLiteral("："), this), snackItem, new QLabel(QStringLiteral("を週"), this),
                 snackTimes, new QLabel(QStringLiteral("回）"), this)}));
    // Both rows line up: the same width for the leading boxes.
    alcohol->setMinimumWidth(snack->sizeHint().width());
    // Together with the line above, each leading box is at least as wide as the other's own size
    // hint. The opening brackets of the alcohol and snack rows then start at the same x.
    snack->setMinimumWidth(alcohol->sizeHint().width());

    QCheckBox* way = makeCheck(PlanField::EatingWay, QStringLiteral("食べ方："));
    // Eating way has a fixed two-entry list plus a free text box beside it.
    QComboBox* wayList = makeCombo(PlanField::EatingWayChoice,
                                   {QStringLiteral("ゆっくり食べる"), QStringLiteral("その他")}, false, 120);
    QLineEdit* wayText = makeEdit(PlanField::EatingWayText, 0, false, 50);
    layout->addLayout(planRow({way, new QLabel(QStringLiteral("（"), this), wayList, wayText,
                               new QLabel(QStringLiteral("）"), this)}));

    // The meal-times box is followed by one box per meal; all three meals are separate columns.
    QCheckBox* mealTimes = makeCheck(PlanField::MealTimes, QStringLiteral("食事時間："));
    QCheckBox* breakfast = makeCheck(PlanField::Breakfast, QStringLiteral("朝食"));
    QCheckBox* lunch = makeCheck(PlanField::Lunch, QStringLiteral("昼食"));
    QCheckBox* dinner = makeCheck(PlanField::Dinner, QStringLiteral("夕食"));
    layout->addLayout(planRow({mealTimes, breakfast, lunch, dinner,
                               new QLabel(QStringLiteral("を規則正しくとる"), this), nullptr}));

    QCheckBox* eatingOut = makeCheck(PlanField::EatingOut, QStringLiteral("外食の際の注意事項"));
    QLineEdit* eatingOutText = makeEdit(PlanField::EatingOutText, 0, false, 100);
    layout->addLayout(planRow({eatingOut, new QLabel(QStringLiteral("（"), this), eatingOutText,
                               new QLabel(QStringLiteral("）"), this)}));
    QCheckBox* otherDiet = makeCheck(PlanField::OtherDiet, QStringLiteral("その他"));
    QLineEdit* otherDietText = makeEdit(PlanField::OtherDietText, 0, false, 100);
    layout->addLayout(planRow({otherDiet, new QLabel(QStringLiteral("（"), this), otherDietText,
                               new QLabel(QStringLiteral("）"), this)}));
    return frame;
}

// Page 2: exercise, smoking and other lifestyle, blood tests and other tests. The doctor row is
// held at the bottom by the stretch before it.
QWidget* PlanEditor::buildPage2() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page2"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(buildExercise());
    layout->addWidget(buildSmokingAndOther());
    layout->addWidget(buildBloodTests());
    layout->addWidget(buildOtherTests());
    layout->addStretch(1);
    layout->addWidget(buildDoctor());
    return page;
}

// The exercise section. The no-guidance box is again shown only on the 2024 form. Kind and time
// are lists that also accept typed text, each followed by a free text box.
QWidget* PlanEditor::buildExercise() {
    auto* frame = sectionFrame(this, QStringLiteral("pnlExercise"));
    auto* layout = sectionLayout(frame);
    QCheckBox* exercise = makeCheck(PlanField::ExerciseBox, QStringLiteral("運動"));
    makeBold(exercise);
    QCheckBox* noGuidance = makeCheck(PlanField::ExerciseNoGuidance, QStringLiteral("今回は指導の必要なし"));
    noGuidance->setVisible(m_form == PlanForm::Form2024);
    layout->addLayout(planRow({exercise, noGuidance, nullptr}));

    QCheckBox* prescription = makeCheck(PlanField::ExercisePrescription, QStringLiteral("運動処方"));
    // The trailing empty entry gives the list a blank choice besides walking; the time list below
    // is built the same way.
    QComboBox* kind =
        makeCombo(PlanField::ExerciseKind, {QStringLiteral("ウォーキング"), QString()}, true, 130);
    QLineEdit* kindText = makeEdit(PlanField::ExerciseKindText, 0, false, 50);
    layout->addLayout(planRow({prescription, new QLabel(QStringLiteral("種類（"), this), kind, kindText,
                               new QLabel(QStringLiteral("）"), this)}));
    QComboBox* time =
        makeCombo(PlanField::ExerciseTime, {QStringLiteral("３０分以上"), QString()}, true, 110);
    // What is typed into these lists is kept in columns of their own.
    kind->lineEdit()->setMaxLength(
        clinicTextColumnWidth(QStringLiteral("TESMARIN"), QStringLiteral("UNDO1_KND_NAIYO2")));
    time->lineEdit()->setMaxLength(
        clinicTextColumnWidth(QStringLiteral("TESMARIN"), QStringLiteral("UNDO1_TIME_NAIYO2")));
    QLineEdit* timeText = makeEdit(PlanField::ExerciseTimeText, 110, false, 50);
    QComboBox* frequency = makeCombo(PlanField::ExerciseFrequency,
                                     {QStringLiteral("ほぼ毎日"), QStringLiteral("週")}, false, 90);
    // Days go with the frequency list: the 週 entry plus a number of days.
    QLineEdit* days = makeEdit(PlanField::ExerciseDays, 40, true, 10);
    // A 20-wide spacer indents the time and frequency row under the prescription box; indent2 does
    // the same for the intensity row.
    auto* indent1 = new QWidget(this);
    indent1->setFixedWidth(20);
    layout->addLayout(
        planRow({indent1, new QLabel(QStringLiteral("時間（"), this), time, timeText,
                 new QLabel(QStringLiteral("）"), this), new QLabel(QStringLiteral("頻度（"), this),
                 frequency, days, new QLabel(QStringLiteral("日）"), this), nullptr}));
    QComboBox* intensity = makeCombo(
        PlanField::ExerciseIntensity,
        {QStringLiteral("息がはずむが会話が可能な強さ"), QStringLiteral("脈拍"), QString()}, false, 200);
    // The pulse box follows the intensity list; a free text box after it takes any other
    // intensity.
    QLineEdit* pulse = makeEdit(PlanField::ExercisePulse, 40, true, 10);
    QLineEdit* intensityText = makeEdit(PlanField::ExerciseIntensityText, 0, false, 50);
    auto* indent2 = new QWidget(this);
    indent2->setFixedWidth(20);
    layout->addLayout(planRow({indent2, new QLabel(QStringLiteral("強度（"), this), intensity, pulse,
                               new QLabel(QStringLiteral("拍/分　または"), this), intensityText,
                               new QLabel(QStringLiteral("）"), this)}));

    QCheckBox* daily = makeCheck(PlanField::DailyActivity, QStringLiteral("日常生活の活動量増加"));
    QLineEdit* dailyText = makeEdit(PlanField::DailyActivityText, 0, false, 100);
    layout->addLayout(planRow(
        {daily, new QLabel(QStringLiteral("（"), this), dailyText, new QLabel(QStringLiteral("）"), this)}));
    QCheckBox* caution = makeCheck(PlanField::ExerciseCaution, QStringLiteral("運動時の注意事項など"));
    QLineEdit* cautionText = makeEdit(PlanField::ExerciseCautionText, 0, false, 100);
    layout->addLayout(planRow({caution, new QLabel(QStringLiteral("（"), this), cautionText,
                               new QLabel(QStringLiteral("）"), this)}));
    // The daily-activity box is widened to the caution box's size hint, so the brackets of these
    // two rows line up.
    daily->setMinimumWidth(caution->sizeHint().width());
    return frame;
}

// Two frames stacked in one widget: smoking, then other lifestyle with home measurements and a
// free text.
QWidget* PlanEditor::buildSmokingAndOther() {
    auto* box = new QWidget(this);
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    auto* smokingFrame = sectionFrame(this, QStringLiteral("pnlSmoking"));
    auto* smoking = sectionLayout(smokingFrame);
    QCheckBox* tobacco = makeCheck(PlanField::SmokingBox, QStringLiteral("たばこ"));
    makeBold(tobacco);
    // Non-smoker and the two advice boxes are separate columns; nothing here makes them exclusive.
    QCheckBox* nonSmoker = makeCheck(PlanField::NonSmoker, QStringLiteral("非喫煙者である"));
    QCheckBox* effect = makeCheck(PlanField::QuitSmokingBenefit, QStringLiteral("禁煙・節煙の有効性"));
    QCheckBox* method = makeCheck(PlanField::QuitSmokingMethod, QStringLiteral("禁煙の実施方法等"));
    smoking->addLayout(planRow({tobacco, nonSmoker, effect, method, nullptr}));
    outer->addWidget(smokingFrame);

    auto* otherFrame = sectionFrame(this, QStringLiteral("pnlOtherLifestyle"));
    auto* other = sectionLayout(otherFrame);
    QCheckBox* otherBox = makeCheck(PlanField::OtherLifestyleBox, QStringLiteral("その他"));
    makeBold(otherBox);
    QCheckBox* work = makeCheck(PlanField::Work, QStringLiteral("仕事"));
    QCheckBox* leisure = makeCheck(PlanField::Leisure, QStringLiteral("余暇"));
    QCheckBox* sleep = makeCheck(PlanField::Sleep, QStringLiteral("睡眠の確保"));
    QCheckBox* quality = makeCheck(PlanField::SleepQuality, QStringLiteral("質"));
    QCheckBox* quantity = makeCheck(PlanField::SleepQuantity, QStringLiteral("量"));
    QCheckBox* weightLoss = makeCheck(PlanField::WeightLoss, QStringLiteral("減量"));
    other->addLayout(planRow({otherBox, work, leisure, sleep, new QLabel(QStringLiteral("（"), this), quality,
                              quantity, new QLabel(QStringLiteral("）"), this), weightLoss, nullptr}));
    QCheckBox* home = makeCheck(PlanField::HomeMeasurement, QStringLiteral("家庭での計測"));
    QCheckBox* steps = makeCheck(PlanField::HomeSteps, QStringLiteral("歩数"));
    QCheckBox* weight = makeCheck(PlanField::HomeWeight, QStringLiteral("体重"));
    QCheckBox* pressure = makeCheck(PlanField::HomeBloodPressure, QStringLiteral("血圧"));
    QCheckBox* waist = makeCheck(PlanField::HomeWaist, QStringLiteral("腹囲"));
    auto* indent = new QWidget(this);
    indent->setFixedWidth(20);
    other->addLayout(planRow({indent, home, new QLabel(QStringLiteral("（"), this), steps, weight, pressure,
                              waist, new QLabel(QStringLiteral("）"), this), nullptr}));
    QCheckBox* otherMeasure = makeCheck(PlanField::OtherLifestyle, QStringLiteral("その他"));
    QLineEdit* otherText = makeEdit(PlanField::OtherLifestyleText, 0, false, 100);
    auto* indent2 = new QWidget(this);
    indent2->setFixedWidth(20);
    other->addLayout(planRow({indent2, otherMeasure, new QLabel(QStringLiteral("（"), this), otherText,
                              new QLabel(QStringLiteral("）"), this)}));
    outer->addWidget(otherFrame);
    return box;
}

// The blood-test section: draw month and day with a note, glucose with its timing and hours after
// a meal, HbA1c, a 2×2 lipid grid and a free text.
QWidget* PlanEditor::buildBloodTests() {
    auto* frame = sectionFrame(this, QStringLiteral("pnlBloodTests"));
    auto* layout = sectionLayout(frame);
    auto* heading = new QLabel(QStringLiteral("【血液検査項目】"), this);
    makeBold(heading);
    QLineEdit* month = makeEdit(PlanField::BloodDrawMonth, 26, true, 2);
    QLineEdit* day = makeEdit(PlanField::BloodDrawDay, 26, true, 2);
    auto* note = new QLabel(QStringLiteral("※血液検査結果を手交している場合は記載不要"), this);
    layout->addLayout(planRow({heading, new QLabel(QStringLiteral("（採血日"), this), month,
                               new QLabel(QStringLiteral("月"), this), day,
                               new QLabel(QStringLiteral("日）"), this), nullptr, note}));

    QCheckBox* glucose = makeCheck(PlanField::GlucoseBox, QStringLiteral("血糖"));
    QCheckBox* fasting = makeCheck(PlanField::Fasting, QStringLiteral("空腹時"));
    QCheckBox* casual = makeCheck(PlanField::AnyTime, QStringLiteral("随時"));
    QCheckBox* afterMeal = makeCheck(PlanField::AfterMeal, QStringLiteral("食後"));
    QLineEdit* hours = makeEdit(PlanField::HoursAfterMeal, 30, true, 4);
    QLineEdit* glucoseValue = makeEdit(PlanField::Glucose, kNumberWidth, true, 6);
    QCheckBox* hba1c = makeCheck(PlanField::HbA1cBox, QStringLiteral("HbA1ｃ："));
    QLineEdit* hba1cValue = makeEdit(PlanField::HbA1c, kNumberWidth, true, 5);
    layout->addLayout(planRow({glucose, fasting, casual, afterMeal, new QLabel(QStringLiteral("（"), this),
                               hours, new QLabel(QStringLiteral("）時間"), this), glucoseValue,
                               new QLabel(QStringLiteral("mg/dl"), this), nullptr, hba1c, hba1cValue,
                               new QLabel(QStringLiteral("％"), this)}));

    auto* lipids = new QGridLayout;
    lipids->setContentsMargins(0, 0, 0, 0);
    lipids->setHorizontalSpacing(3);
    lipids->setVerticalSpacing(kRowSpacing);
    // The boxes, values and captions arrays are read by the same index, so their entries must stay
    // in matching order. The loop below takes their count as 4.
    PlanField boxes[] = {PlanField::TotalCholesterolBox, PlanField::TriglyceridesBox,
                         PlanField::HdlCholesterolBox, PlanField::LdlCholesterolBox};
    PlanField values[] = {PlanField::TotalCholesterol, PlanField::Triglycerides, PlanField::HdlCholesterol,
                          PlanField::LdlCholesterol};
    const QString captions[] = {QStringLiteral("総コレステロール"), QStringLiteral("中性脂肪"),
                                QStringLiteral("HDLコレステロール"), QStringLiteral("LDLコレステロール")};
    for (int i = 0; i < 4; ++i) {
        QCheckBox* box = makeCheck(boxes[i], captions[i]);
        QLineEdit* value = makeEdit(values[i], kNumberWidth, true, 6);
        // Two lipids per row, three grid columns each: box, value, unit. For i = 3 (LDL), r = 1
        // and c = 3, so its box sits at (1,3), its value at (1,4) and mg/dl at (1,5).
        const int r = i / 2;
        const int c = (i % 2) * 3;
        lipids->addWidget(box, r, c);
        lipids->addWidget(value, r, c + 1);
        lipids->addWidget(new QLabel(QStringLiteral("mg/dl"), this), r, c + 2);
    }
    // Columns 2 and 5 are the unit labels. Stretching them keeps the boxes and values at their
    // natural width and gives the spare width to the units.
    lipids->setColumnStretch(2, 1);
    lipids->setColumnStretch(5, 1);
    layout->addLayout(lipids);
    QCheckBox* otherBlood = makeCheck(PlanField::OtherBloodTestBox, QStringLiteral("その他"));
    QLineEdit* otherBloodText = makeEdit(PlanField::OtherBloodTest, 0, false, 100);
    layout->addLayout(planRow({otherBlood, new QLabel(QStringLiteral("（"), this), otherBloodText,
                               new QLabel(QStringLiteral("）"), this)}));
    return frame;
}

// One row: nutrition box with its three-entry list, then another-test box with its text.
QWidget* PlanEditor::buildOtherTests() {
    auto* frame = sectionFrame(this, QStringLiteral("pnlOtherTests"));
    auto* layout = sectionLayout(frame);
    QCheckBox* nutrition = makeCheck(PlanField::NutritionBox, QStringLiteral("栄養状態"));
    QComboBox* nutritionList = makeCombo(
        PlanField::Nutrition,
        {QStringLiteral("低栄養状態の恐れ"), QStringLiteral("良好"), QStringLiteral("肥満")}, false, 140);
    QCheckBox* otherTest = makeCheck(PlanField::OtherTestBox, QStringLiteral("その他"));
    QLineEdit* otherTestText = makeEdit(PlanField::OtherTest, 0, false, 100);
    // The exercise ECG of the older forms has no control: a stored plan keeps it.
    auto* heading = new QLabel(QStringLiteral("【その他】"), this);
    makeBold(heading);
    layout->addLayout(
        planRow({heading, nutrition, nutritionList, otherTest, new QLabel(QStringLiteral("（"), this),
                 otherTestText, new QLabel(QStringLiteral("）"), this)}));
    return frame;
}

// The doctor row, with the consent box above it on the 2024 form only. It holds the doctor-names
// button and one place that holds either the name box or the choice list.
QWidget* PlanEditor::buildDoctor() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QCheckBox* consent = makeCheck(
        PlanField::ExplanationConfirmed,
        QStringLiteral("患者が療養計画書の内容について説明を受けた上で十分に理解したことを確認した。"));
    consent->setVisible(m_form == PlanForm::Form2024);
    layout->addWidget(consent);

    QPushButton* doctorButton = makeButton("btnDoctorNames", QStringLiteral("医師氏名"));
    QLineEdit* doctor = makeEdit(PlanField::Doctor, 200, false, 40);
    // The list starts with no entries; its names are filled elsewhere.
    QComboBox* doctorList = makeCombo(PlanField::DoctorList, {}, true, 200);
    // A name typed into the list goes into the text box: the same length.
    doctorList->lineEdit()->setMaxLength(doctor->maxLength());
    // The text box and the choice list share one place; showDoctorChoice shows one.
    auto* place = new QWidget(this);
    auto* placeLayout = new QHBoxLayout(place);
    placeLayout->setContentsMargins(0, 0, 0, 0);
    placeLayout->addWidget(doctor);
    placeLayout->addWidget(doctorList);
    // The fixed width of 204 leaves room for the 200-wide box or list without the row moving when
    // showDoctorChoice swaps them.
    place->setFixedWidth(204);
    layout->addLayout(planRow({nullptr, doctorButton, place}));
    connect(doctorButton, &QPushButton::clicked, this, &PlanEditor::onDoctorNamesClicked);
    return box;
}

} // namespace tesmarin
