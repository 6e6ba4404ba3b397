#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

// A message as a fixed text, marked QT_TRANSLATE_NOOP("Exception", ...), with "%1" .. "%9"
// standing for its data: the window shows the fixed text translated (ShownErrorText).
struct TErrorText {
    TErrorText(const char *Text, std::initializer_list<std::string> Args) : Text(Text), Args(Args) {}
    const char *Text;
    std::vector<std::string> Args;
};

// The error kinds the model raises. Callers catch `Exception` to show any of them
// in the standard error box; the kinds let a caller react to one case only.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // what() is the fixed text with the data in.
    explicit Exception(const TErrorText &Message);

    // The message's fixed text and data; none for a message given whole.
    const char *FixedText() const { return m_FixedText; }
    const std::vector<std::string> &Args() const { return m_Args; }

private:
    const char *m_FixedText = nullptr;
    std::vector<std::string> m_Args;
};

// A read, seek, write or cut that failed after the file was opened.
class EInOutError : public Exception {
public:
    EInOutError(int code, const std::string &message) : Exception(message), ErrorCode(code) {}
    EInOutError(int code, const TErrorText &message) : Exception(message), ErrorCode(code) {}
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

// The system's reason for an errno, as strerror gives it ("Permission denied").
std::string SysErrorMessage(int code);

// Every error about a file says what failed, on what, and the system's reason, in one
// shape: "Unable to read /music/a.mp3: Permission denied". The window shows the fixed
// part translated; kelvane-cli prints it as it stands, after its command's name.
enum class TFileAction {
    Open,            // "Unable to open %1: %2"
    Read,            // "Unable to read %1: %2"
    Write,           // "Unable to write %1: %2"
    Cut,             // "Unable to cut %1: %2"
    Replace,         // "Unable to replace %1: %2", the rename of a finished file over the old
    ReadLink,        // "Unable to read the link %1: %2"
    CreateFolder,    // "Unable to create the folder %1: %2"
    CreateFileIn,    // "Unable to create a file in %1: %2", %1 the folder
    CreateFolderIn,  // "Unable to create a folder in %1: %2", %1 the folder
    Rename,          // "Unable to rename %1: %2"
    Remove,          // "Unable to remove %1: %2"
};
TErrorText FileErrorText(TFileAction Action, const std::string &Name, const std::string &Reason);
// That message and its code, with the errno's reason.
EInOutError FileError(TFileAction Action, const std::string &Name, int Code);

// Not an errno: the reason given for a name that holds a FIFO, a device or a socket where
// only a regular file will do. SysErrorMessage gives "not a regular file".
inline constexpr int ENotRegularFile = 0x10000;
