#include "PrintTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace tesmarin::test {

TTESMARIN particularsOnly(const QString& chartNo) {
    TTESMARIN plan;
    plan.PATIENT_NO = chartNo;
    plan.KDATE = QStringLiteral("20240401");
    plan.PDATE = plan.KDATE;
    plan.CNT = 1;
    plan.COUNT = 1;
    plan.PATIENT_NM = QStringLiteral("見本　花子");
    plan.SEX = 2;
    plan.BIRTHDAY = QStringLiteral("19580615");
    return plan;
}

QHash<QString, QString> fillState(const Report& report) {
    QHash<QString, QString> state;
    for (const ReportObject* object : report.objects()) {
        QString value;
        switch (object->kind) {
        case ReportObjectKind::CheckBox:
            value = object->visible ? (object->checked ? QStringLiteral("checked") : QString())
                                    : QStringLiteral("hidden");
            break;
        case ReportObjectKind::Ellipse:
            value = object->visible ? QStringLiteral("shown") : QString();
            break;
        case ReportObjectKind::Text:
            value = object->visible ? object->text : QStringLiteral("hidden");
            break;
        default:
            value = object->visible ? QString() : QStringLiteral("hidden");
            break;
        }
        state.insert(object->name, value);
    }
    return state;
}

QHash<QString, QString> changedObjects(const Report& before, const Report& after) {
    const QHash<QString, QString> a = fillState(before);
    const QHash<QString, QString> b = fillState(after);
    QHash<QString, QString> changed;
    for (auto it = b.constBegin(); it != b.constEnd(); ++it) {
        if (a.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    return changed;
}

bool closeModalDialogWhile(const char* className, const std::function<void()>& action,
                           const std::function<void(QWidget*)>& inspect) {
    bool seen = false;
    QTimer timer;
    QElapsedTimer clock;
    clock.start();
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->inherits(className) && !seen) {
            seen = true;
            if (inspect)
                inspect(modal);
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        }
        // A dialog that never comes must not hang the test run.
        if (!seen && modal != nullptr && clock.elapsed() > 20000)
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
    timer.start();
    action();
    timer.stop();
    return seen;
}

void fillReportTable(const QString& file, const QList<QStringList>& rows) {
    const QString name = QStringLiteral("print-test-rep");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("delete from REP")));
        ASSERT_TRUE(db.transaction());
        for (const QStringList& row : rows) {
            QStringList placeholders;
            for (int i = 1; i <= 15; ++i)
                placeholders.append(QStringLiteral(":Data%1").arg(i));
            ASSERT_TRUE(
                query.prepare(QStringLiteral("insert into REP (LINE1, LINE2, LINE3, LINE4, LINE5, LINE6, "
                                             "LINE7, LINE8, LINE9, LINE10, LINE11, LINE12, LINE13, "
                                             "LINE14, LINE15) values (") +
                              placeholders.join(QStringLiteral(", ")) + QLatin1Char(')')));
            for (int i = 1; i <= 15; ++i)
                query.bindValue(QStringLiteral(":Data%1").arg(i), row.value(i - 1, QStringLiteral("")));
            ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        }
        ASSERT_TRUE(db.commit());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace tesmarin::test
