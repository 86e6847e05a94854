/*
 * Base dialog for the plan editors, keeping every control in a registry keyed by name. Each
 * factory creates a control, sets its object name to that key and stores it, and the lookups cast
 * the stored widget back to its expected type. Edit fields, check boxes and lists get this dialog
 * as their event filter, so losing focus calls the subclass's onLeave with the key. screenValues
 * copies what the registry shows into PlanScreenValues, and showColumns fills the controls from a
 * record. The validation methods warn, reveal the offending field, focus it and return false.
 */
#include "plan/shared/PlanScreen.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "db/ClinicStores.h"
#include "plan/PlanWidgets.h"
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

// The families are tried in the listed order at 9 points; child controls inherit this font unless
// they set their own.
PlanScreen::PlanScreen(ClinicStores& access, QWidget* parent, TypedListText typedLists)
    : QDialog(parent), m_access(access), m_typedLists(typedLists) {
    QFont screenFont = font();
    screenFont.setFamilies({QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
                            QStringLiteral("IPAexGothic"), QStringLiteral("Noto Sans CJK JP")});
    screenFont.setPointSize(9);
    setFont(screenFont);
}

// The object name equals the registry key, which lets eventFilter pass objectName() to onLeave as
// the key. A repeated name replaces the earlier entry, so the earlier widget stays on screen but
// is no longer found, read or cleared.
void PlanScreen::registerControl(QWidget* widget, const char* name) {
    const QString key = QString::fromLatin1(name);
    widget->setObjectName(key);
    m_controls.insert(key, widget);
}

// A width or maxLength of 0 or less leaves Qt's default for it. The event filter is what makes
// leaving this field call onLeave.
QLineEdit* PlanScreen::makeEdit(const char* name, int width, bool numeric, int maxLength) {
    auto* field = new QLineEdit(this);
    registerControl(field, name);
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
    field->installEventFilter(this);
    return field;
}

QCheckBox* PlanScreen::makeCheck(const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, this);
    registerControl(box, name);
    box->installEventFilter(this);
    return box;
}

// For typed-in lists in TextOnly mode, NoInsert stops Enter from adding the text as an entry, and
// the completer is removed. Index -1 is set after addItems because filling an empty list selects
// its first item.
QComboBox* PlanScreen::makeCombo(const char* name, const QStringList& items, bool editable, int width) {
    auto* list = new QComboBox(this);
    registerControl(list, name);
    list->setEditable(editable);
    if (editable && m_typedLists == TypedListText::TextOnly) {
        list->setInsertPolicy(QComboBox::NoInsert);
        list->setCompleter(nullptr);
        setJapaneseInput(list);
    }
    list->addItems(items);
    list->setCurrentIndex(-1);
    if (width > 0)
        list->setFixedWidth(width);
    list->installEventFilter(this);
    return list;
}

// Tab moves to the next control instead of typing a tab. No event filter is installed, so leaving
// a memo does not call onLeave.
QPlainTextEdit* PlanScreen::makeMemo(const char* name) {
    auto* text = new QPlainTextEdit(this);
    registerControl(text, name);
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

// Returns nullptr when the name is not registered or its control is another type; callers such as
// showPatient use the result unchecked, so they rely on the name being registered with this type.
QLineEdit* PlanScreen::edit(const char* name) const {
    return qobject_cast<QLineEdit*>(m_controls.value(QString::fromLatin1(name)));
}

QCheckBox* PlanScreen::check(const char* name) const {
    return qobject_cast<QCheckBox*>(m_controls.value(QString::fromLatin1(name)));
}

QComboBox* PlanScreen::combo(const char* name) const {
    return qobject_cast<QComboBox*>(m_controls.value(QString::fromLatin1(name)));
}

QPlainTextEdit* PlanScreen::memo(const char* name) const {
    return qobject_cast<QPlainTextEdit*>(m_controls.value(QString::fromLatin1(name)));
}

QLabel* PlanScreen::label(const char* name) const {
    return qobject_cast<QLabel*>(m_controls.value(QString::fromLatin1(name)));
}

// Labels and buttons are skipped. A list records both its position and its current text, so a
// typed-in list's text is readable too. Each key is written once, so hash order does not matter.
PlanScreenValues PlanScreen::screenValues() const {
    PlanScreenValues values;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        QWidget* widget = it.value();
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            values.setText(it.key(), line->text());
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            values.setText(it.key(), text->toPlainText());
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            values.setChecked(it.key(), box->isChecked());
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            values.setChoice(it.key(), shownChoice(list));
            values.setText(it.key(), list->currentText());
        }
    }
    return values;
}

// Edit1 is read-only and takes focus only by click, so Tab passes over it. The era year, month and
// day accept at most two characters each.
PatientControls PlanScreen::makePatientControls(int nameWidth, bool numericChartNumber) {
    PatientControls c{};
    c.chartNumber = makeEdit("Edit1", 80, numericChartNumber); // room for a ten-digit chart number
    c.chartNumber->setReadOnly(true);
    c.chartNumber->setFocusPolicy(Qt::ClickFocus);
    c.name = makeEdit("Edit2", nameWidth, false, 60);
    c.sex = makeCombo("ComboBox1", {QStringLiteral("男"), QStringLiteral("女")}, false, 48);
    c.era = makeCombo("ComboBox2",
                      {QStringLiteral("明治"), QStringLiteral("大正"), QStringLiteral("昭和"),
                       QStringLiteral("平成"), QStringLiteral("令和")},
                      false, 58);
    c.year = makeEdit("Edit3", 26, true, 2);
    c.month = makeEdit("Edit4", 26, true, 2);
    c.day = makeEdit("Edit5", 26, true, 2);
    c.age = makeLabel("Label6", ageLabel(-1));
    return c;
}

// A blank or whitespace-only number returns false before the store is asked. mclPatient and the
// panel change only after a successful find.
bool PlanScreen::showPatient(const QString& patientNo) {
    PatientRecord patient;
    patient.PATIENT_NO = patientNo;
    if (patientNo.trimmed().isEmpty() || !m_access.patients.find(patient))
        return false;
    mclPatient = patient;
    edit("Edit2")->setText(patient.PATIENT_NM);
    // SEX 1 selects the first entry, 2 the second, and any other value selects nothing.
    combo("ComboBox1")->setCurrentIndex(patient.SEX == 1 ? 0 : patient.SEX == 2 ? 1 : -1);
    const QString era = formatEraShortOrMonth(patient.BIRTHDAY);
    int eraIndex = -1;
    if (!era.isEmpty()) {
        // The era's code is 1-based: code 1 selects list position 0.
        if (const Era* found = eraByLetter(era.at(0)))
            eraIndex = found->code - 1;
    }
    combo("ComboBox2")->setCurrentIndex(eraIndex);
    edit("Edit3")->setText(era.mid(1, 2));
    // Month and day come from BIRTHDAY characters 4–5 and 6–7, so 19850312 gives 03 and 12.
    edit("Edit4")->setText(patient.BIRTHDAY.mid(4, 2));
    edit("Edit5")->setText(patient.BIRTHDAY.mid(6, 2));
    label("Label6")->setText(ageLabel(ageToday(patient.BIRTHDAY)));
    return true;
}

void PlanScreen::clearControls() {
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        QWidget* widget = it.value();
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->clear();
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            text->clear();
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(false);
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            // Index -1 alone can leave typed text in an editable list, so that text is cleared as
            // well.
            list->setCurrentIndex(-1);
            if (list->isEditable())
                list->clearEditText();
        }
    }
    // The loop skips labels, so the age label is reset here; Label6 must exist, as
    // makePatientControls creates it.
    label("Label6")->setText(ageLabel(-1));
    mclPatient = PatientRecord();
}

// An unknown name or non-checkbox control does nothing.
void PlanScreen::tick(const char* name) {
    if (QCheckBox* box = check(name))
        box->setChecked(true);
}

// Only ticks, never unticks; whitespace alone counts as empty. The field must be a registered
// edit.
void PlanScreen::tickWhenFilled(const char* field, const char* box) {
    if (!edit(field)->text().trimmed().isEmpty())
        tick(box);
}

void PlanScreen::tickFilled(std::span<const FieldTick> ticks) {
    for (const FieldTick& tick : ticks)
        tickWhenFilled(tick.field, tick.box);
}

// Only the first entry for the name is used, and true returns even when the field is empty.
bool PlanScreen::tickOnLeave(std::span<const FieldTick> ticks, const QString& name) {
    for (const FieldTick& tick : ticks) {
        if (name == QLatin1String(tick.field)) {
            tickWhenFilled(tick.field, tick.box);
            return true;
        }
    }
    return false;
}

// Stored 0 or a value past the list selects nothing: with 3 entries, stored 4 gives index 3, which
// is out of range, so -1.
void PlanScreen::chooseStored(const char* name, int stored) {
    QComboBox* list = combo(name);
    const int index = stored - 1;
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void PlanScreen::showColumns(PlanSection section, const TTESMARIN& record, StoredTicks ticks) {
    const PlanScreenValues values = valuesOfColumns(section, record);
    for (const ControlColumn& column : section) {
        const char* name = column.control;
        switch (column.kind) {
        case ControlKind::Text:
        case ControlKind::Number:
            edit(name)->setText(values.text(name));
            break;
        case ControlKind::Memo:
            memo(name)->setPlainText(values.text(name));
            break;
        case ControlKind::Check:
            // Exactly can untick a box the rules ticked, while AddOnly only adds ticks.
            if (ticks == StoredTicks::Exactly)
                check(name)->setChecked(values.checked(name));
            else if (values.checked(name))
                tick(name);
            break;
        case ControlKind::Choice:
            // Reads the record's integer member through the column's member pointer.
            chooseStored(name, record.*column.number);
            break;
        }
    }
}

// Appends, so calling twice keeps both sets and a repeated field is checked twice.
void PlanScreen::nameNumberFields(std::span<const NumberField> fields) {
    for (const NumberField& field : fields)
        m_numberFields.append(field);
}

// Fields are checked in the order they were named, and the first refusal stops the check.
// Unregistered and hidden fields are skipped, and an empty refusal means the text is accepted.
bool PlanScreen::numberFieldsHoldNumbers() {
    for (const NumberField& field : std::as_const(m_numberFields)) {
        QLineEdit* line = edit(field.control);
        if (line == nullptr || line->isHidden())
            continue;
        const QString refusal = numberFieldRefusal(field, line->text());
        if (refusal.isEmpty())
            continue;
        messenger().show(warningTitle(), refusal, MessageIcon::Warning);
        // The field is revealed before it takes focus so that a paged screen shows the page
        // holding it.
        revealControl(line);
        line->setFocus();
        line->selectAll();
        return false;
    }
    return true;
}

bool PlanScreen::bloodDrawDateIsReal() {
    QLineEdit* month = edit("Edit17");
    QLineEdit* day = edit("Edit18");
    // Checks against today's year.
    const BloodDrawDateCheck check = checkBloodDrawDate(month->text(), day->text(), Clock::today().year());
    if (check.accepted())
        return true;
    messenger().show(warningTitle(), check.message, MessageIcon::Warning);
    // A refusal about the day focuses the day field; any other refusal focuses the month.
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
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            onLeave(watched->objectName());
    }
    // The event is always passed on, so watched controls still receive their focus events.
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
        if (qobject_cast<QLineEdit*>(focused) != nullptr || qobject_cast<QComboBox*>(focused) != nullptr ||
            qobject_cast<QCheckBox*>(focused) != nullptr)
            focusNextChild();
        event->accept();
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace tesmarin
