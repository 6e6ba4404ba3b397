#pragma once

// Long loops of the model call PumpMessages so that the window can repaint and show
// progress while they run. The GUI installs a hook; without one the call is a test of
// a null pointer. A hook may throw EAbort to stop the running operation.
using TPumpMessagesHook = void (*)();

void SetPumpMessagesHook(TPumpMessagesHook hook);
// Null on a thread that holds a TPumpBarrier.
TPumpMessagesHook GetPumpMessagesHook();

namespace detail {
extern TPumpMessagesHook g_PumpMessagesHook;
extern thread_local bool t_PumpBarred;
}  // namespace detail

inline void PumpMessages()
{
    if (!detail::t_PumpBarred && detail::g_PumpMessagesHook)
        detail::g_PumpMessagesHook();
}

// While one lives, its thread never calls the hook: worker threads, which must not run
// the window's events.
class TPumpBarrier {
public:
    TPumpBarrier() : m_Was(detail::t_PumpBarred) { detail::t_PumpBarred = true; }
    ~TPumpBarrier() { detail::t_PumpBarred = m_Was; }
    TPumpBarrier(const TPumpBarrier &) = delete;
    TPumpBarrier &operator=(const TPumpBarrier &) = delete;

private:
    bool m_Was;
};
