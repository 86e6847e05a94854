/*
 * Base dialog for the 2022 plan sheets: it builds controls through factories that register each
 * one in m_controls under its object name, then finds them again by that name and type. The
 * patient panel is laid out by buildPatientPanel, filled from the patient table by
 * fillPatientPanel and emptied by clearControls, which also resets mclPatient. Edits, check boxes
 * and lists carry this dialog as event filter, so focus leaving them reaches the subclass through
 * onLeave. Escape is swallowed and Enter only moves focus, so neither key closes the dialog.
 */
#include "plan/Plan2022Sheet.h"

#include "core/DateHelpers.h"
#include "db/FBDataAccess.h"
#include "plan/PlanRules.h"
#include "plan/PlanWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tesmarin {

// Qt uses the first installed family in this list; the font set on the dialog passes to every
// child control that sets none of its own.
Plan2022Sheet::Plan2022Sheet(TFBDataAccess& access, QWidget* parent) : QDialog(parent), m_access(access) {
    QFont screenFont = font();
    screenFont.setFamilies({QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
                            QStringLiteral("IPAexGothic"), QStringLiteral("Noto Sans CJK JP")});
    screenFont.setPointSize(9);
    setFont(screenFont);
}

// The object name and the hash key are the same string, so the name eventFilter passes to onLeave
// finds the control again. A second registration under a name replaces the hash entry; the earlier
// widget stays on the dialog but can no longer be reached by name.
void Plan2022Sheet::registerControl(QWidget* widget, const char* name) {
    const QString key = QString::fromLatin1(name);
    widget->setObjectName(key);
    m_controls.insert(key, widget);
}

// A width or maxLength of zero or less keeps Qt's default. Numeric edits turn input methods off
// and align right; text edits keep them on. The event filter makes focus leaving the edit reach
// onLeave.
QLineEdit* Plan2022Sheet::makeEdit(const char* name, int width, bool numeric, int maxLength) {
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

// Check boxes are also watched, so leaving one calls onLeave.
QCheckBox* Plan2022Sheet::makeCheck(const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, this);
    registerControl(box, name);
    box->installEventFilter(this);
    return box;
}

// Adding items to an empty list makes the first item current, so the index is set to -1 afterwards
// to start with nothing chosen.
QComboBox* Plan2022Sheet::makeCombo(const char* name, const QStringList& items, bool editable, int width) {
    auto* list = new QComboBox(this);
    registerControl(list, name);
    list->setEditable(editable);
    list->addItems(items);
    list->setCurrentIndex(-1);
    if (width > 0)
        list->setFixedWidth(width);
    list->installEventFilter(this);
    return list;
}

// Memos get no event filter, so leaving one never calls onLeave. Tab moves focus instead of typing
// a tab character.
QPlainTextEdit* Plan2022Sheet::makeMemo(const char* name) {
    auto* text = new QPlainTextEdit(this);
    registerControl(text, name);
    text->setTabChangesFocus(true);
    setJapaneseInput(text);
    return text;
}

// Buttons are neither default nor auto-default, so Enter never presses one; keyPressEvent turns
// Enter into a focus move instead.
QPushButton* Plan2022Sheet::makeButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    registerControl(button, name);
    noDefault(button);
    return button;
}

// Labels are registered only so they can be found by name; screenValuesOf and clearControls skip
// them.
QLabel* Plan2022Sheet::makeLabel(const char* name, const QString& caption) {
    auto* label = new QLabel(caption, this);
    registerControl(label, name);
    return label;
}

// These lookups return nullptr both for an unknown name and for a control of another type, because
// qobject_cast fails on a type mismatch.
QLineEdit* Plan2022Sheet::edit(const char* name) const {
    return qobject_cast<QLineEdit*>(m_controls.value(QString::fromLatin1(name)));
}

QCheckBox* Plan2022Sheet::check(const char* name) const {
    return qobject_cast<QCheckBox*>(m_controls.value(QString::fromLatin1(name)));
}

QComboBox* Plan2022Sheet::combo(const char* name) const {
    return qobject_cast<QComboBox*>(m_controls.value(QString::fromLatin1(name)));
}

QPlainTextEdit* Plan2022Sheet::memo(const char* name) const {
    return qobject_cast<QPlainTextEdit*>(m_controls.value(QString::fromLatin1(name)));
}

PlanScreenValues Plan2022Sheet::screenValues() const {
    return screenValuesOf(m_controls);
}

// This must run before fillPatientPanel and clearControls, which dereference Edit2, Edit3-Edit5,
// both lists and Label6 without checking. List positions are what fillPatientPanel sets: sex index
// 0 for 1 and 1 for 2, era index = era code - 1.
QHBoxLayout* Plan2022Sheet::buildPatientPanel() {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    QLineEdit* chart = makeEdit("Edit1", 80, false); // room for a ten-digit chart number
    // Read-only with click focus only, so Tab passes over the chart number.
    chart->setReadOnly(true);
    chart->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(new QLabel(QStringLiteral("カルテ番号："), this));
    row->addWidget(chart);
    row->addWidget(new QLabel(QStringLiteral("氏名"), this));
    row->addWidget(makeEdit("Edit2", 100, false, 60));
    row->addWidget(makeCombo("ComboBox1", {QStringLiteral("男"), QStringLiteral("女")}, false, 48));
    row->addWidget(makeCombo("ComboBox2",
                             {QStringLiteral("明治"), QStringLiteral("大正"), QStringLiteral("昭和"),
                              QStringLiteral("平成"), QStringLiteral("令和")},
                             false, 58));
    // Edit3, Edit4 and Edit5 take two digits each: the era year, the month and the day.
    row->addWidget(makeEdit("Edit3", 26, true, 2));
    row->addWidget(new QLabel(QStringLiteral("年"), this));
    row->addWidget(makeEdit("Edit4", 26, true, 2));
    row->addWidget(new QLabel(QStringLiteral("月"), this));
    row->addWidget(makeEdit("Edit5", 26, true, 2));
    // Starts with the same text that clearControls restores.
    row->addWidget(makeLabel("Label6", ageLabel(-1)));
    row->addStretch(1);
    return row;
}

// A blank or whitespace-only number returns false before any database read. On any false return
// the panel and mclPatient are left as they were. Edit1 is not written here.
bool Plan2022Sheet::fillPatientPanel(const QString& patientNo) {
    TPatient patient;
    patient.PATIENT_NO = patientNo;
    if (patientNo.trimmed().isEmpty() || !m_access.IFGetPatient(patient))
        return false;
    mclPatient = patient;
    edit("Edit2")->setText(patient.PATIENT_NM);
    // SEX 1 chooses index 0, 2 chooses index 1, any other value chooses nothing.
    combo("ComboBox1")->setCurrentIndex(patient.SEX == 1 ? 0 : patient.SEX == 2 ? 1 : -1);
    // The code reads the first character of this text as the era letter and the next two as the
    // year in that era.
    const QString era = IFGetHzk3(patient.BIRTHDAY);
    int eraIndex = -1;
    if (!era.isEmpty()) {
        // An empty text or an unknown letter leaves the era list with nothing chosen.
        if (const Era* found = eraByLetter(era.at(0)))
            eraIndex = found->code - 1;
    }
    combo("ComboBox2")->setCurrentIndex(eraIndex);
    edit("Edit3")->setText(era.mid(1, 2));
    // Month and day come straight from positions 4-5 and 6-7 of BIRTHDAY; for a value such as
    // "19850312" that gives "03" and "12".
    edit("Edit4")->setText(patient.BIRTHDAY.mid(4, 2));
    edit("Edit5")->setText(patient.BIRTHDAY.mid(6, 2));
    qobject_cast<QLabel*>(control(QStringLiteral("Label6")))->setText(ageLabel(IFCalcAge(patient.BIRTHDAY)));
    return true;
}

// Each registered control is reset according to its type; labels and buttons are left alone, so
// Label6 is reset separately below.
void Plan2022Sheet::clearControls() {
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        QWidget* widget = it.value();
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->clear();
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            text->clear();
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(false);
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            list->setCurrentIndex(-1);
            // An editable list can show typed text that is no list item, so that text is cleared
            // as well.
            if (list->isEditable())
                list->clearEditText();
        }
    }
    qobject_cast<QLabel*>(control(QStringLiteral("Label6")))->setText(ageLabel(-1));
    // Dropping the stored patient keeps a later save from using the patient that was shown before.
    mclPatient = TPatient();
}

// An unknown name, or a name of a control that is not a check box, is ignored. This only ever
// ticks a box, never unticks it.
void Plan2022Sheet::tick(const char* name) {
    if (QCheckBox* box = check(name))
        box->setChecked(true);
}

// Whitespace-only text counts as empty. The field must exist, since the edit() result is
// dereferenced.
void Plan2022Sheet::tickWhenFilled(const char* field, const char* box) {
    if (!edit(field)->text().trimmed().isEmpty())
        tick(box);
}

// A stored value of 0 or one past the list's end chooses nothing: with two items, stored 2 gives
// index 1, stored 3 gives index 2, which is out of range, so -1.
void Plan2022Sheet::chooseStored(const char* name, int stored) {
    QComboBox* list = combo(name);
    const int index = stored - 1;
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// The event always continues to QDialog::eventFilter, so the control still gets its focus-out
// after onLeave has run.
bool Plan2022Sheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Focus that moves to a message box or a popup is not "leaving" the
        // control: reacting to it would stack message boxes.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            onLeave(watched->objectName());
    }
    return QDialog::eventFilter(watched, event);
}

void Plan2022Sheet::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape never throws away what was typed.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter moves on to the next field; it never presses a button.
        QWidget* focused = focusWidget();
        // With focus anywhere else, such as on a button, Enter is accepted and does nothing.
        if (qobject_cast<QLineEdit*>(focused) != nullptr || qobject_cast<QComboBox*>(focused) != nullptr ||
            qobject_cast<QCheckBox*>(focused) != nullptr)
            focusNextChild();
        event->accept();
        return;
    }
    default:
        // Every other key keeps the dialog's usual handling.
        QDialog::keyPressEvent(event);
    }
}

} // namespace tesmarin
