/*
 * Parses one command's argument list by consuming it: each take, takeChoice, takeNumber and
 * takeFlag removes what it matches from m_arguments. positional() must therefore come last, and it
 * sees only what no option claimed. Errors go through fail(), which keeps the first one; ok(),
 * error() and refuse() report it.
 */
#include "core/CommandArguments.h"

#include <utility>

namespace tesmarin {

CommandArguments::CommandArguments(QString command, QStringList arguments)
    : m_command(std::move(command)), m_arguments(std::move(arguments)) {}

std::optional<QString> CommandArguments::take(const QString& name, const QString& what) {
    for (qsizetype i = 0; i < m_arguments.size(); ++i) {
        const QString& argument = m_arguments.at(i);
        std::optional<QString> value;
        if (argument == name) {
            // The next word counts as the value only when it does not start with "--". So "--out
            // --all" leaves "--all" in place and gives "--out" an empty value, which is an error.
            if (i + 1 < m_arguments.size() && !m_arguments.at(i + 1).startsWith(QLatin1String("--"))) {
                value = m_arguments.at(i + 1);
                m_arguments.remove(i, 2);
            } else {
                m_arguments.remove(i);
                value = QString();
            }
        } else if (argument.startsWith(name + QLatin1Char('='))) {
            value = argument.mid(name.size() + 1);
            m_arguments.remove(i);
        } else {
            continue;
        }
        // A value of only blanks counts as missing, as does "--name=". The loop ends at the first
        // match, so a repeated option stays in the list and positional() later rejects it as
        // unknown.
        if (value->trimmed().isEmpty()) {
            fail(name + QStringLiteral(" の後に") + what + QStringLiteral("を指定してください"));
            return std::nullopt;
        }
        return value;
    }
    return std::nullopt;
}

QString CommandArguments::choiceError(const QString& name, const QStringList& choices, const QString& given) {
    return name + QStringLiteral(" には ") + choices.join(QStringLiteral("、")) +
           QStringLiteral(" のいずれかを指定してください（指定: ") + given + QStringLiteral("）");
}

std::optional<QString> CommandArguments::takeChoice(const QString& name, const QStringList& choices) {
    const std::optional<QString> value =
        take(name, choices.join(QStringLiteral("、")) + QStringLiteral(" のいずれか"));
    if (!value)
        return std::nullopt;
    if (!choices.contains(*value)) {
        fail(choiceError(name, choices, *value));
        return std::nullopt;
    }
    return value;
}

std::optional<int> CommandArguments::takeNumber(const QString& name, int lowest, int highest) {
    const QString accepts = QStringLiteral("%1 から %2 までの整数").arg(lowest).arg(highest);
    const std::optional<QString> value = take(name, accepts);
    if (!value)
        return std::nullopt;
    bool number = false;
    const int parsed = value->toInt(&number);
    // toInt fails on text that is not a number. With lowest 1 and highest 12, "13" gives "--name
    // には 1 から 12 までの整数を指定してください（指定: 13）".
    if (!number || parsed < lowest || parsed > highest) {
        fail(name + QStringLiteral(" には ") + accepts + QStringLiteral("を指定してください（指定: ") +
             *value + QStringLiteral("）"));
        return std::nullopt;
    }
    return parsed;
}

bool CommandArguments::takeFlag(const QString& name) {
    // removeAll drops every copy, so a repeated flag never reaches positional().
    return m_arguments.removeAll(name) > 0;
}

QStringList CommandArguments::positional(const QStringList& names) {
    // After an earlier error nothing more is checked, so that error stays the one reported.
    if (!ok())
        return {};
    for (const QString& argument : std::as_const(m_arguments)) {
        if (argument.startsWith(QLatin1String("--"))) {
            fail(QStringLiteral("知らないオプションです: ") + argument);
            return {};
        }
    }
    // Unknown options are rejected before the count is checked. A short list names the first
    // missing argument: names {"診療年月 (yyyymm)"} with nothing left gives "診療年月 (yyyymm)を指定してください".
    if (m_arguments.size() < names.size()) {
        fail(names.at(m_arguments.size()) + QStringLiteral("を指定してください"));
        return {};
    }
    if (m_arguments.size() > names.size()) {
        fail(QStringLiteral("余分な引数があります: ") + m_arguments.at(names.size()));
        return {};
    }
    return m_arguments;
}

void CommandArguments::fail(const QString& error) {
    if (m_error.isEmpty())
        m_error = error;
}

int CommandArguments::refuse(QTextStream& err, const QString& usage) const {
    err << "tesmarin-admin " << m_command << ": " << m_error << Qt::endl;
    err << "使い方: " << usage << Qt::endl;
    return 2;
}

} // namespace tesmarin
