/*
 * Turns a fixed message with its data, or an error code, into the text an exception carries.
 * FileError joins the steps: SysErrorMessage finds the reason, FileErrorText pairs the action's
 * fixed text with name and reason, and the Exception constructor fills them in while keeping both
 * apart.
 */
#include "platform/Errors.h"

#include <array>
#include <cstring>

#include "platform/TextArgs.h"
#include "platform/Translatable.h"

// Keeps the pointer to the fixed text, not a copy, so that text must outlive the exception, as a
// literal does.
Exception::Exception(const TErrorText &Message)
    : std::runtime_error(FormatArgs(Message.Text, Message.Args)), m_FixedText(Message.Text), m_Args(Message.Args)
{
}

std::string SysErrorMessage(int code)
{
    // Tested first because 0x10000 is no errno, so strerror_r has no reason for it.
    if (code == ENotRegularFile)
        return "not a regular file";
    char buf[256];
    // GNU strerror_r returns the message, which may or may not live in buf.
    return strerror_r(code, buf, sizeof buf);
}

TErrorText FileErrorText(TFileAction Action, const std::string &Name, const std::string &Reason)
{
    // In the order of TFileAction.
    static constexpr std::array<const char *, 11> Texts = {
        QT_TRANSLATE_NOOP("Exception", "Unable to open %1: %2"),
        QT_TRANSLATE_NOOP("Exception", "Unable to read %1: %2"),
        QT_TRANSLATE_NOOP("Exception", "Unable to write %1: %2"),
        QT_TRANSLATE_NOOP("Exception", "Unable to cut %1: %2"),
        QT_TRANSLATE_NOOP("Exception", "Unable to replace %1: %2"),
        QT_TRANSLATE_NOOP("Exception", "Unable to read the link %1: %2"),
        QT_TRANSLATE_NOOP("Exception", "Unable to create the folder %1: %2"),
        QT_TRANSLATE_NOOP("Exception", "Unable to create a file in %1: %2"),
        QT_TRANSLATE_NOOP("Exception", "Unable to create a folder in %1: %2"),
        QT_TRANSLATE_NOOP("Exception", "Unable to rename %1: %2"),
        QT_TRANSLATE_NOOP("Exception", "Unable to remove %1: %2"),
    };
    // The enum value is the index, unchecked: Cut is 3 and takes the fourth text.
    return TErrorText(Texts[static_cast<std::size_t>(Action)], {Name, Reason});
}

EInOutError FileError(TFileAction Action, const std::string &Name, int Code)
{
    return EInOutError(Code, FileErrorText(Action, Name, SysErrorMessage(Code)));
}
