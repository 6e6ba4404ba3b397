#pragma once

#include <stdexcept>
#include <string>

// The error kinds the model raises. Callers catch `Exception` to show any of them
// in the standard error box; the kinds let a caller react to one case only.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read, seek, write or cut that failed after the file was opened.
class EInOutError : public Exception {
public:
    EInOutError(int code, const std::string &message) : Exception(message), ErrorCode(code) {}
    int ErrorCode;
};

// A file that could not be opened for reading (a playlist, say).
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A bad index into a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// A value outside what a conversion accepts (a time of 24 hours or more).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Raised from inside a long operation to stop it quietly: the caller keeps what was
// done before it and shows no message.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// "<what>: <strerror(code)>", the message every file error carries.
std::string SysErrorMessage(int code);
