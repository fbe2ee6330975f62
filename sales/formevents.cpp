#include "sales/formevents.h"

#include <QFocusEvent>
#include <QWidget>

namespace sales {

namespace {

class Watcher : public QObject {
public:
    Watcher(QWidget* w, QEvent::Type type, std::function<void(QEvent*)> fn)
        : QObject(w), m_type(type), m_fn(std::move(fn))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() == m_type) {
            bool skip = false;
            if (m_type == QEvent::FocusOut || m_type == QEvent::FocusIn) {
                const auto reason = static_cast<QFocusEvent*>(e)->reason();
                skip = reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
            }
            if (!skip)
                m_fn(e);
        }
        return QObject::eventFilter(obj, e);
    }

private:
    QEvent::Type m_type;
    std::function<void(QEvent*)> m_fn;
};

} // namespace

void OnFormEvent(QWidget* w, QEvent::Type type, std::function<void(QEvent*)> fn)
{
    new Watcher(w, type, std::move(fn));
}

void OnFieldLeave(QWidget* w, std::function<void()> fn)
{
    OnFormEvent(w, QEvent::FocusOut, [fn = std::move(fn)](QEvent*) { fn(); });
}

void OnFieldEnter(QWidget* w, std::function<void()> fn)
{
    OnFormEvent(w, QEvent::FocusIn, [fn = std::move(fn)](QEvent*) { fn(); });
}

} // namespace sales
