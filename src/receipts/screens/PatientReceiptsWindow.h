#pragma once

#include "db/ClinicRecords.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QTableWidget;

namespace tesmarin {

class SharedAccess;

// The longitudinal view of one patient's target receipts over the imported
// months, computed as the simulation list does.
class TfrmJyuran : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJyuran(SharedAccess& access, QWidget* parent = nullptr);

    void DspSet(const QString& patientNo, int dpi);
    // The set-up of DspSet without the modal loop.
    void InitSet(const QString& patientNo, int dpi);
    // Fills the grid and the label (also when the add-on box changes).
    void DataSet();

    QTableWidget& grid() const { return *m_grid; }
    QString summaryText() const;

private:
    void cellClicked(int row, int column);

    SharedAccess& m_access;
    QString m_patientNo;
    int m_dpi = 96;
    TKnjInfList m_receipts;
    QLabel* m_label;
    QCheckBox* m_dataAddOn;
    QTableWidget* m_grid;
};

} // namespace tesmarin
