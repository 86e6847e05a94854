/*
 * Keeps texts, ticks and list positions in three hashes keyed by the field's integer value. A
 * field never set reads as empty text, unticked and position -1. merge overwrites with the other's
 * values.
 */
#include "plan/shared/PlanScreenValues.h"

namespace tesmarin {

QString PlanScreenValues::text(PlanField field) const {
    return m_texts.value(key(field));
}

bool PlanScreenValues::checked(PlanField field) const {
    return m_checks.value(key(field), false);
}

int PlanScreenValues::choice(PlanField field) const {
    return m_choices.value(key(field), -1);
}

void PlanScreenValues::merge(const PlanScreenValues& other) {
    m_texts.insert(other.m_texts);
    m_checks.insert(other.m_checks);
    m_choices.insert(other.m_choices);
}

} // namespace tesmarin
