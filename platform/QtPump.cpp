/*
 * Keeps windows painting during a long loop by running Qt's events from inside it. The constructor
 * installs Hook and an application-wide event filter; Hook forwards to the newest object's Pump,
 * and eventFilter screens the input met there. Each object saves its predecessor and restores it
 * on destruction, so nested objects must end in reverse order.
 */
#include "platform/QtPump.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/Errors.h"

TQtPump *TQtPump::s_Current = nullptr;

TQtPump::TQtPump(QWidget *Pass, std::function<void()> OnPump, int Interval)
    : m_Pass(Pass), m_OnPump(std::move(OnPump)), m_Interval(Interval), m_Outer(s_Current),
      m_OuterHook(GetPumpMessagesHook())
{
    s_Current = this;
    SetPumpMessagesHook(&TQtPump::Hook);
    QCoreApplication::instance()->installEventFilter(this);
}

TQtPump::~TQtPump()
{
    QCoreApplication::instance()->removeEventFilter(this);
    s_Current = m_Outer;
    SetPumpMessagesHook(m_OuterHook);
}

void TQtPump::Hook()
{
    if (s_Current)
        s_Current->Pump();
}

void TQtPump::Pump()
{
    if (m_Cancelled)
        throw EAbort();
    // The model calls this every few hundred bytes read: most calls only look at the clock.
    if (m_Pumping || (m_Since.isValid() && m_Since.elapsed() < m_Interval))
        return;
    // Events handled below may reach the hook again; this flag stops them recursing.
    m_Pumping = true;
    try {
        if (m_OnPump)
            m_OnPump();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } catch (...) {
        m_Pumping = false;
        throw;
    }
    m_Pumping = false;
    // Timed from the end: after a 200 ms pump, the loop still gets its full Interval.
    m_Since.start();
    // The Cancel click may have arrived during processEvents.
    if (m_Cancelled)
        throw EAbort();
}

bool TQtPump::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick: {
        // Events reach the window object first and are then passed on to the widget: only
        // the widget tells whether the input belongs to the Cancel button.
        auto *w = qobject_cast<QWidget *>(Watched);
        // A Shortcut event can target a QShortcut or QAction, which no widget check would catch
        // later.
        if (!w)
            return Event->type() == QEvent::Shortcut;
        // Once the Pass widget is destroyed, m_Pass is null and every widget is blocked.
        return !(m_Pass && (w == m_Pass || m_Pass->isAncestorOf(w)));
    }
    default: return false;
    }
}
