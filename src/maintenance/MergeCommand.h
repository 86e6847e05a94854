#pragma once

#include <QStringList>
#include <QTextStream>

namespace tesmarin {

// tesmarin-admin merge FOLDER [--all]: lists the plans of the transfer copy
// in FOLDER that this workstation's database lacks; with --all adds them
// after a system back-up and prints the patients and plans added.
int mergeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace tesmarin
