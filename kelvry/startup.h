// kelvry's start-up: the ";"-separated command line, the usage and error boxes, both company
// databases opened and the note layout chosen.
#pragma once

#include <QString>

namespace kelvry {

// Exit statuses: the note was handled; the usage box was shown; the error box was shown.
enum : int { kExitDone = 0, kExitUsage = 1, kExitError = 2 };

// "<program> Ver <major>.<minor>.<revision>".
QString ProgramTitle(const QString& program, const QString& version);
// The usage box's message.
QString UsageText(const QString& program);

// One run over the argument text (data folder;station;document type;site code): the boxes go
// through the modal seam. program is the program's file name without extension.
int RunKelvry(const QString& program, const QString& version, const QString& arguments);

} // namespace kelvry
