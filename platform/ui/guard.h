// The one error boundary. Whatever a menu command, toolbar button or form handler throws ends
// there: the user is told what failed and why (the database's own message), a line is logged,
// and the program goes on. A handler's db::Transaction has already rolled back by then, as the
// exception unwound through it.
//
// Only std::exception (db::DbError among them) is caught: anything else is not an error but a
// deliberate way out (the tests' "program ended" signal) and passes on.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class QObject;

namespace ui {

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

// The application of both programs and of every test program: event delivery runs through the
// boundary, so a form slot that throws reports and the event loop goes on; and no file the
// process makes is open to users outside its owner and group (sys::KeepNewFilesFromOthers).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ui
