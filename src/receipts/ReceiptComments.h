#pragma once

#include <QString>

namespace tesmarin {

class MasterStore;

// The text of a comment line of a receipt (commentText): comment code, its data
// and the receipt's month "yyyymm". Names come from the master row of the
// code valid on the last day of the month; where a rule needs the name and
// the master has none, the text is empty. Code families: 81 the data; 82 the
// name; 830 name and data; 831 name, "；" and the name of the code written in
// the data; 89 the modifier names of the data (prefixes, then those
// beginning with 8); 840 the name with the data written into its embedded
// fields; 842 name, "；", data; 850 a date; 851 a time; 852 minutes.
QString commentText(MasterStore& master, const QString& code, const QString& data, const QString& month);

// The last day "yyyymmdd" of a month "yyyymm"; empty when it is not one.
QString lastDayOfMonth(const QString& month);

} // namespace tesmarin
