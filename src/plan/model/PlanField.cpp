/*
 * Converts between PlanField values and their names. Both directions use the one X-macro list, so
 * a field's enum value is its index in kNames.
 */
#include "plan/model/PlanField.h"

#include <QHash>
#include <iterator>

namespace tesmarin {

namespace {

constexpr const char* kNames[] = {
#define TESMARIN_PLAN_FIELD_NAME(name) #name,
    TESMARIN_PLAN_FIELDS(TESMARIN_PLAN_FIELD_NAME)
#undef TESMARIN_PLAN_FIELD_NAME
};

} // namespace

QString planFieldName(PlanField field) {
    return QLatin1String(kNames[static_cast<int>(field)]);
}

std::optional<PlanField> planFieldNamed(QStringView name) {
    // The lookup table is built once, on the first call. Matching is exact and case-sensitive, and
    // a name not in the list gives nullopt.
    static const QHash<QString, PlanField> fields = [] {
        QHash<QString, PlanField> byName;
        for (int i = 0; i < int(std::size(kNames)); ++i)
            byName.insert(QLatin1String(kNames[i]), static_cast<PlanField>(i));
        return byName;
    }();
    const auto found = fields.constFind(name.toString());
    if (found == fields.cend())
        return std::nullopt;
    return found.value();
}

} // namespace tesmarin
