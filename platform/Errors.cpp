#include "platform/Errors.h"

#include <cstring>

#include "platform/TextArgs.h"

Exception::Exception(const TErrorText &Message)
    : std::runtime_error(FormatArgs(Message.Text, Message.Args)), m_FixedText(Message.Text), m_Args(Message.Args)
{
}

std::string SysErrorMessage(int code)
{
    if (code == ENotRegularFile)
        return "not a regular file";
    char buf[256];
    // GNU strerror_r returns the message, which may or may not live in buf.
    return strerror_r(code, buf, sizeof buf);
}
