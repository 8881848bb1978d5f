#pragma once
// The one error type of the program: it carries the message the user sees.
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Raised for files the program cannot open or read ("Cannot open file ...").
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};
