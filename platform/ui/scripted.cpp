/*
 * Answers the modal seam from a queue of expected boxes and forms, for tests. The constructor
 * installs respond() as the responder and keeps the one it replaced, which the destructor puts
 * back, so scripts nest. Each expect* builder appends one Step. respond() logs every request and
 * compares it with the front step. A surplus or mismatched request is recorded as a failure and
 * given a cancel answer; otherwise the step is popped and its answer returned. report() lists the
 * failures, then the steps never reached.
 */
#include "scripted.h"

#include "boxkeys.h"
#include "guard.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>

namespace ui {

namespace {

// File dialogs match across open and save: a step from expectFile (OpenFile) also accepts a
// SaveFile request, as when GetSaveFileName("Save As") meets expectFile("Save", ""); every other
// kind must be equal.
bool sameFamily(ModalKind expected, ModalKind got)
{
    const auto isFile = [](ModalKind k) { return k == ModalKind::OpenFile || k == ModalKind::SaveFile; };
    return expected == got || (isFile(expected) && isFile(got));
}

// The answer for any unexpected or mismatched request: marked cancelled, with the button
// CancelAnswerFor picks for the request's own flags and a rejected form result.
ModalAnswer cancelAnswer(const ModalRequest& req)
{
    ModalAnswer a;
    a.cancelled = true;
    a.button = CancelAnswerFor(req.buttons);
    a.formResult = QDialog::Rejected;
    return a;
}

// One line per request for the log and failure messages: the kind's name, then "formName | title"
// for forms and "title | prompt" for every other kind.
QString describe(const ModalRequest& req)
{
    QString s = ModalKindName(req.kind) + QStringLiteral(": ");
    if (req.kind == ModalKind::Form)
        return s + req.formName + QStringLiteral(" | ") + req.title;
    return s + req.title + QStringLiteral(" | ") + req.prompt;
}

} // namespace

// Reuses a running QApplication; otherwise it picks the offscreen platform unless QT_QPA_PLATFORM
// is already set, then builds one. argc and argv are static because Qt keeps referring to them for
// the application's lifetime.
QApplication* EnsureApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "corvane-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing it down among other statics at exit is not worth the risk.
    static QApplication* app = new Application(argc, argv);
    return app;
}

ScriptedModals::ScriptedModals()
{
    // The responder calls back into this object until the destructor restores m_previous, so an
    // inner script answers first and the outer one resumes once the inner is gone.
    m_previous = SetModalResponder([this](const ModalRequest& req) { return respond(req); });
}

ScriptedModals::~ScriptedModals()
{
    SetModalResponder(std::move(m_previous));
}

ScriptedModals& ScriptedModals::add(Step step)
{
    // Builders return *this so calls chain; steps are matched strictly in the order added.
    m_steps.push_back(std::move(step));
    return *this;
}

ScriptedModals& ScriptedModals::expectMsg(const QString& text, int answer, const QString& title, int buttons)
{
    // The braces fill kind, text, title, buttons, answer and drive; key, held and shown keep their
    // defaults. An empty text matches any prompt, since every string contains the empty string.
    Step s{ModalKind::MessageBox, text, title, buttons, {}, {}};
    s.answer.button = answer;
    return add(std::move(s));
}

ScriptedModals& ScriptedModals::expectMsgEsc(const QString& text, const QString& title)
{
    Step s{ModalKind::MessageBox, text, title, -1, {}, {}};
    s.key = Qt::Key_Escape;
    return add(std::move(s));
}

ScriptedModals& ScriptedModals::expectMsgEscHeld(const QString& text, const QString& title)
{
    Step s{ModalKind::MessageBox, text, title, -1, {}, {}};
    s.key = Qt::Key_Escape;
    // With held set, respond() posts no release; the test sends the key's remaining events itself.
    s.held = true;
    return add(std::move(s));
}

ScriptedModals& ScriptedModals::expectMsgShown(const QString& text, const QString& title)
{
    Step s{ModalKind::MessageBox, text, title, -1, {}, {}};
    // With shown set, respond() raises the real box and its result replaces the scripted button.
    s.shown = true;
    return add(std::move(s));
}

ScriptedModals& ScriptedModals::expectInput(const QString& text, const QString& answer)
{
    Step s{ModalKind::InputBox, text, {}, -1, {}, {}};
    s.answer.text = answer;
    return add(std::move(s));
}

ScriptedModals& ScriptedModals::expectInputCancel(const QString& text)
{
    Step s{ModalKind::InputBox, text, {}, -1, {}, {}};
    s.answer.cancelled = true;
    return add(std::move(s));
}

ScriptedModals& ScriptedModals::expectFile(const QString& title, const QString& path)
{
    Step s{ModalKind::OpenFile, {}, title, -1, {}, {}};
    s.answer.text = path;
    // An empty path marks the dialog as cancelled.
    s.answer.cancelled = path.isEmpty();
    return add(std::move(s));
}

ScriptedModals& ScriptedModals::expectFolder(const QString& title, const QString& path)
{
    Step s{ModalKind::Folder, {}, title, -1, {}, {}};
    s.answer.text = path;
    s.answer.cancelled = path.isEmpty();
    return add(std::move(s));
}

ScriptedModals& ScriptedModals::expectColour(const QColor& colour)
{
    Step s{ModalKind::Colour, {}, {}, -1, {}, {}};
    s.answer.colour = colour;
    // QColor() is invalid, so expectColour(QColor()) scripts a cancel.
    s.answer.cancelled = !colour.isValid();
    return add(std::move(s));
}

ScriptedModals& ScriptedModals::expectForm(const QString& objectName, FormDriver drive)
{
    // The form's objectName is carried in text and matched exactly against the request's formName.
    Step s{ModalKind::Form, objectName, {}, -1, {}, std::move(drive)};
    return add(std::move(s));
}

ModalAnswer ScriptedModals::respond(const ModalRequest& req)
{
    m_log << describe(req);
    if (m_steps.empty()) {
        m_failures << QStringLiteral("unexpected ") + describe(req);
        return cancelAnswer(req);
    }
    const Step& next = m_steps.front();
    QString mismatch;
    if (!sameFamily(next.kind, req.kind)) {
        mismatch = QStringLiteral("expected a ") + ModalKindName(next.kind);
    } else if (req.kind == ModalKind::Form) {
        if (next.text != req.formName)
            mismatch = QStringLiteral("expected form ") + next.text;
    } else if (req.kind == ModalKind::MessageBox || req.kind == ModalKind::InputBox) {
        // The prompt must contain the text. A non-empty title must then be equal, and buttons >= 0
        // must be equal too. For example, expectMsg("Saved", vbOK, "Corvane: Customers") fails
        // against the title "Corvane: Suppliers".
        if (!req.prompt.contains(next.text))
            mismatch = QStringLiteral("expected a prompt containing \"") + next.text + QLatin1Char('"');
        else if (!next.title.isEmpty() && next.title != req.title)
            mismatch = QStringLiteral("expected the title \"") + next.title + QLatin1Char('"');
        else if (next.buttons >= 0 && next.buttons != req.buttons)
            mismatch = QStringLiteral("expected buttons %1, got %2").arg(next.buttons).arg(req.buttons);
    } else if (!next.title.isEmpty() && !req.title.contains(next.title)) {
        // File, folder and colour requests only need their title to contain a non-empty step
        // title, so "Select Report" accepts "Select Report File".
        mismatch = QStringLiteral("expected a title containing \"") + next.title + QLatin1Char('"');
    }
    if (!mismatch.isEmpty()) {
        // A mismatch leaves the step queued, so it is listed as never shown unless a later request
        // matches it.
        m_failures << mismatch + QStringLiteral(", got ") + describe(req);
        return cancelAnswer(req);
    }

    // Taken off the queue before a form is driven: the form may show boxes of its own.
    Step step = std::move(m_steps.front());
    // If the step stayed at the front, a box raised inside the drive would be compared with this
    // form step and fail.
    m_steps.pop_front();
    ModalAnswer a = step.answer;
    if (req.kind == ModalKind::Form)
        a.formResult = step.drive ? step.drive(req.dialog) : QDialog::Rejected;
    if (step.shown) {
        const QPointer<QWidget> active = QApplication::activeWindow();
        // SetModalResponder returns the responder it replaces, here this script's own. Clearing it
        // sends this MsgBox, and any box raised while it is up, to real dialogs until it is
        // reinstalled.
        const ModalResponder self = SetModalResponder({});
        a.button = MsgBox(req.prompt, req.buttons, req.title);
        SetModalResponder(self);
        // The window it came up over is the active one again, as the window manager makes it.
        if (active && !QApplication::activeWindow())
            QApplication::setActiveWindow(active);
    }
    if (step.key) {
        // The box took the key's press; the key is let go afterwards, where the focus is (a key
        // held on is let go by the test).
        HoldUntilReleased(step.key);
        QWidget* focus = step.held ? nullptr : QApplication::focusWidget();
        if (focus)
            QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, step.key, Qt::NoModifier));
    }
    return a;
}

QString ScriptedModals::report() const
{
    // Failures come first, then each unconsumed step, whose text and title are joined directly
    // because one of them is often empty.
    QStringList lines = m_failures;
    for (const Step& s : m_steps)
        lines << QStringLiteral("never shown: ") + ModalKindName(s.kind) + QStringLiteral(" ") + s.text + s.title;
    return lines.join(QLatin1Char('\n'));
}

} // namespace ui
