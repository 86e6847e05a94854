// Every editor driven through every field it shows, in the order the screen
// makes them, saved, and the stored plan row compared column by column with
// the row the same edits stored before the editors were rebuilt around the
// plan form model (tests/fixtures/plan-rows). The driver does not name any
// field: it walks the controls a person can reach, so the same edits reach
// the same fields whatever the controls are called.

#include "EditorTestSupport.h"
#include "plan/screens/form2022/Plan2022Editor.h"
#include "plan/screens/form2022/Plan2022SecondSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextStream>
#include <gtest/gtest.h>

namespace tesmarin::test {
namespace {

// One stored row, a column a line: "NAME=value", line breaks written as \n.
QString rowText(const StoredPlan& plan) {
    QString text;
    for (const TesmarinColumn& column : tesmarinFields) {
        QString value = column.text != nullptr ? plan.*column.text : QString::number(plan.*column.number);
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"));
        text += QLatin1String(column.name) + QLatin1Char('=') + value + QLatin1Char('\n');
    }
    return text;
}

QString fixture(const QString& name) {
    return QStringLiteral(TESMARIN_FIXTURES_DIR "/plan-rows/") + name + QStringLiteral(".txt");
}

QString readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Compares a stored row with the fixture of the same edits; with
// TESMARIN_PLAN_ROWS_OUT set, also writes the row there (to record rows).
void expectRow(const QString& name, const StoredPlan& plan) {
    const QString row = rowText(plan);
    const QByteArray out = qgetenv("TESMARIN_PLAN_ROWS_OUT");
    if (!out.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(out));
        QFile file(QString::fromLocal8Bit(out) + QLatin1Char('/') + name + QStringLiteral(".txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(row.toUtf8());
    }
    const QString expected = readUtf8(fixture(name));
    ASSERT_FALSE(expected.isEmpty()) << "no fixture " << fixture(name).toStdString();
    const QStringList want = expected.split(QLatin1Char('\n'));
    const QStringList got = row.split(QLatin1Char('\n'));
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << name.toStdString();
}

// With TESMARIN_PLAN_SCREENS set, keeps a picture of a screen there (to
// compare the screens' look before and after a change of their insides).
void keepPicture(QWidget& screen, const QString& name) {
    const QString folder = qEnvironmentVariable("TESMARIN_PLAN_SCREENS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QApplication::processEvents();
    screen.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The controls a person can reach on a screen, in the order the screen made
// them: enabled, writable, shown on their page; the line inside a choice
// list is the list's own.
QList<QWidget*> reachableFields(QWidget& screen) {
    QList<QWidget*> fields;
    for (QWidget* widget : screen.findChildren<QWidget*>()) {
        if (!widget->isEnabled() || !widget->isVisibleTo(&screen))
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            if (line->isReadOnly() || qobject_cast<QComboBox*>(line->parentWidget()) != nullptr)
                continue;
            fields.append(widget);
        } else if (qobject_cast<QCheckBox*>(widget) != nullptr ||
                   qobject_cast<QComboBox*>(widget) != nullptr) {
            fields.append(widget);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            if (!memo->isReadOnly())
                fields.append(widget);
        }
    }
    return fields;
}

// The edits of one pass over one field (pass 0: a new plan, pass 1: the
// stored plan changed again): a digit in a line (every line takes one: a
// month, a day, a count, a value), a tick clicked, the second or third entry
// of a list, a phrase in a memo.
void editField(QWidget* field, int index, int pass) {
    const QString digit = QString::number((index + pass * 4) % 9 + 1);
    if (auto* box = qobject_cast<QCheckBox*>(field)) {
        if (pass == 0 || index % 2 == 0)
            click(box);
    } else if (auto* list = qobject_cast<QComboBox*>(field)) {
        if (list->count() > 0)
            list->setCurrentIndex((1 + pass) % list->count());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
        typeInto(memo, QStringLiteral("目標%1").arg(index));
        QTest::keyClick(memo, Qt::Key_Return);
        typeText(memo, QStringLiteral("行%1").arg(pass));
        memo->clearFocus();
    } else {
        typeInto(field, digit);
        leave(field);
    }
}

class EditorRows : public EditorTest {
protected:
    // Walks every reachable field of both pages of the 2024/2026 editor.
    void drive(PlanEditor& editor, int pass, const QString& picture = QString()) {
        int index = 0;
        for (int page = 0; page < 2; ++page) {
            if (!picture.isEmpty())
                keepPicture(editor, picture + QStringLiteral("-page%1").arg(page + 1));
            for (QWidget* field : reachableFields(editor)) {
                if (!field->isVisible())
                    continue;
                editField(field, index++, pass);
            }
            click(button(editor, "btnNextPage"));
        }
        EXPECT_GT(index, 100);
    }

    void roundTrip(PlanForm form, const QString& name) {
        {
            auto editor = openNew(form);
            drive(*editor, 0, name + QStringLiteral("-empty"));
            saveAndClose(*editor);
        }
        std::optional<StoredPlan> first = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
        ASSERT_TRUE(first.has_value());
        expectRow(name + QStringLiteral("-new"), *first);
        {
            auto editor = openStored(QStringLiteral("20260401"), 1, form);
            drive(*editor, 1, name + QStringLiteral("-stored"));
            saveAndClose(*editor);
        }
        std::optional<StoredPlan> second = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
        ASSERT_TRUE(second.has_value());
        expectRow(name + QStringLiteral("-changed"), *second);
    }
};

TEST_F(EditorRows, The2026EditorStoresTheRowsItStoredBefore) {
    roundTrip(PlanForm::Form2026, QStringLiteral("2026"));
}

TEST_F(EditorRows, The2024EditorStoresTheRowsItStoredBefore) {
    roundTrip(PlanForm::Form2024, QStringLiteral("2024"));
}

class EditorRows2022 : public EditorTest {
protected:
    void drive(QWidget& sheet, int pass, int& index) {
        for (QWidget* field : reachableFields(sheet))
            editField(field, index++, pass);
    }

    void fill(Plan2022Editor& first, int pass) {
        int index = 0;
        keepPicture(first, QStringLiteral("2022-first-pass%1").arg(pass));
        drive(first, pass, index);
        keepPicture(first, QStringLiteral("2022-first-pass%1-filled").arg(pass));
        bool shown = false;
        whenModal<Plan2022SecondSheet>([&](Plan2022SecondSheet& second) {
            shown = true;
            keepPicture(second, QStringLiteral("2022-second-pass%1").arg(pass));
            drive(second, pass, index);
            keepPicture(second, QStringLiteral("2022-second-pass%1-filled").arg(pass));
            click(second.findChild<QPushButton*>(QStringLiteral("btnBack")));
        });
        click(first.findChild<QPushButton*>(QStringLiteral("btnSecondSheet")));
        EXPECT_TRUE(shown);
        EXPECT_GT(index, 80);
        click(first.findChild<QPushButton*>(QStringLiteral("btnClose")));
    }
};

TEST_F(EditorRows2022, The2022EditorStoresTheRowsItStoredBefore) {
    set(settings::data::formRevision, QStringLiteral("1"));
    {
        Plan2022Editor sheet(clinic);
        sheet.openPlan(QStringLiteral("000123"), QString(), 0, 1, 1);
        showActive(&sheet);
        fill(sheet, 0);
    }
    std::optional<StoredPlan> first = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
    ASSERT_TRUE(first.has_value());
    expectRow(QStringLiteral("2022-new"), *first);
    {
        Plan2022Editor sheet(clinic);
        sheet.openPlan(QStringLiteral("000123"), QStringLiteral("20260401"), 1, 0, 2);
        showActive(&sheet);
        fill(sheet, 1);
    }
    std::optional<StoredPlan> second = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
    ASSERT_TRUE(second.has_value());
    expectRow(QStringLiteral("2022-changed"), *second);
}

} // namespace
} // namespace tesmarin::test
