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
    bool ask();

    // The set-up of ask without the modal loop (tests show the dialog).
    void prepare();
    // Rebuilds the list from the doctor table.
    void rebuildList();

    void onAddClicked();    // 登録
    void onDeleteClicked(); // 削除
    void onCloseClicked();  // 閉じる

    DoctorRecords m_names;

private:
    ClinicStores& m_access;
    QLineEdit* m_entry = nullptr;
    QTableWidget* m_grid = nullptr;
};

} // namespace tesmarin
