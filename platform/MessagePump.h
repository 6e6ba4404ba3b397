#pragma once

// Long loops of the model call PumpMessages so that the window can repaint and show
// progress while they run. The GUI installs a hook; without one the call is a test of
// a null pointer. A hook may throw EAbort to stop the running operation.
using TPumpMessagesHook = void (*)();

void SetPumpMessagesHook(TPumpMessagesHook hook);
TPumpMessagesHook GetPumpMessagesHook();

namespace detail {
extern TPumpMessagesHook g_PumpMessagesHook;
}

inline void PumpMessages()
{
    if (detail::g_PumpMessagesHook)
        detail::g_PumpMessagesHook();
}
