#pragma once

#include "core/Errors.h"

namespace tesmarin {

// A database could not be reached or a statement failed. The message names
// the database and the engine's reason, so the error box tells the clinic
// what to check; statement texts stay in the log, never in the box.
class DbError : public TesmarinError {
public:
    DbError(const QString& databaseLabel, const QString& reason, const QString& statement = QString());

    const QString& databaseLabel() const { return m_databaseLabel; }
    const QString& reason() const { return m_reason; }
    const QString& statement() const { return m_statement; }
    // The reason, or the whole message when the error carries none: the
    // text a log line or an import's outcome gives.
    const QString& reasonOrMessage() const { return m_reason.isEmpty() ? message() : m_reason; }

private:
    QString m_databaseLabel;
    QString m_reason;
    QString m_statement;
};

} // namespace tesmarin
