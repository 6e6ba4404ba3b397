#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/MessagePump.h"

// The PumpMessages hook of the desktop: while an object lives, the model's long loops let
// the windows repaint, at most every Interval milliseconds. User input is held back from
// every widget except Pass (the Cancel button), so no command can start from inside the
// loop. After Cancel() the next pump raises EAbort, which ends the operation quietly.
class TQtPump : public QObject {
public:
    TQtPump(QWidget *Pass, std::function<void()> OnPump, int Interval = 50);
    ~TQtPump() override;
    TQtPump(const TQtPump &) = delete;
    TQtPump &operator=(const TQtPump &) = delete;

    void Cancel() { m_Cancelled = true; }
    bool Cancelled() const { return m_Cancelled; }

    static void Hook();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void Pump();

    QPointer<QWidget> m_Pass;
    std::function<void()> m_OnPump;
    int m_Interval;
    QElapsedTimer m_Since;
    bool m_Cancelled = false;
    bool m_Pumping = false;
    TQtPump *m_Outer;
    TPumpMessagesHook m_OuterHook;

    static TQtPump *s_Current;
};
