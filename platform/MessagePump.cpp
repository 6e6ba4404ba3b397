/*
 * Keeps one hook for the whole process and a flag per thread that makes the getter return null.
 */
#include "platform/MessagePump.h"

namespace detail {
TPumpMessagesHook g_PumpMessagesHook = nullptr;
thread_local bool t_PumpBarred = false;
}  // namespace detail

void SetPumpMessagesHook(TPumpMessagesHook hook)
{
    detail::g_PumpMessagesHook = hook;
}

TPumpMessagesHook GetPumpMessagesHook()
{
    return detail::t_PumpBarred ? nullptr : detail::g_PumpMessagesHook;
}
