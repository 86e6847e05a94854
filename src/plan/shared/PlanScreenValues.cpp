#include "plan/shared/PlanScreenValues.h"

namespace tesmarin {

QString PlanScreenValues::text(const char* name) const {
    return m_texts.value(QString::fromLatin1(name));
}

bool PlanScreenValues::checked(const char* name) const {
    return m_checks.value(QString::fromLatin1(name), false);
}

int PlanScreenValues::choice(const char* name) const {
    return m_choices.value(QString::fromLatin1(name), -1);
}

} // namespace tesmarin
