#include "platform/MessagePump.h"

namespace detail {
TPumpMessagesHook g_PumpMessagesHook = nullptr;
}

void SetPumpMessagesHook(TPumpMessagesHook hook)
{
    detail::g_PumpMessagesHook = hook;
}

TPumpMessagesHook GetPumpMessagesHook()
{
    return detail::g_PumpMessagesHook;
}
