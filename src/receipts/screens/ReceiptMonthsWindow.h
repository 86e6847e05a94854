#pragma once

#include "receipts/ReceiptImport.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tesmarin {

class SharedAccess;

// The receipt list ("対象レセプト"): imports a month's receipt file and lists
// the imported months; a double-click opens the month's simulation list of
// the configured form revision.
class ReceiptMonthsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReceiptMonthsWindow(SharedAccess& access, QWidget* parent = nullptr);

    void run();
    // Lists the imported months (and reloads the code lists).
    void fillList();
    // Imports the file as long work beside the window (progress panel,
    // キャンセル), repainting the count box on a timer, and tells the user
    // what went wrong, was left out, or how far a cancelled import got.
    ReceiptImportResult importReceiptFile(const QString& file);
    // "レセ電データ選択": asks for a file, imports it, lists the months.
    void chooseAndImportReceiptFile();
    // The double-click on a month row.
    void openSimulationList(int row);

    QTableWidget& grid() const { return *m_grid; }
    QString countText() const;

private:
    SharedAccess& m_access;
    QLineEdit* m_count;
    QTableWidget* m_grid;
    QString m_clickedMonth;
};

// The text of a month row: "令和06年06月 [社] [国] [後]", a mark only for a
// payer kind that has a header (an absent mark leaves its blank).
QString receiptMonthRowText(const QString& month, bool shaho, bool kokuho, bool kouki);

} // namespace tesmarin
