#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace tesmarin {

class MasterStore;
struct ReceiptDetail;

// The receipt detail ("レセプト詳細"): one receipt as it stands in the stored
// receipt file, with names from the master.
class ReceiptDetailWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReceiptDetailWindow(MasterStore& master, QWidget* parent = nullptr);

    // Shows the receipt's lines (RE first) modally; with no lines shows the
    // warning "表示する内容がありません" instead.
    void run(const QStringList& lines, int diseaseKind, int dpi, bool printFlag);
    // The set-up of run without the modal loop; false when there is
    // nothing to show.
    bool loadData(const QStringList& lines, int diseaseKind, int dpi, bool printFlag);

    QTableWidget& diseaseGrid() const { return *m_diseases; }
    QTableWidget& procedureGrid() const { return *m_procedures; }
    QString conditionText() const;

private:
    QLineEdit* box(const char* name);
    void showDetail(const ReceiptDetail& detail);

    MasterStore& m_master;
    QLabel* m_month;
    QLabel* m_age;
    QLabel* m_condition;
    QLabel* m_kind;
    QCheckBox* m_print;
    QTableWidget* m_diseases;
    QTableWidget* m_procedures;
};

} // namespace tesmarin
