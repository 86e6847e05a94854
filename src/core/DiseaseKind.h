#pragma once

#include <QString>

namespace tesmarin {

// The name of a lifestyle-disease kind as the lists and the plan show it (a
// patient's main disease SYUBYO, a receipt's kind BKBN, a master disease's
// SSKBN): 1 "糖尿病", 2 "高血圧症", 3 "脂質異常症"; empty otherwise.
QString diseaseKindName(int kind);

} // namespace tesmarin
