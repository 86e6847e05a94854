#pragma once

#include <QString>
#include <stdexcept>

namespace tesmarin {

// Base of the program's own exceptions: carries a message a clinic can read.
class TesmarinError : public std::runtime_error {
public:
    explicit TesmarinError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A text that must be a number or a date was not ("'x' is not a valid date").
class ConversionError : public TesmarinError {
public:
    using TesmarinError::TesmarinError;
};

// A file could not be opened, read or written.
class FileError : public TesmarinError {
public:
    using TesmarinError::TesmarinError;
};

} // namespace tesmarin
