#pragma once

// A fresh installed program folder with the clinic store open, shared by the
// store tests.

#include "DbTestSupport.h"
#include "db/ClinicStores.h"
#include "db/SqlConnection.h"
#include "db/TableDefinitions.h"

#include <gtest/gtest.h>

namespace tesmarin::test {

class ClinicStoreTest : public ::testing::Test {
protected:
    // Runs a statement directly on the clinic connection (rows the stores
    // cannot write, such as NULL columns) and fails the test when it fails.
    void exec(const QString& sql) {
        ASSERT_TRUE(clinic.connection().change(sql)) << sql.toStdString() << "\n"
                                                     << clinic.connection().lastError().toStdString();
    }

    InstalledFolder folder;
    Connections dataModule;
    ClinicStores clinic{dataModule};
};

// Width of a TESMARIN text column.
inline int tesmarinWidth(std::size_t position) {
    return tesmarinColumns()[position].width;
}

// A plan whose every field holds a value no other field holds: texts start
// with "①髙" and the position, cut to the column's width; integers are
// distinct, some negative.
inline StoredPlan distinctPlan() {
    StoredPlan plan;
    for (std::size_t i = 0; i < tesmarinFields.size(); ++i) {
        const TesmarinColumn& column = tesmarinFields[i];
        if (column.text != nullptr)
            plan.*column.text =
                (QStringLiteral("①髙%1").arg(i + 1) + QLatin1String(column.name)).left(tesmarinWidth(i));
        else
            plan.*column.number = (i % 2 == 0 ? 1 : -1) * static_cast<int>(1000 + i * 7);
    }
    return plan;
}

inline StoredPlan planOf(const QString& patientNo, const QString& kdate, int cnt = 1, int count = 1) {
    StoredPlan plan;
    plan.PATIENT_NO = patientNo;
    plan.KDATE = kdate;
    plan.CNT = cnt;
    plan.COUNT = count;
    plan.PATIENT_NM = QStringLiteral("髙橋①子");
    plan.RDATE = QStringLiteral("20240401");
    plan.RTIME = QStringLiteral("090000");
    return plan;
}

} // namespace tesmarin::test
