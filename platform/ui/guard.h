// The one error boundary. Whatever a menu command, toolbar button or form handler throws ends
// there: the user is told what failed and why (the database's own message), a line is logged,
// and the program goes on. A handler's db::Transaction has already rolled back by then, as the
// exception unwound through it.
//
// The boundary is at the handler's own edge, never in Qt's event code, which does not unwind
// (what it holds for the event being delivered would leak): commands run through Guard, form
// slots are connected through Connect, and an overridden event handler runs its body through
// Handle. Application::notify is only the last resort for a handler that escaped them: it logs.
//
// Only std::exception (db::DbError among them) is caught: anything else is not an error but a
// deliberate way out (the tests' "program ended" signal) and passes on.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ui {

namespace detail {

// The event being delivered on this thread: its receiver, and whether a handler of it already
// runs at the boundary (a slot it calls in turn leaves its errors to that one, as a call would).
struct Delivery {
    QObject* target = nullptr;
    bool guarded = false;
};
Delivery& CurrentDelivery();

// Marks the current delivery guarded for its lifetime.
class GuardedScope {
public:
    GuardedScope() : m_was(CurrentDelivery().guarded) { CurrentDelivery().guarded = true; }
    ~GuardedScope() { CurrentDelivery().guarded = m_was; }
    GuardedScope(const GuardedScope&) = delete;
    GuardedScope& operator=(const GuardedScope&) = delete;

private:
    bool m_was;
};

void ReportAt(QObject* target, const std::exception& e);

// Calls f with the longest run of the leading arguments it takes, as a connection to a slot
// that takes fewer than the signal gives does.
template <typename F, typename Tuple, std::size_t... I>
decltype(auto) CallWith(F& f, Tuple& args, std::index_sequence<I...>)
{
    return std::invoke(f, std::get<I>(args)...);
}
template <typename F, typename Tuple, std::size_t... I>
constexpr bool TakesFirst(std::index_sequence<I...>)
{
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}
template <std::size_t N, typename F, typename Tuple>
decltype(auto) CallLongest(F& f, Tuple& args)
{
    if constexpr (TakesFirst<F, Tuple>(std::make_index_sequence<N>{}))
        return CallWith(f, args, std::make_index_sequence<N>{});
    else {
        static_assert(N > 0, "the slot takes no leading run of the signal's arguments");
        if constexpr (N > 0)
            return CallLongest<N - 1>(f, args);
    }
}

// The class a signal or slot is a member of.
template <typename Member>
using SenderOf = typename QtPrivate::FunctionPointer<Member>::Object;

} // namespace detail

// Runs a handler of the event being delivered at the boundary: an error is reported in the
// user's words for that event (DescribeTarget of its receiver, else of `fallback`) and the
// handler's value is then `failed`. Inside another handler at the boundary the error passes on
// to it, as it did from a plain call.
template <typename Fn, typename R = std::invoke_result_t<Fn&>>
R Handle(QObject* fallback, Fn&& fn, R failed = R()) requires(!std::is_void_v<R>)
{
    if (detail::CurrentDelivery().guarded)
        return fn();
    const QPointer<QObject> target = detail::CurrentDelivery().target ? detail::CurrentDelivery().target : fallback;
    detail::GuardedScope scope;
    try {
        return fn();
    } catch (const std::exception& e) {
        detail::ReportAt(target, e);
        return failed;
    }
}
template <typename Fn>
void Handle(QObject* fallback, Fn&& fn) requires std::is_void_v<std::invoke_result_t<Fn&>>
{
    Handle(fallback, [&] {
        fn();
        return true;
    });
}

// An overridden event handler's body (or an event filter's) at the boundary. When it fails
// nothing more is done with the event, as when the error unwound past it: a close is refused,
// any other event goes no further, and a filter takes it.
template <typename Fn>
auto HandleEvent(QObject* self, QEvent* event, Fn&& fn)
{
    constexpr bool filter = std::is_same_v<std::invoke_result_t<Fn&>, bool>;
    bool taken = false;
    const bool ran = Handle(
        self,
        [&] {
            if constexpr (filter)
                taken = fn();
            else
                fn();
            return true;
        },
        false);
    if (!ran)
        event->setAccepted(event->type() != QEvent::Close);
    if constexpr (filter)
        return taken || !ran;
}

// QObject::connect with the slot run at the boundary: every form's connection of a signal to a
// lambda or a member goes through here, so no error of a slot reaches Qt's event code.
template <typename Signal, typename Fn>
QMetaObject::Connection Connect(const detail::SenderOf<Signal>* sender, Signal signal, const QObject* context, Fn fn,
                                Qt::ConnectionType type = Qt::AutoConnection) requires(!std::is_member_function_pointer_v<Fn>)
{
    QObject* from = const_cast<detail::SenderOf<Signal>*>(sender);
    return QObject::connect(
        sender, signal, context,
        [from, fn = std::move(fn)](auto&&... args) mutable {
            auto given = std::forward_as_tuple(args...);
            Handle(from, [&] { static_cast<void>(detail::CallLongest<sizeof...(args)>(fn, given)); });
        },
        type);
}
template <typename Signal, typename Fn>
QMetaObject::Connection Connect(const detail::SenderOf<Signal>* sender, Signal signal, Fn fn) requires(!std::is_member_function_pointer_v<Fn>)
{
    return Connect(sender, signal, sender, std::move(fn));
}
template <typename Signal, typename Slot>
QMetaObject::Connection Connect(const detail::SenderOf<Signal>* sender, Signal signal, const detail::SenderOf<Slot>* receiver,
                                Slot slot, Qt::ConnectionType type = Qt::AutoConnection) requires std::is_member_function_pointer_v<Slot>
{
    auto* to = const_cast<detail::SenderOf<Slot>*>(receiver);
    return Connect(
        sender, signal, receiver,
        [to, slot](auto&&... args) {
            auto given = std::forward_as_tuple(to, args...);
            static_cast<void>(detail::CallLongest<1 + sizeof...(args)>(slot, given));
        },
        type);
}

// Runs fn; when it throws, reports the failure of `what` (the user's words for what was being
// done: "Save", "Settings / Lorries") and returns false.
bool Guard(const QString& what, const std::function<void()>& fn);

// The report alone: a message box through the modal seam and a log line.
void ReportError(const QString& what, const std::exception& e);

// The message shown for a failure ("Save could not be completed: ...").
QString ErrorMessage(const QString& what, const QString& reason);

// Where ReportError appends its log lines besides the program's warning output; "" for none.
void SetErrorLogFile(const QString& path);

// The user's words for what an event to this object was doing: a button's caption, the menu
// item being chosen, else the window's title.
QString DescribeTarget(QObject* receiver);

// How many errors have escaped every handler's boundary to Application::notify in this process;
// the test fixture fails a test in which one did.
int EscapedErrors();

// The application of both programs and of every test program: it keeps the event being
// delivered for the boundary to describe; it logs an error that escaped every handler's boundary
// (its report is lost with the event's state); and no file the process makes is open to users
// outside its owner and group (sys::KeepNewFilesFromOthers).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ui
