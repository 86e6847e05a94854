/*
 * Gives each plan editor test a clinic database holding one patient, and a way to open the 2024 or
 * 2026 editor for that patient, shown and active, either on a blank plan or on a stored one. Tests
 * reach controls by field or object name through casting lookups. They drive the controls with
 * type, typeAndLeave, tickBox and saveAndClose, and typing and ticking first bring forward the
 * page that holds the control. Warnings go to the recording messenger and the fixed clock pins the
 * time, so a test can read both after saving.
 */
#pragma once

// A clinic database with one patient and helpers to open, read and drive the
// plan editors.

#include "PlanTestSupport.h"
#include "core/Clock.h"
#include "plan/screens/form2024/PlanEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

namespace tesmarin::test {

class EditorTest : public ::testing::Test, protected PlanDatabase {
protected:
    void SetUp() override {
        // The number matches the default patient of open(), so every editor opened without a
        // number finds this patient.
        addPatient(QStringLiteral("000123"), QStringLiteral("山田　花子"), 2, QStringLiteral("19600315"), 1);
    }

    // Opens an editor of the form as the patient selection does, shown and
    // active.
    std::unique_ptr<PlanEditor> open(PlanForm form, const QString& kdate, int count, int disease, int mode,
                                     const QString& patientNo = QStringLiteral("000123")) {
        std::unique_ptr<PlanEditor> editor;
        // Form2026 gets its own editor; every other form, Form2024 among them, gets the 2024
        // editor.
        if (form == PlanForm::Form2026)
            editor = std::make_unique<Plan2026Editor>(clinic);
        else
            editor = std::make_unique<Plan2024Editor>(clinic);
        editor->openPlan(patientNo, kdate, count, disease, mode);
        showActive(editor.get());
        return editor;
    }
    std::unique_ptr<PlanEditor> openNew(PlanForm form = PlanForm::Form2026, int disease = 1) {
        // No date, count 0 and mode 1 open a blank plan for the disease; openStored instead passes
        // the plan's date and count with disease 0 and mode 2.
        return open(form, QString(), 0, disease, 1);
    }
    std::unique_ptr<PlanEditor> openStored(const QString& kdate, int count,
                                           PlanForm form = PlanForm::Form2026) {
        return open(form, kdate, count, 0, 2);
    }

    static QLineEdit* edit(const PlanEditor& editor, PlanField field) {
        // qobject_cast yields null when the field is missing or is another widget type, which type
        // and tickBox assert against.
        return qobject_cast<QLineEdit*>(editor.field(field));
    }
    static QCheckBox* box(const PlanEditor& editor, PlanField field) {
        return qobject_cast<QCheckBox*>(editor.field(field));
    }
    static QComboBox* list(const PlanEditor& editor, PlanField field) {
        return qobject_cast<QComboBox*>(editor.field(field));
    }
    static QPlainTextEdit* memo(const PlanEditor& editor, PlanField field) {
        return qobject_cast<QPlainTextEdit*>(editor.field(field));
    }
    static QLabel* label(const PlanEditor& editor, const char* name) {
        return qobject_cast<QLabel*>(editor.control(QString::fromLatin1(name)));
    }
    static QPushButton* button(const PlanEditor& editor, const char* name) {
        return qobject_cast<QPushButton*>(editor.control(QString::fromLatin1(name)));
    }
    // Shows the page of a control so that it can be clicked and typed into.
    static void showPageOf(PlanEditor& editor, QWidget* control) {
        // Walks up the parents to the widget named Page1 or Page2; a hidden page is brought
        // forward with one click of btnNextPage, and a control on neither page is left as it is.
        for (QWidget* page = control; page != nullptr; page = page->parentWidget()) {
            if (page->objectName() == QLatin1String("Page1") ||
                page->objectName() == QLatin1String("Page2")) {
                if (!page->isVisible())
                    click(button(editor, "btnNextPage"));
                return;
            }
        }
    }
    static void type(PlanEditor& editor, PlanField name, const QString& text) {
        QWidget* field = editor.field(name);
        ASSERT_NE(field, nullptr) << planFieldName(name).toStdString();
        showPageOf(editor, field);
        typeInto(field, text);
    }
    // Types and leaves the field with Tab.
    static void typeAndLeave(PlanEditor& editor, PlanField name, const QString& text) {
        type(editor, name, text);
        leave(editor.field(name));
    }
    static void tickBox(PlanEditor& editor, PlanField name) {
        QCheckBox* target = box(editor, name);
        ASSERT_NE(target, nullptr) << planFieldName(name).toStdString();
        showPageOf(editor, target);
        click(target);
    }
    // "閉じる(&C)": checks, save, close.
    static void saveAndClose(PlanEditor& editor) { click(button(editor, "btnClose")); }

    RecordingMessenger messages;
    // Saves in these tests take their date from this clock, which is why stored plans are looked
    // up under 20260401.
    FixedClock clock{QDateTime(QDate(2026, 4, 1), QTime(10, 15, 0))};
};

} // namespace tesmarin::test
