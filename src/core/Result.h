#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// What an operation that a screen calls reports: success, or failure with
// the text to show the user. Lower layers raise DbError / FileError; the
// logic a screen calls catches them and hands back a Result, so no exception
// has to cross Qt's event handling. Warnings are problems that did not stop
// the operation (a setting that could not be remembered) and are shown after
// it.
class [[nodiscard]] Result {
public:
    Result() = default;
    static Result failure(const QString& message) {
        Result result;
        result.m_failed = true;
        result.m_error = message;
        return result;
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }

    const QStringList& warnings() const { return m_warnings; }
    void addWarning(const QString& warning) { m_warnings.append(warning); }

private:
    bool m_failed = false;
    QString m_error;
    QStringList m_warnings;
};

} // namespace tesmarin
