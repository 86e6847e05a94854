/*
 * Maps the kind numbers 1 to 3 to their disease names; any other number gives an empty string.
 */
#include "core/DiseaseKind.h"

namespace tesmarin {

QString diseaseKindName(int kind) {
    switch (kind) {
    case 1:
        return QStringLiteral("糖尿病");
    case 2:
        return QStringLiteral("高血圧症");
    case 3:
        return QStringLiteral("脂質異常症");
    default:
        return QString();
    }
}

} // namespace tesmarin
