// Every modal interaction of the program passes through here: message boxes, input boxes, the
// file, folder and colour dialogs, and the exec of modal forms. Normally the real Qt dialogs are
// shown; tests (and the command-line program) install a responder that answers instead.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace ui {

// ---- BASIC message box flags and answers ----------------------------------------------------
enum : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};
enum : int { vbOK = 1,
             vbCancel = 2,
             vbAbort = 3,
             vbRetry = 4,
             vbIgnore = 5,
             vbYes = 6,
             vbNo = 7 };

// The answer a box of these flags gives when it is dismissed without a choice (Esc, the close
// box, or an unexpected box in a test): Cancel, No, Abort or OK.
int CancelAnswerFor(int buttons);
// The answers a box of these flags offers, in button order (vbYesNo gives {vbYes, vbNo}).
QList<int> AnswersFor(int buttons);

// Application title used for boxes shown with no title of their own ("Corvane" by default).
void SetAppTitle(const QString& title);
QString AppTitle();

// ---- The seam ------------------------------------------------------------------------------
enum class ModalKind { MessageBox,
                       InputBox,
                       OpenFile,
                       SaveFile,
                       Folder,
                       Colour,
                       Form };
QString ModalKindName(ModalKind kind); // "message box", "input box", ... for failure texts

struct ModalRequest {
    ModalKind kind = ModalKind::MessageBox;
    QString prompt; // message or input prompt
    QString title; // the title shown (the application title filled in when empty)
    int buttons = 0; // message box flags
    QString defaultText; // input box default; file dialogs: the suggested file name
    QString filter; // file dialogs, as the caller gave it
    QString directory; // file and folder dialogs: the starting folder (or path)
    QColor colour; // colour dialog: the initial colour
    QDialog* dialog = nullptr; // Form: the dialog being executed
    QString formName; // Form: the dialog's objectName
};

struct ModalAnswer {
    int button = 0; // message box: vbOK .. vbNo (0 = the box's cancel answer)
    QString text; // input box text, or the chosen path
    bool cancelled = false; // input box and dialogs: the user cancelled
    QColor colour; // colour dialog
    int formResult = 0; // Form: the exec result, unless the dialog finished itself
};

using ModalResponder = std::function<ModalAnswer(const ModalRequest&)>;

// Installs a responder (an empty one brings back the real dialogs); returns the previous one.
ModalResponder SetModalResponder(ModalResponder responder);
bool HasModalResponder();

// ---- Boxes and dialogs ---------------------------------------------------------------------
// The BASIC MsgBox: returns vbOK .. vbNo. An empty title shows the application title.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());

// The BASIC InputBox: the typed text, "" when cancelled. InputBoxEx tells cancel apart (nullopt).
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());
std::optional<QString> InputBoxEx(const QString& prompt, const QString& title = QString(),
                                  const QString& defaultText = QString());

// File dialogs: the chosen path, "" when cancelled. dir is the starting folder and may end with a
// file name. filter is Qt's "Text files (*.txt);;All files (*)" or the BASIC common-dialog form
// "Text files|*.txt|All Files (*.*)|*.*" (converted). selectedFilter (optional) picks the filter
// shown first by its index in the list (0-based) and receives the index chosen.
struct FileDialogOptions {
    int selectedFilter = 0;
    bool mustExist = true; // open dialog: only an existing file may be chosen
    QWidget* parent = nullptr;
};
QString GetOpenFileName(const QString& title, const QString& dir = QString(), const QString& filter = QString(),
                        FileDialogOptions* options = nullptr);
QString GetSaveFileName(const QString& title, const QString& dir = QString(), const QString& filter = QString(),
                        FileDialogOptions* options = nullptr);
QString GetExistingDirectory(const QString& title, const QString& dir = QString(), QWidget* parent = nullptr);
// The colour chosen; *ok false (and the initial colour returned) when cancelled.
QColor GetColor(const QColor& initial, bool* ok = nullptr, const QString& title = QString());

// The BASIC filter "Desc|pattern|Desc|pattern" as Qt's "Desc (pattern);;..." (";" in a pattern
// becomes a blank). A filter without "|" is returned unchanged.
QString QtFilterFromBasic(const QString& filter);

// Runs a modal form: dlg->exec() normally. With a responder installed the dialog is shown
// (not modally), the responder drives it, and the result is the one the dialog finished with
// (accept()/reject()/done() during the drive), else the responder's formResult, with which the
// dialog is then closed. The caller keeps ownership of the dialog.
int ExecModal(QDialog* dlg);

} // namespace ui
