// What a routine has to tell or ask the user, as the box that shows it. A routine returns or
// throws it and the form or command that called it shows it (core::Tell, formhelpers.h), so the
// routine itself opens no box and runs the same under a form, a test or the command-line program.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

namespace core {

struct Notice {
    Notice(QString text = {}, int buttons = 0, QString title = {})
        : text(std::move(text)), buttons(buttons), title(std::move(title))
    {
    }
    QString text;
    int buttons; // the box's buttons and icon (ui::vbOKOnly, ui::vbExclamation ...)
    QString title; // "" for the program's title
    bool empty() const { return text.isEmpty(); }
    bool operator==(const Notice&) const = default;
};

// Thrown by a routine that stops with something to tell before it has changed anything.
class Refused : public std::runtime_error {
public:
    explicit Refused(Notice notice) : std::runtime_error(notice.text.toStdString()), m_notice(std::move(notice)) {}
    const Notice& notice() const { return m_notice; }

private:
    Notice m_notice;
};

// A question a routine puts mid-work, answered by the edge that gave it (ui::vbYes, ui::vbOK ...).
using Ask = std::function<int(const Notice&)>;

} // namespace core
