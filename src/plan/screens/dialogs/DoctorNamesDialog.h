#pragma once

#include "db/ClinicRecords.h"

#include <QDialog>

class QLineEdit;
class QTableWidget;

namespace tesmarin {

class ClinicStores;

// "医師氏名": the doctor names offered by the plan editors; register and
// delete names.
class DoctorNamesDialog : public QDialog {
    Q_OBJECT
public:
    explicit DoctorNamesDialog(ClinicStores& access, QWidget* parent = nullptr);

    // Shows the list modally; the caller rereads the doctor table afterwards.
    bool DspSet();

    // The set-up of DspSet without the modal loop (tests show the dialog).
    void InitSet();
    // Rebuilds the list from the doctor table.
    void DataSet();

    void Button1Click(); // 登録
    void Button2Click(); // 削除
    void Button3Click(); // 閉じる

    DoctorRecords mlsDList;

private:
    ClinicStores& m_access;
    QLineEdit* m_entry = nullptr;
    QTableWidget* m_grid = nullptr;
};

} // namespace tesmarin
