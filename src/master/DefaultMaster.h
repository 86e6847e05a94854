#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// What loading the default master did.
struct DefaultMasterReport {
    QStringList loaded; // one line per load ("傷病名: 52 件")
    bool masterLoaded = false;
    bool phrases2022Loaded = false;
    bool phrases2024Copied = false;
    QString error; // empty on success

    bool ok() const { return error.isEmpty(); }
};

// The small master that ships with the program (compiled in): the disease
// names of diabetes, hypertension and dyslipidaemia with their kinds, the
// modifiers, the excluding codes of the management fee, the 2024 and 2022
// template phrases and a version. A clinic loads the full national master
// files with "tesmarin-admin load-master".
namespace defaultmaster {
QString diseasesFile();
QString diabetesFile();
QString hypertensionFile();
QString dyslipidaemiaFile();
QString modifiersFile();
QString omitFile();
QString phrases2022File();
QString phrases2024File();
QString version();
} // namespace defaultmaster

// Loads the default master into the databases of the current program folder:
// - the master part only when the master database holds no disease,
//   procedure, excluding code or phrase (a new installation), so running it
//   again never loads twice;
// - the 2022 phrases into the clinic table TEIKEI when that is empty;
// - the master's 2024 phrases into the clinic table TEIKEI2024 when that is
//   empty (what the program's start-up would otherwise do).
DefaultMasterReport loadDefaultMaster();

} // namespace tesmarin
