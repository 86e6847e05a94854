#include "plan/model/PlanField.h"

namespace tesmarin {

QString planFieldName(PlanField field) {
    static const char* const names[] = {
#define TESMARIN_PLAN_FIELD_NAME(name) #name,
        TESMARIN_PLAN_FIELDS(TESMARIN_PLAN_FIELD_NAME)
#undef TESMARIN_PLAN_FIELD_NAME
    };
    return QLatin1String(names[static_cast<int>(field)]);
}

} // namespace tesmarin
