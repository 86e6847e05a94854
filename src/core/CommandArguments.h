#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace tesmarin {

// The arguments of one tesmarin-admin command, taken apart with the errors
// said in Japanese: each names the argument and what it accepts. The first
// error is kept; later takes after an error do nothing. A command calls
// refuse() when an error is set: it prints the error and the command's
// usage line and gives exit code 2.
class CommandArguments {
public:
    CommandArguments(QString command, QStringList arguments);

    // "--name VALUE" or "--name=VALUE"; nullopt when absent. A missing or
    // empty value is an error naming what the option takes (what: "ファイル名").
    std::optional<QString> take(const QString& name, const QString& what);
    // An option whose value must be one of choices.
    std::optional<QString> takeChoice(const QString& name, const QStringList& choices);
    // An option whose value must be a whole number from lowest to highest.
    std::optional<int> takeNumber(const QString& name, int lowest, int highest);
    // A flag without a value ("--all"); true when present.
    bool takeFlag(const QString& name);

    // The positional arguments left once the options are taken; an option
    // left among them (one the command does not know) is an error. Exactly
    // `names.size()` are expected; names say what each is ("診療年月
    // (yyyymm)").
    QStringList positional(const QStringList& names);

    // Sets an error (the first one is kept).
    void fail(const QString& error);
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // Prints "tesmarin-admin COMMAND: error" and "使い方: usage" and
    // returns 2.
    int refuse(QTextStream& err, const QString& usage) const;

    // "--name には a、b、c のいずれかを指定してください（指定: x）".
    static QString choiceError(const QString& name, const QStringList& choices, const QString& given);

private:
    QString m_command;
    QStringList m_arguments;
    QString m_error;
};

} // namespace tesmarin
