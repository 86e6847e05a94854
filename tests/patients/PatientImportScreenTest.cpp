// The patient import from the selection screen runs beside the window:
// "キャンセル" keeps the patients of the committed transactions and says how
// many, and the import's connections end with it.

#include "PatientTestSupport.h"
#include "db/ClinicStores.h"
#include "patients/PatientImport.h"
#include "patients/screens/PatientSelectionWindow.h"
#include "ui/LongWorkRunner.h"

#include <QPushButton>
#include <QSqlDatabase>
#include <QTimer>
#include <memory>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

QString chartOf(int receipt) {
    return QStringLiteral("%1").arg(500000 + receipt);
}

// A receipt file of `receipts` patients with chart numbers 500001...
QString writePatients(const QString& path, int receipts) {
    QByteArray bytes = "IR,1,13,1,1,,X,202407,00\r\n";
    for (int i = 1; i <= receipts; ++i)
        bytes += "RE," + QByteArray::number(i) + ",1112,202406,A,1,19500101,,,,,,," + chartOf(i).toLatin1() +
                 "\r\n";
    writeFileBytes(path, bytes);
    return path;
}

class PatientImportScreen : public PatientDatabaseTest {
protected:
    RecordingMessenger messages;
};

TEST_F(PatientImportScreen, CancelKeepsThePatientsOfTheCommittedTransactions) {
    const QString file = writePatients(folder.filePath(QStringLiteral("many.UKE")), 6000);
    PatientSelectionWindow screen(access);
    screen.show();
    const QStringList connectionsBefore = QSqlDatabase::connectionNames();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        LongWorkRunner* runner = LongWorkRunner::active();
        if (runner == nullptr || runner->control().done() < 1200)
            return;
        runner->panel()->findChild<QPushButton*>(QStringLiteral("btnLongWorkCancel"))->click();
        poll.stop();
    });
    poll.start();

    const PatientImportResult result = screen.importPatientFile(file);

    ASSERT_TRUE(result.cancelled);
    EXPECT_FALSE(result.complete());
    const int kept = result.stored + result.replaced;
    // Whole transactions, at least those before the one being read at the
    // cancel, not all.
    EXPECT_EQ(kept % PatientImporter::defaultBatchSize, 0) << kept;
    EXPECT_GE(kept, 1000);
    EXPECT_LT(kept, 6000);
    EXPECT_EQ(patientCount(), kept);
    EXPECT_EQ(patient(chartOf(kept)).PATIENT_NO.trimmed(), chartOf(kept));
    PatientRecord next;
    next.PATIENT_NO = chartOf(kept + 1);
    EXPECT_FALSE(clinic().patients.find(next));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(
        QStringLiteral(
            "キャンセルしたため、患者の登録を途中で中止しました。\n登録できた患者: %1件\n\n【取込結果】\n")
            .arg(kept)))
        << messages.texts().first().toStdString();
    EXPECT_EQ(QSqlDatabase::connectionNames(), connectionsBefore);
}

} // namespace
