/*
 * Builds the text a DbError carries: the database's label joined to a fixed phrase, and a second
 * line with the reason only when the trimmed reason is not blank.
 */
#include "db/DbError.h"

namespace tesmarin {

namespace {
QString composeMessage(const QString& databaseLabel, const QString& reason) {
    QString text = databaseLabel + QStringLiteral("にアクセスできません。");
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral("\n理由: ") + reason.trimmed();
    return text;
}
} // namespace

DbError::DbError(const QString& databaseLabel, const QString& reason, const QString& statement)
    : TesmarinError(composeMessage(databaseLabel, reason)), m_databaseLabel(databaseLabel), m_reason(reason),
      m_statement(statement) {}

} // namespace tesmarin
