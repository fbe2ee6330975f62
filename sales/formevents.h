// Small event hooks of the order forms' rule handlers: run a function when a control is left or
// entered, or on one kind of its events. Leaving for a popup or another window does not count.
// And the control helpers both order forms (sales and free-text) build and bind their fields with.
#pragma once

#include <QEvent>
#include <QString>
#include <functional>

class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QTimer;
class QWidget;

namespace sales {

void OnFormEvent(QWidget* w, QEvent::Type type, std::function<void(QEvent*)> fn);
void OnFieldLeave(QWidget* w, std::function<void()> fn);
void OnFieldEnter(QWidget* w, std::function<void()> fn);
// Drops every hook above set on the form's controls: a form being destroyed calls it first, as
// deleting the control with the focus raises its leave on a form half gone.
void RemoveFormEvents(QWidget* form);

// A several-line text box that Tab leaves and that holds at most maxLength characters (a longer
// paste is cut there, the cursor kept).
QPlainTextEdit* MakeMemo(QWidget* parent, const QString& name, int maxLength, const QString& tip = QString());

// A small letter a to z typed into a box that takes capitals: sent to the box again as its
// capital. True when it was (the caller drops the small letter).
bool RetypeAsCapital(QWidget* box, const QKeyEvent* key);
// What a released key does on the order forms' fields: "FIND" (F3), "OK" (F10), "CANCEL" (Esc),
// "" for any other key.
QString OrderKeyWord(const QKeyEvent* key);

// A notice line: a non-empty text shown, its timer started for that many seconds (at most 32) or,
// with 0, stopped so the text stays until the next notice. An empty text changes nothing.
void ShowTimedNotice(QLabel* panel, QTimer* timer, const QString& text, int seconds);

} // namespace sales
