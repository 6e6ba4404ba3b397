#include "platform/Errors.h"

#include <cstring>

std::string SysErrorMessage(int code)
{
    char buf[256];
    // GNU strerror_r returns the message, which may or may not live in buf.
    return strerror_r(code, buf, sizeof buf);
}
