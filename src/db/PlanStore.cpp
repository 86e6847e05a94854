// Treatment plans (table TESMARIN) of the clinic database.

#include "db/ClinicStoreRows.h"
#include "db/ClinicStores.h"
#include "db/DbError.h"
#include "db/RowReader.h"

#include <QSqlRecord>

namespace tesmarin {

namespace clinicrows {

// Looks each tesmarinFields column up in the result layout once, so read() needs no name lookup
// per row. Every missing column is gathered first, so one DbError names all of them together with
// the statement.
TesmarinRowReader::TesmarinRowReader(const QSqlQuery& query, const SqlConnection& connection,
                                     const QString& sql)
    : m_query(query) {
    const QSqlRecord layout = query.record();
    QStringList missing;
    for (std::size_t i = 0; i < tesmarinFields.size(); ++i) {
        const QLatin1String name(tesmarinFields[i].name);
        // m_index follows the order of tesmarinFields, and read() pairs them through the same i.
        m_index[i] = layout.indexOf(name);
        if (m_index[i] < 0)
            missing.append(name);
    }
    // Reading half a plan would print and save it without these columns:
    // the upgrade must have run before any plan is read.
    if (!missing.isEmpty())
        throw DbError(connection.label(),
                      QStringLiteral("TESMARIN に列がありません: ") + missing.join(QStringLiteral(", ")),
                      sql);
}

// Each column entry holds either a text or a number member pointer, and that picks the branch. A
// NULL in a base column leaves the record's value as passed. A NULL in a column added by the
// upgrade resets it to empty or 0. For example, CHAR text "AB  " is stored as "AB".
void TesmarinRowReader::read(StoredPlan& record) const {
    for (std::size_t i = 0; i < tesmarinFields.size(); ++i) {
        const TesmarinColumn& column = tesmarinFields[i];
        // Columns from tesmarinBaseColumnCount on are the ones the upgrade added.
        const bool addedByUpgrade = i >= tesmarinBaseColumnCount;
        const int index = m_index[i];
        const bool isNull = m_query.isNull(index);
        if (column.text != nullptr) {
            QString& field = record.*column.text;
            if (!isNull) {
                field = m_query.value(index).toString();
                // CHAR columns come back padded with blanks.
                while (!field.isEmpty() && field.back() == QLatin1Char(' '))
                    field.chop(1);
            } else if (addedByUpgrade) {
                field.clear();
            }
        } else {
            int& field = record.*column.number;
            if (!isNull)
                field = m_query.value(index).toInt();
            else if (addedByUpgrade)
                field = 0;
        }
    }
}

QString tesmarinInsertStatement() {
    // Built once on the first call from tesmarinFields. Column i gets :Act(i+1), so with fields A,
    // B and C the result is insert into "TESMARIN" ("A", "B", "C") values (:Act1, :Act2, :Act3).
    static const QString statement = [] {
        QStringList columns;
        QStringList parameters;
        for (std::size_t i = 0; i < tesmarinFields.size(); ++i) {
            columns.append(QLatin1Char('"') + QLatin1String(tesmarinFields[i].name) + QLatin1Char('"'));
            parameters.append(QStringLiteral(":Act%1").arg(i + 1));
        }
        return QStringLiteral("insert into \"TESMARIN\" (") + columns.join(QStringLiteral(", ")) +
               QStringLiteral(") values (") + parameters.join(QStringLiteral(", ")) + QLatin1Char(')');
    }();
    return statement;
}

SqlParams tesmarinInsertParams(const StoredPlan& record) {
    SqlParams params;
    params.reserve(static_cast<qsizetype>(tesmarinFields.size()));
    for (std::size_t i = 0; i < tesmarinFields.size(); ++i) {
        const TesmarinColumn& column = tesmarinFields[i];
        // Uses the same i+1 numbering as tesmarinInsertStatement, so parameter and column stay
        // paired while both loop over tesmarinFields.
        const QString name = QStringLiteral("Act%1").arg(i + 1);
        if (column.text != nullptr)
            params.append({name, record.*column.text});
        else
            params.append({name, record.*column.number});
    }
    return nonNullTexts(std::move(params));
}

// The key is PATIENT_NO, plus KDATE when KDATE holds more than blanks. With a blank KDATE the
// first row of that patient, in the engine's order, fills the record.
bool getTesmarin(SqlConnection& connection, StoredPlan& record) {
    QString sql = QStringLiteral("SELECT * FROM \"TESMARIN\" where \"PATIENT_NO\"=:sData1");
    SqlParams params{{QStringLiteral("sData1"), record.PATIENT_NO}};
    if (!record.KDATE.trimmed().isEmpty()) {
        sql += QStringLiteral("\nand \"KDATE\"=:sData2");
        params.append({QStringLiteral("sData2"), record.KDATE});
    }
    QSqlQuery query = connection.select(sql, nonNullTexts(params));
    // The reader is built before next(), so missing columns throw even when no row matches.
    const TesmarinRowReader reader(query, connection, sql);
    if (!query.next())
        return false;
    reader.read(record);
    return true;
}

// Appends a fresh StoredPlan per row without clearing the list. True only when this query returned
// a row.
bool appendPlans(SqlConnection& connection, const QString& sql, const SqlParams& params,
                 StoredPlanList& list) {
    QSqlQuery query = connection.select(sql, nonNullTexts(params));
    const TesmarinRowReader reader(query, connection, sql);
    bool any = false;
    while (query.next()) {
        StoredPlan record;
        reader.read(record);
        list.append(record);
        any = true;
    }
    return any;
}

} // namespace clinicrows

namespace {
// kind 1 sorts each patient's plans by KDATE ascending and kind 2 by KDATE descending; any other
// value adds no ORDER BY.
QString orderOfKind(int kind) {
    if (kind == 1)
        return QStringLiteral("\nOrder by PATIENT_NO,KDATE ");
    if (kind == 2)
        return QStringLiteral("\nOrder by PATIENT_NO,KDATE desc");
    return QString();
}

const QString deleteStatement =
    QStringLiteral("delete from \"TESMARIN\" where \"PATIENT_NO\"=:sData1 and \"KDATE\"=:sData2");

// Fills :sData1 and :sData2 of deleteStatement with the plan's PATIENT_NO and KDATE.
SqlParams keyOf(const StoredPlan& plan) {
    return {{QStringLiteral("sData1"), plan.PATIENT_NO}, {QStringLiteral("sData2"), plan.KDATE}};
}
} // namespace

bool PlanStore::find(StoredPlan& record) {
    return clinicrows::getTesmarin(connection(), record);
}

// Tests only whether a row exists and reads no column, so the upgrade column check of
// TesmarinRowReader is not made here.
bool PlanStore::hasPlan(const QString& patientNo) {
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"TESMARIN\" where \"PATIENT_NO\"=:sData1"),
                             {{QStringLiteral("sData1"), patientNo}});
    return query.next();
}

bool PlanStore::listOfPatient(const QString& patientNo, int kind, StoredPlanList& list) {
    return clinicrows::appendPlans(connection(),
                                   QStringLiteral("SELECT * FROM \"TESMARIN\" where \"PATIENT_NO\"=:sData1") +
                                       orderOfKind(kind),
                                   {{QStringLiteral("sData1"), patientNo}}, list);
}

// kind picks the order as orderOfKind does. Since there is one entry per plan row, a patient with
// several plans appears several times.
bool PlanStore::listChartNumbers(int kind, QStringList& list) {
    QString sql = QStringLiteral("SELECT \"PATIENT_NO\" FROM \"TESMARIN\"");
    if (kind == 1)
        sql += QStringLiteral("\nOrder by \"PATIENT_NO\"");
    else if (kind == 2)
        sql += QStringLiteral("\nOrder by \"PATIENT_NO\" desc");
    QSqlQuery query = select(sql);
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        QString patientNo;
        row.read("PATIENT_NO", patientNo);
        list.append(patientNo);
        any = true;
    }
    return any;
}

bool PlanStore::listAll(StoredPlanList& list) {
    // Unlike listOfPatient, the order here is fixed, whatever the caller wants.
    return clinicrows::appendPlans(
        connection(), QStringLiteral("SELECT * FROM \"TESMARIN\" Order by PATIENT_NO,KDATE"), {}, list);
}

bool PlanStore::remove(const StoredPlan& record) {
    return change(deleteStatement, keyOf(record));
}

bool PlanStore::latestDateAndCount(const QString& patientNo, QString& creationDate, int& count) {
    // Reset first, so a patient without plans gets count 0, while creationDate keeps the caller's
    // value.
    count = 0;
    const QString sql = QStringLiteral(
        "SELECT * FROM \"TESMARIN\" where \"PATIENT_NO\"=:sData1\nOrder by PATIENT_NO,KDATE desc");
    // KDATE descending puts the newest plan first, and only that row is read.
    QSqlQuery query = select(sql, {{QStringLiteral("sData1"), patientNo}});
    if (!query.next())
        return false;
    const RowReader row(query);
    row.read("KDATE", creationDate);
    row.read("COUNT", count);
    return true;
}

} // namespace tesmarin
