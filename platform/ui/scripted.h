// Scripted answers for the modal seam, for tests: a queue of the boxes and forms a test expects,
// in order, each with its answer. Installed for the object's lifetime (the previous responder
// comes back afterwards). A box that was not expected, or whose text does not match, is recorded
// as a failure and answered as if cancelled (Cancel/No, an empty input, no file); the test checks
// ok(), failures() and allConsumed(). Independent of any test framework.
#pragma once

#include "modal.h"

#include <QStringList>
#include <deque>
#include <functional>

class QApplication;

namespace ui {

// For test programs: the running QApplication, created (offscreen unless QT_QPA_PLATFORM says
// otherwise) when there is none yet.
QApplication* EnsureApplication();

class ScriptedModals {
public:
    // Drives a form that ExecModal runs; returns the exec result unless the form finishes itself.
    using FormDriver = std::function<int(QDialog*)>;

    ScriptedModals();
    ~ScriptedModals();
    ScriptedModals(const ScriptedModals&) = delete;
    ScriptedModals& operator=(const ScriptedModals&) = delete;

    // A message box whose prompt contains text (any box when text is empty), answered with answer.
    // A non-empty title must equal the title shown; buttons >= 0 must equal the flags passed.
    ScriptedModals& expectMsg(const QString& text, int answer = vbOK, const QString& title = QString(),
                              int buttons = -1);
    // A message box whose prompt contains text, dismissed by Esc (its cancel answer); the key's
    // release follows as a key event where the focus is, as the user lets it go.
    ScriptedModals& expectMsgEsc(const QString& text, const QString& title = QString());
    // The same, the key held down as the box goes: what it sends next (its repeats, its release)
    // the test sends itself.
    ScriptedModals& expectMsgEscHeld(const QString& text, const QString& title = QString());
    // A message box whose prompt contains text, shown as the real box, which the test answers with
    // the keys it sends once the box is up (its other boxes meanwhile are real ones too).
    ScriptedModals& expectMsgShown(const QString& text, const QString& title = QString());
    // An input box whose prompt contains text, answered with answer (typed and OK).
    ScriptedModals& expectInput(const QString& text, const QString& answer);
    ScriptedModals& expectInputCancel(const QString& text);
    // An open or save file dialog whose title contains title; path "" cancels.
    ScriptedModals& expectFile(const QString& title, const QString& path);
    ScriptedModals& expectFolder(const QString& title, const QString& path);
    // Colour dialog; an invalid colour cancels.
    ScriptedModals& expectColour(const QColor& colour);
    // A modal form of that objectName; drive fills it in, clicks, and returns the result.
    ScriptedModals& expectForm(const QString& objectName, FormDriver drive);

    bool ok() const { return m_failures.isEmpty(); }
    QStringList failures() const { return m_failures; }
    bool allConsumed() const { return m_steps.empty(); }
    int pending() const { return static_cast<int>(m_steps.size()); }
    // Every box seen, in order: "<kind>: <title> | <prompt>".
    QStringList log() const { return m_log; }
    // Everything the test should see when it fails: the failures, then the steps never reached.
    QString report() const;

private:
    struct Step {
        ModalKind kind;
        QString text;
        QString title;
        int buttons = -1;
        ModalAnswer answer;
        FormDriver drive;
        int key = 0; // a message box answered by this key (Qt::Key): its cancel answer
        bool held = false; // the key is not let go when the box has gone
        bool shown = false; // the real box is shown
    };
    ModalAnswer respond(const ModalRequest& req);
    ScriptedModals& add(Step step);

    std::deque<Step> m_steps;
    QStringList m_failures;
    QStringList m_log;
    ModalResponder m_previous;
};

} // namespace ui
