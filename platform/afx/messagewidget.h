// The widget behind a CWnd: Qt events become window messages for the CWnd's
// window procedure; what the procedure leaves to DefWindowProc gets Qt's own
// handling.
#pragma once

#include <functional>
#include <utility>

class CWnd;
class QEvent;
class QWidget;

// Delivers one Qt event to owner as a window message. baseEvent runs Qt's
// own handling; returns what QWidget::event should return.
bool deliverEventAsMessage(CWnd* owner, QWidget* widget, QEvent* event, const std::function<bool(QEvent*)>& baseEvent);

// Lets a CWnd cut the link when its window goes while the widget lives on.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    void detachOwner() { m_owner = nullptr; }

protected:
    explicit MessageTarget(CWnd* owner) : m_owner(owner) {}
    CWnd* m_owner;
};

template <typename Base>
class MessageWidget : public Base, public MessageTarget {
public:
    template <typename... Args>
    explicit MessageWidget(CWnd* owner, Args&&... args) : Base(std::forward<Args>(args)...), MessageTarget(owner)
    {
    }

protected:
    bool event(QEvent* event) override
    {
        if (!m_owner)
            return Base::event(event);
        return deliverEventAsMessage(m_owner, this, event, [this](QEvent* e) { return Base::event(e); });
    }
};
