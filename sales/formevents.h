// Small event hooks of the order form's rule handlers: run a function when a control is left or
// entered, or on one kind of its events. Leaving for a popup or another window does not count.
#pragma once

#include <QEvent>
#include <functional>

class QWidget;

namespace sales {

void OnFormEvent(QWidget* w, QEvent::Type type, std::function<void(QEvent*)> fn);
void OnFieldLeave(QWidget* w, std::function<void()> fn);
void OnFieldEnter(QWidget* w, std::function<void()> fn);

} // namespace sales
