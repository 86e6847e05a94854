#pragma once

// The values behind the settings screens (DetailedSettingsWindow, StartupSettingsDialog,
// NetworkSettingsDialog, ChartNumberSettingsDialog): each screen's keys are read in one load() and written in
// one save(), so the screens never touch user.ini themselves.

#include <QString>
#include <QStringList>

namespace tesmarin {

// "詳細設定". Choice lists are item indexes (-1: nothing chosen, which is
// what an out-of-range stored value shows; saving leaves such a key alone).
struct DetailedSettings {
    int versionIndex = 0;  // Data/VERSION - 1: "2022版", "2024版", "2026版"
    QString databaseName;  // Data/DataBaseName
    QString masterName;    // Data/DataBaseName2
    QString receiptFolder; // PARAM/RECEIPT
    QString pdfFolder;     // PARAM/PDF
    int masterUpdate = 1; // PARAM/MASTER: 0 "自動更新" (1), 1 "手動更新" (0), 2 "ボタン更新" (2)
    int dateIndex = 0;    // Data/EDATE - 1: "作成日を印刷する", "空欄にする"
    int printIndex = 0;   // PARAM/PRINT - 1: "直接印刷", "プレビュー表示"
    QString server;       // Data/Server, shown in a hidden box and never saved

    static DetailedSettings load();
    void save() const;
};

// "起動時設定": a box is ticked when its key reads as the integer 1.
struct StartupSettings {
    bool hideTenThousandSteps = false; // PARAM/KBN3 "１日１万歩は表記しない"
    bool resizableScreens = false;     // PARAM/MAX "主要な画面の最大化最小化を有効にする"

    static StartupSettings load();
    // "1" for a ticked box, an empty value for an unticked one.
    void save() const;
};

// "ネットワーク設定": where the clinic and master databases are.
enum class DatabaseHost {
    Embedded,      // no server: this workstation opens the files itself (Server empty)
    ThisComputer,  // "ローカル(自端末)": a server on this workstation ("localhost")
    OtherComputer, // "他のコンピュータ": a server elsewhere
};

struct NetworkSettings {
    DatabaseHost host = DatabaseHost::Embedded;
    // For OtherComputer: the four parts of a plain dotted address, or, when
    // the stored server is a host name or carries a port, the whole value in
    // serverName (the parts then stay empty).
    QStringList addressParts{QString(), QString(), QString(), QString()};
    QString serverName;
    QString dataPath;   // Data/DataBaseName
    QString masterPath; // Data/DataBaseName2

    static NetworkSettings load();

    // The value written to Data/Server and Data/Server2.
    QString serverValue() const;

    // The first check that fails on "閉じる", in the screen's order: master
    // path present and an existing file, data path likewise, master path
    // naming "TMST.FDB", data path naming "TESMARIN.FDB". The existence
    // checks are made only for a database this computer can see (no server
    // or a server here); a server elsewhere sees paths this computer cannot.
    enum class Problem { None, MasterLocation, DataLocation, MasterName, DataName };
    Problem check() const;

    // Writes the paths and both servers, then the lines of SYSTEM.log.
    void save() const;
};

QString networkProblemMessage(NetworkSettings::Problem problem);

// Splits a stored Data/Server value for the screen: a plain dotted IPv4
// address goes into the four parts, anything else (a host name, an address
// with a port) into serverName as it is.
void splitServerForDisplay(const QString& server, QStringList& parts, QString& serverName);

// "カルテ番号設定": the positions of the displayed part of a chart number.
struct ChartNumberSettings {
    QString startPos; // PARAM/STARTPOS
    QString endPos;   // PARAM/ENDPOS

    // The boxes as stored; empty for a key that is missing and for values
    // that choose no position (an end of 0, then a start of 0).
    static ChartNumberSettings load();
    // Both boxes trimmed; empty boxes write empty values (no cut).
    void save() const;

    // A click in the sample field at a caret offset: the start box takes it
    // when empty, else the end box when empty, else nothing changes.
    void placeClick(int caretOffset);
};

// The chart-number field (field 13 counted from 0, untrimmed) of the first
// RE record of a receipt file; empty when the file has no RE record. error
// is set, and the field empty, when the file cannot be read.
struct ReceiptChartSample {
    QString field;
    QString error;
};
ReceiptChartSample readFirstReceiptChartField(const QString& file);

} // namespace tesmarin
