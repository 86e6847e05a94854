#pragma once

#include <QString>

namespace tesmarin {

// The settings the receipt-system import reads (keys and defaults in
// core/AppSettings.h).
struct OrcaSettings {
    QString server;                 // ORCA/Server
    QString database;               // ORCA/Database ("orca")
    QString user;                   // ORCA/User
    QString password;               // ORCA/Pass (never logged nor written to a file)
    bool fetchOutcomeDates = false; // ORCA/TNKDATE = "1"
    bool eraBoxes = false;          // PARAM/NGT = "1": era year and month boxes
    bool eraLists = false;          // PARAM/NGT2 = "1": era year and month lists
    int rounding = 0;               // PARAM/MARUME
    int hospNum = 1;                // ORCA/HospNum: the institution every query is limited to
    // Why ORCA/HospNum cannot be used (not a whole number from 1); empty
    // when it can. An export is refused with it: another institution's
    // number would read no receipt, or another clinic's.
    QString hospNumProblem;

    static OrcaSettings load();
};

// What the last import tells outside callers (section ORCA): FILE, COUNT,
// STATUS, NGT and END, written as the run goes.
namespace OrcaStatus {
void clear();
void setFile(const QString& path);
void setCount(int count);
void setStatus(const QString& status);
void setMonthText(const QString& text);
void setEnd(const QString& value);
QString status();
} // namespace OrcaStatus

// What the password looks like in a log line: a fixed mask that tells
// neither the password nor its length.
QString maskedPassword(const QString& password);

} // namespace tesmarin
