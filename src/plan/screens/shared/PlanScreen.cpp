/*
 * Base of the plan screens. Each maker creates a control and names it, then registers it either as
 * a plan field, which is mapped both ways with its PlanField, or as a named control. The edits,
 * check boxes and lists also get this screen as their event filter, so that leaving one calls
 * onLeave. A field that the form has no control for is kept in m_carried, so that screenValues and
 * valuesOf still give every field a value. Stored plans are shown column by column through
 * showColumns. followTickRules wires the tick rules once for each source and moment. The number
 * and blood-draw checks stop at the first refusal and put the focus on the field concerned.
 */
#include "plan/screens/shared/PlanScreen.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "db/ClinicStores.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/shared/PlanRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tesmarin {

PlanScreen::PlanScreen(ClinicStores& access, QWidget* parent, TypedListText typedLists)
    : QDialog(parent), m_access(access), m_typedLists(typedLists) {
    // The families form an ordered list, and the first one that is installed is used. Every plan
    // screen gets 9 point.
    QFont screenFont = font();
    screenFont.setFamilies({QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
                            QStringLiteral("IPAexGothic"), QStringLiteral("Noto Sans CJK JP")});
    screenFont.setPointSize(9);
    setFont(screenFont);
}

void PlanScreen::registerControl(QWidget* widget, const char* name) {
    const QString key = QString::fromLatin1(name);
    widget->setObjectName(key);
    // Registering a second control under the same name replaces the first one in m_controls.
    m_controls.insert(key, widget);
}

void PlanScreen::bindField(QWidget* widget, PlanField field) {
    // Two maps keep the lookup both ways: m_fields goes from field to widget for the accessors,
    // and m_fieldOf goes from widget to field for the event filter, screenValues and
    // clearControls.
    widget->setObjectName(planFieldName(field));
    m_fields.insert(static_cast<int>(field), widget);
    m_fieldOf.insert(widget, field);
}

QWidget* PlanScreen::field(PlanField field) const {
    // This is null for a field the form has no control for; valuesOf and clearField then fall back
    // to m_carried.
    return m_fields.value(static_cast<int>(field));
}

QLineEdit* PlanScreen::makeEdit(PlanField name, int width, bool numeric, int maxLength) {
    auto* field = new QLineEdit(this);
    bindField(field, name);
    // A width or maxLength of 0 or less leaves Qt's default.
    if (width > 0)
        field->setFixedWidth(width);
    if (maxLength > 0)
        field->setMaxLength(maxLength);
    if (numeric) {
        setNumericInput(field);
        field->setAlignment(Qt::AlignRight);
    } else {
        setJapaneseInput(field);
    }
    // The filter lets eventFilter see the edit's FocusOut and report it through onLeave.
    field->installEventFilter(this);
    return field;
}

QCheckBox* PlanScreen::makeCheck(PlanField name, const QString& caption) {
    auto* box = new QCheckBox(caption, this);
    bindField(box, name);
    box->installEventFilter(this);
    return box;
}

QComboBox* PlanScreen::makeCombo(PlanField name, const QStringList& items, bool editable, int width) {
    auto* list = new QComboBox(this);
    bindField(list, name);
    list->setEditable(editable);
    // Only editable lists under TextOnly drop Qt's inserting and completion, so that typed text
    // stays as text and is never added as a new item.
    if (editable && m_typedLists == TypedListText::TextOnly) {
        list->setInsertPolicy(QComboBox::NoInsert);
        list->setCompleter(nullptr);
        setJapaneseInput(list);
    }
    list->addItems(items);
    // No item is chosen after filling, so an untouched list reads as index -1.
    list->setCurrentIndex(-1);
    if (width > 0)
        list->setFixedWidth(width);
    list->installEventFilter(this);
    return list;
}

QPlainTextEdit* PlanScreen::makeMemo(PlanField name) {
    auto* text = new QPlainTextEdit(this);
    bindField(text, name);
    // Tab moves the focus instead of typing a tab character. No event filter is installed here, so
    // leaving a memo never reaches onLeave.
    text->setTabChangesFocus(true);
    setJapaneseInput(text);
    return text;
}

QPushButton* PlanScreen::makeButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    registerControl(button, name);
    noDefault(button);
    return button;
}

QLabel* PlanScreen::makeLabel(const char* name, const QString& caption) {
    auto* label = new QLabel(caption, this);
    registerControl(label, name);
    return label;
}

QLineEdit* PlanScreen::edit(PlanField name) const {
    // qobject_cast gives null when the field is absent or is another kind of control. showPatient
    // and the blood-draw check rely on the form having made their fields as line edits.
    return qobject_cast<QLineEdit*>(field(name));
}

QCheckBox* PlanScreen::check(PlanField name) const {
    return qobject_cast<QCheckBox*>(field(name));
}

QComboBox* PlanScreen::combo(PlanField name) const {
    return qobject_cast<QComboBox*>(field(name));
}

QPlainTextEdit* PlanScreen::memo(PlanField name) const {
    return qobject_cast<QPlainTextEdit*>(field(name));
}

QLabel* PlanScreen::label(const char* name) const {
    return qobject_cast<QLabel*>(m_controls.value(QString::fromLatin1(name)));
}

namespace {

// The control's kind decides what is recorded: a list records both its choice and its text, and
// any other kind of widget adds nothing.
void addValue(PlanScreenValues& values, PlanField field, QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        values.setText(field, line->text());
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        values.setText(field, text->toPlainText());
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        values.setChecked(field, box->isChecked());
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        values.setChoice(field, shownChoice(list));
        values.setText(field, list->currentText());
    }
}

} // namespace

PlanScreenValues PlanScreen::screenValues() const {
    // This starts from the carried values and then overwrites them with each control's current
    // value, so a field on screen always wins over a carried one.
    PlanScreenValues values = m_carried;
    for (auto it = m_fieldOf.cbegin(); it != m_fieldOf.cend(); ++it)
        addValue(values, it.value(), it.key());
    return values;
}

PlanScreenValues PlanScreen::valuesOf(PlanField field) const {
    PlanScreenValues values;
    // A field without a control is copied from m_carried, which gives a one-field set for the tick
    // rules.
    if (QWidget* widget = this->field(field)) {
        addValue(values, field, widget);
    } else {
        values.setText(field, m_carried.text(field));
        values.setChecked(field, m_carried.checked(field));
        values.setChoice(field, m_carried.choice(field));
    }
    return values;
}

PatientControls PlanScreen::makePatientControls(int nameWidth, bool numericChartNumber) {
    PatientControls c{};
    c.chartNumber =
        makeEdit(PlanField::ChartNumber, 80, numericChartNumber); // room for a ten-digit chart number
    // The chart number cannot be typed into, and it takes the focus only by a click, so Tab passes
    // over it.
    c.chartNumber->setReadOnly(true);
    c.chartNumber->setFocusPolicy(Qt::ClickFocus);
    c.name = makeEdit(PlanField::PatientName, nameWidth, false, 60);
    // Index 0 is 男 and index 1 is 女, which is the order showPatient uses for SEX values 1 and 2.
    c.sex = makeCombo(PlanField::Sex, {QStringLiteral("男"), QStringLiteral("女")}, false, 48);
    c.era = makeCombo(PlanField::BirthEra,
                      {QStringLiteral("明治"), QStringLiteral("大正"), QStringLiteral("昭和"),
                       QStringLiteral("平成"), QStringLiteral("令和")},
                      false, 58);
    c.year = makeEdit(PlanField::BirthYear, 26, true, 2);
    c.month = makeEdit(PlanField::BirthMonth, 26, true, 2);
    c.day = makeEdit(PlanField::BirthDay, 26, true, 2);
    c.age = makeLabel("lblAge", ageLabel(-1));
    return c;
}

bool PlanScreen::showPatient(const QString& patientNo) {
    PatientRecord patient;
    patient.PATIENT_NO = patientNo;
    // A blank number is refused without a lookup. On any failure the screen and m_patient stay
    // unchanged.
    if (patientNo.trimmed().isEmpty() || !m_access.patients.find(patient))
        return false;
    m_patient = patient;
    edit(PlanField::PatientName)->setText(patient.PATIENT_NM);
    // SEX 1 picks index 0 and SEX 2 picks index 1; any other value leaves no choice.
    combo(PlanField::Sex)->setCurrentIndex(patient.SEX == 1 ? 0 : patient.SEX == 2 ? 1 : -1);
    const QString era = formatEraShortOrMonth(patient.BIRTHDAY);
    int eraIndex = -1;
    if (!era.isEmpty()) {
        // Era code n selects list index n-1, so code 1 picks the first item. An empty era text or
        // an unknown letter leaves -1.
        if (const Era* found = eraByLetter(era.at(0)))
            eraIndex = found->code - 1;
    }
    combo(PlanField::BirthEra)->setCurrentIndex(eraIndex);
    // The year within the era is characters 1 and 2 of the era text. The month and day are
    // BIRTHDAY.mid(4, 2) and BIRTHDAY.mid(6, 2).
    edit(PlanField::BirthYear)->setText(era.mid(1, 2));
    edit(PlanField::BirthMonth)->setText(patient.BIRTHDAY.mid(4, 2));
    edit(PlanField::BirthDay)->setText(patient.BIRTHDAY.mid(6, 2));
    label("lblAge")->setText(ageLabel(ageToday(patient.BIRTHDAY)));
    return true;
}

void PlanScreen::clearControls() {
    // Each field's control is emptied according to its kind, and an editable list also loses its
    // typed text.
    for (auto it = m_fieldOf.cbegin(); it != m_fieldOf.cend(); ++it) {
        QWidget* widget = it.key();
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->clear();
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            text->clear();
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(false);
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            list->setCurrentIndex(-1);
            if (list->isEditable())
                list->clearEditText();
        }
    }
    // The carried values, the age and the patient are reset too, so nothing of the previous plan
    // remains.
    m_carried = PlanScreenValues();
    label("lblAge")->setText(ageLabel(-1));
    m_patient = PatientRecord();
}

void PlanScreen::clearField(PlanField name) {
    // A line edit is emptied, and a field without a control has its carried text emptied. A field
    // shown by another kind of control is left as it is.
    if (QLineEdit* line = edit(name))
        line->clear();
    else if (field(name) == nullptr)
        m_carried.setText(name, QString());
}

void PlanScreen::tick(PlanField name) {
    // Nothing happens when the field is not a check box.
    if (QCheckBox* box = check(name))
        box->setChecked(true);
}

void PlanScreen::followTickRules(TickingScreen screen) {
    m_tickingScreen = screen;
    QList<std::pair<PlanField, TickMoment>> wired;
    for (const TickRule& rule : tickRules(screen)) {
        const std::pair<PlanField, TickMoment> key{rule.source, rule.moment};
        // Leaving rules get no connection here. A source and moment pair that is already wired is
        // skipped, so one change calls tickBoxes only once.
        if (rule.moment == TickMoment::Leaving || wired.contains(key))
            continue;
        wired.append(key);
        const PlanField source = rule.source;
        const TickMoment moment = rule.moment;
        // source and moment are copied into the lambda, so each connection keeps its own pair.
        auto follow = [this, source, moment] { tickBoxes(source, moment); };
        switch (moment) {
        case TickMoment::Typing:
            connect(edit(source), &QLineEdit::textChanged, this, follow);
            break;
        case TickMoment::Choosing:
            connect(combo(source), &QComboBox::currentIndexChanged, this, follow);
            break;
        case TickMoment::Ticking:
            connect(check(source), &QCheckBox::toggled, this, follow);
            break;
        case TickMoment::Leaving:
            break;
        }
    }
}

void PlanScreen::tickBoxes(PlanField source, TickMoment moment) {
    // The rules are asked with the source's current values, taken from its control or from
    // m_carried.
    for (PlanField box : boxesToTick(m_tickingScreen, source, moment, valuesOf(source)))
        tick(box);
}

void PlanScreen::showStoredPlanTicks(StoredPlanPart part, const StoredPlan& plan) {
    // Every tick the rules give is set exactly, ticked or unticked. Boxes that the form lacks are
    // skipped.
    for (const ShownTick& shown : storedPlanTicks(part, plan, screenValues())) {
        if (QCheckBox* box = check(shown.box))
            box->setChecked(shown.ticked);
    }
}

void PlanScreen::chooseStored(PlanField name, int stored) {
    QComboBox* list = combo(name);
    // Stored numbers count from 1, so 1 picks index 0. A value of 0, a negative value or one past
    // the end leaves no choice: in a list of three, 4 gives -1.
    const int index = stored - 1;
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void PlanScreen::showColumns(PlanSection section, const StoredPlan& record, StoredTicks ticks) {
    // The values are derived once for the whole section. Each column then goes either to its
    // control or, through carryColumn, to m_carried.
    const PlanScreenValues values = valuesOfColumns(section, record);
    for (const FieldColumn& column : section) {
        const PlanField name = column.field;
        if (field(name) == nullptr) {
            carryColumn(column, values, ticks);
            continue;
        }
        switch (column.kind) {
        case FieldKind::Text:
        case FieldKind::Number:
            edit(name)->setText(values.text(name));
            break;
        case FieldKind::Memo:
            memo(name)->setPlainText(values.text(name));
            break;
        case FieldKind::Check:
            // Exactly copies the stored tick as it is. Otherwise a stored tick is only added, so a
            // box that is already ticked stays ticked.
            if (ticks == StoredTicks::Exactly)
                check(name)->setChecked(values.checked(name));
            else if (values.checked(name))
                tick(name);
            break;
        case FieldKind::Choice:
            // A choice takes the stored number column directly, through record.*column.number,
            // rather than the derived values.
            chooseStored(name, record.*column.number);
            break;
        }
    }
}

void PlanScreen::carryColumn(const FieldColumn& column, const PlanScreenValues& values, StoredTicks ticks) {
    const PlanField name = column.field;
    switch (column.kind) {
    case FieldKind::Text:
    case FieldKind::Number:
    case FieldKind::Memo:
        m_carried.setText(name, values.text(name));
        break;
    case FieldKind::Check:
        // The same rule holds for carried checks: without Exactly, an unticked stored value leaves
        // the carried tick as it was.
        if (ticks == StoredTicks::Exactly || values.checked(name))
            m_carried.setChecked(name, values.checked(name));
        break;
    case FieldKind::Choice:
        m_carried.setChoice(name, values.choice(name));
        break;
    }
}

void PlanScreen::nameNumberFields(std::span<const NumberField> fields) {
    // This appends, so a second call adds more fields, duplicates included.
    for (const NumberField& field : fields)
        m_numberFields.append(field);
}

bool PlanScreen::numberFieldsHoldNumbers() {
    for (const NumberField& field : std::as_const(m_numberFields)) {
        QLineEdit* line = edit(field.field);
        // Fields that are missing or hidden are not checked.
        if (line == nullptr || line->isHidden())
            continue;
        const QString refusal = numberFieldRefusal(field, line->text());
        // An empty refusal means the text passes.
        if (refusal.isEmpty())
            continue;
        messenger().show(warningTitle(), refusal, MessageIcon::Warning);
        // The check stops at the first refused field, in the order the fields were named. It
        // brings that field into view and selects its text for correction.
        revealControl(line);
        line->setFocus();
        line->selectAll();
        return false;
    }
    return true;
}

bool PlanScreen::bloodDrawDateIsReal() {
    QLineEdit* month = edit(PlanField::BloodDrawMonth);
    QLineEdit* day = edit(PlanField::BloodDrawDay);
    // The check gets the current year along with the typed month and day.
    const BloodDrawDateCheck check = checkBloodDrawDate(month->text(), day->text(), Clock::today().year());
    if (check.accepted())
        return true;
    messenger().show(warningTitle(), check.message, MessageIcon::Warning);
    // The month is focused unless the check names the day.
    QLineEdit* wrong = check.field == BloodDrawDateCheck::Day ? day : month;
    revealControl(wrong);
    wrong->setFocus();
    wrong->selectAll();
    return false;
}

bool PlanScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Focus that moves to a message box or a popup is not "leaving" the
        // control: reacting to it would stack message boxes.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only registered plan fields reach onLeave; any other watched object passes through
        // untouched.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            if (const auto found = m_fieldOf.constFind(static_cast<QWidget*>(watched));
                found != m_fieldOf.cend())
                onLeave(found.value());
    }
    // The event is always passed on, so the focus change itself still takes place.
    return QDialog::eventFilter(watched, event);
}

void PlanScreen::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape never throws away what was typed.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter moves on to the next field; a button is pressed only when it
        // has the focus.
        QWidget* focused = focusWidget();
        if (auto* button = qobject_cast<QPushButton*>(focused)) {
            button->click();
            event->accept();
            return;
        }
        // For any other focused widget the key is consumed without moving the focus.
        if (qobject_cast<QLineEdit*>(focused) != nullptr || qobject_cast<QComboBox*>(focused) != nullptr ||
            qobject_cast<QCheckBox*>(focused) != nullptr)
            focusNextChild();
        event->accept();
        return;
    }
    default:
        // All other keys get QDialog's own handling.
        QDialog::keyPressEvent(event);
    }
}

} // namespace tesmarin
