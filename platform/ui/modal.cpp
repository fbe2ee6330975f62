#include "modal.h"
#include "boxkeys.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QShortcutEvent>
#include <cstdio>

namespace ui {

namespace {

QString& appTitle()
{
    static QString title = QStringLiteral("Corvane");
    return title;
}

ModalResponder& responder()
{
    static ModalResponder r;
    return r;
}

// Real dialogs need a widget application; a console program gets the text on standard error.
bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QWidget* dialogParent()
{
    return haveWidgets() ? QApplication::activeWindow() : nullptr;
}

QString titleOrApp(const QString& title)
{
    return title.isEmpty() ? AppTitle() : title;
}

QMessageBox::StandardButton standardButtonFor(int answer)
{
    switch (answer) {
    case vbOK:
        return QMessageBox::Ok;
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

int answerFor(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok:
        return vbOK;
    case QMessageBox::Cancel:
        return vbCancel;
    case QMessageBox::Abort:
        return vbAbort;
    case QMessageBox::Retry:
        return vbRetry;
    case QMessageBox::Ignore:
        return vbIgnore;
    case QMessageBox::Yes:
        return vbYes;
    case QMessageBox::No:
        return vbNo;
    default:
        return 0;
    }
}

// Whether a press is a repeat of a key held down: marked so, or at the very moment of the
// release of it before (the window system may send a held key as a release and a press carrying
// one time, and Qt marks the pair only when it reads both at once). A key sent with no time is
// never one.
bool isRepeat(const QKeyEvent* press, quint64 releasedAt)
{
    return press->isAutoRepeat() || (press->timestamp() != 0 && press->timestamp() == releasedAt);
}

// The keys that answered a box, until they are let go, whether it took them as keys or as the
// shortcut of a button (Alt and its letter): their release and their repeats belong to the box,
// and never reach the window the box leaves behind, where a form acting on Esc or Enter (closing
// or clearing itself, or asking) would take the one key for two answers, and a held Alt and letter
// would type the letter over and over or press the form's button with it. A release followed by a
// repeat press was no letting go: that press is dropped with the rest, its shortcut override
// claimed so that no shortcut fires. A press that is no repeat lets the key go and acts as ever.
class HeldKeys : public QObject {
public:
    // The key is down.
    static void Hold(int key) { hold(key, {}); }
    // The key was released at that time; a repeat of it following is still the box's.
    static void HoldAfterRelease(int key, quint64 releasedAt) { hold(key, {true, releasedAt}); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const auto held = m_keys.find(key->key());
        if (held == m_keys.end())
            return false;
        if (type == QEvent::KeyRelease) {
            // Let go, or one of its repeats: the press after it tells.
            *held = {!key->isAutoRepeat(), key->timestamp()};
        } else if (!isRepeat(key, held->released ? held->releasedAt : 0)) {
            // Pressed afresh (after its release, or after a release that went to another program):
            // the key is the user's again, from its shortcut override on, for the press may go to a
            // shortcut and never come as a key.
            letGo(key->key());
            return false;
        } else if (type == QEvent::KeyPress) {
            *held = {};
        }
        event->accept(); // a claimed shortcut override keeps a shortcut from firing
        return true;
    }

private:
    struct State {
        bool released = false;
        quint64 releasedAt = 0;
    };

    static void hold(int key, State state)
    {
        static QPointer<HeldKeys> held;
        if (!held) {
            held = new HeldKeys;
            held->setParent(QCoreApplication::instance());
        }
        if (held->m_keys.isEmpty())
            QCoreApplication::instance()->installEventFilter(held);
        held->m_keys.insert(key, state);
    }

    void letGo(int key)
    {
        m_keys.remove(key);
        if (m_keys.isEmpty())
            QCoreApplication::instance()->removeEventFilter(this);
    }

    QHash<int, State> m_keys;
};

// Keys that reach a box before its user can have read it are dropped: every key for a moment
// after it shows (one typed on in the field it interrupted, or already on its way), the repeats
// of a key held down, and the release of a key whose press it never took (a button answers on
// the release of Space). Mnemonics go too: their shortcut is claimed and the key dropped.
class KeyGrace : public QObject {
public:
    KeyGrace(QWidget* box, int graceMs) : m_box(box), m_graceMs(graceMs)
    {
        m_shown.start();
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~KeyGrace() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        // A key pressed in the box and not let go yet answered it; a key released last may be
        // held yet, its repeats to come.
        for (auto it = m_releasedAt.cbegin(); it != m_releasedAt.cend(); ++it)
            if (it.value() != 0 && !m_pressed.contains(it.key()))
                HeldKeys::HoldAfterRelease(it.key(), it.value());
        for (const int key : std::as_const(m_pressed))
            HeldKeys::Hold(key);
    }
    KeyGrace(const KeyGrace&) = delete;
    KeyGrace& operator=(const KeyGrace&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride
            && type != QEvent::Shortcut)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !m_box || (w != m_box && !m_box->isAncestorOf(w)))
            return false;
        const bool early = m_shown.elapsed() < m_graceMs;
        if (type == QEvent::Shortcut) {
            // Alt and a button's letter comes as its shortcut and never as a key press: the key
            // answered the box all the same.
            const QKeySequence& sequence = static_cast<QShortcutEvent*>(event)->key();
            if (!early && sequence.count() == 1)
                m_pressed.insert(sequence[0].key());
            return early;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        bool drop = false;
        if (type == QEvent::KeyRelease) {
            drop = key->isAutoRepeat() || !m_pressed.contains(key->key());
            if (!key->isAutoRepeat()) {
                m_pressed.remove(key->key());
                m_releasedAt.insert(key->key(), key->timestamp());
            }
        } else {
            drop = early || isRepeat(key, m_releasedAt.value(key->key()));
            if (!drop && type == QEvent::KeyPress)
                m_pressed.insert(key->key());
        }
        if (drop)
            event->accept(); // a claimed shortcut override keeps the mnemonic from firing
        return drop;
    }

private:
    QPointer<QWidget> m_box;
    int m_graceMs;
    QElapsedTimer m_shown;
    QSet<int> m_pressed;
    QHash<int, quint64> m_releasedAt; // the time of each key's last release
};

int gBoxKeyGrace = kBoxKeyGraceMs;

void toStderr(const QString& title, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

} // namespace

void HoldUntilReleased(int key)
{
    HeldKeys::Hold(key);
}

int SetBoxKeyGrace(int ms)
{
    const int previous = gBoxKeyGrace;
    gBoxKeyGrace = ms > 0 ? ms : kBoxKeyGraceMs;
    return previous;
}

QList<int> AnswersFor(int buttons)
{
    switch (buttons & 7) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default:
        return {vbOK};
    }
}

int CancelAnswerFor(int buttons)
{
    switch (buttons & 7) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel:
        return vbCancel;
    case vbAbortRetryIgnore:
        return vbAbort;
    case vbYesNo:
        return vbNo;
    default:
        return vbOK;
    }
}

void SetAppTitle(const QString& title)
{
    appTitle() = title.isEmpty() ? QStringLiteral("Corvane") : title;
}

QString AppTitle()
{
    return appTitle();
}

QString ModalKindName(ModalKind kind)
{
    switch (kind) {
    case ModalKind::MessageBox:
        return QStringLiteral("message box");
    case ModalKind::InputBox:
        return QStringLiteral("input box");
    case ModalKind::OpenFile:
        return QStringLiteral("open-file dialog");
    case ModalKind::SaveFile:
        return QStringLiteral("save-file dialog");
    case ModalKind::Folder:
        return QStringLiteral("folder dialog");
    case ModalKind::Colour:
        return QStringLiteral("colour dialog");
    case ModalKind::Form:
        return QStringLiteral("form");
    }
    return QString();
}

ModalResponder SetModalResponder(ModalResponder r)
{
    ModalResponder old = std::move(responder());
    responder() = std::move(r);
    return old;
}

bool HasModalResponder()
{
    return static_cast<bool>(responder());
}

int MsgBox(const QString& prompt, int buttons, const QString& title)
{
    const QString shownTitle = titleOrApp(title);
    const QList<int> answers = AnswersFor(buttons);

    if (ModalResponder r = responder()) {
        ModalRequest req;
        req.kind = ModalKind::MessageBox;
        req.prompt = prompt;
        req.title = shownTitle;
        req.buttons = buttons;
        const int b = r(req).button;
        return answers.contains(b) ? b : CancelAnswerFor(buttons);
    }
    if (!haveWidgets()) {
        toStderr(shownTitle, prompt);
        return CancelAnswerFor(buttons);
    }

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (buttons & 0x70) {
    case vbCritical:
        icon = QMessageBox::Critical;
        break;
    case vbQuestion:
        icon = QMessageBox::Question;
        break;
    case vbExclamation:
        icon = QMessageBox::Warning;
        break;
    case vbInformation:
        icon = QMessageBox::Information;
        break;
    }
    QMessageBox box(icon, shownTitle, prompt, QMessageBox::NoButton, dialogParent());
    for (int a : answers)
        box.addButton(standardButtonFor(a));
    // Wide enough for the frame to show the whole title, however short the message.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        const int width = QFontMetrics(bold).horizontalAdvance(shownTitle) * 12 / 10 + 120;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    const int defIndex = qMin(static_cast<int>((buttons >> 8) & 3), static_cast<int>(answers.size()) - 1);
    box.setDefaultButton(standardButtonFor(answers.at(defIndex)));
    // Esc and the close box answer as BASIC does; Yes/No and Abort/Retry/Ignore have no escape.
    const int esc = buttons & 7;
    if (esc != vbYesNo && esc != vbAbortRetryIgnore)
        box.setEscapeButton(standardButtonFor(CancelAnswerFor(buttons)));
    const KeyGrace grace(&box, gBoxKeyGrace);
    box.exec();
    const int chosen = answerFor(box.standardButton(box.clickedButton()));
    return chosen ? chosen : CancelAnswerFor(buttons);
}

std::optional<QString> InputBoxEx(const QString& prompt, const QString& title, const QString& defaultText)
{
    const QString shownTitle = titleOrApp(title);
    if (ModalResponder r = responder()) {
        ModalRequest req;
        req.kind = ModalKind::InputBox;
        req.prompt = prompt;
        req.title = shownTitle;
        req.defaultText = defaultText;
        const ModalAnswer a = r(req);
        if (a.cancelled)
            return std::nullopt;
        return a.text;
    }
    if (!haveWidgets()) {
        toStderr(shownTitle, prompt);
        return std::nullopt;
    }
    bool ok = false;
    const QString text =
        QInputDialog::getText(dialogParent(), shownTitle, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return InputBoxEx(prompt, title, defaultText).value_or(QString());
}

QString QtFilterFromBasic(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts.at(i).trimmed();
        QString pattern = parts.at(i + 1).trimmed();
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        // Qt reads the patterns from the last parentheses of an entry, so they must come last.
        out << desc + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

namespace {

QString fileDialog(ModalKind kind, const QString& title, const QString& dir, const QString& filter,
                   FileDialogOptions* options)
{
    if (ModalResponder r = responder()) {
        ModalRequest req;
        req.kind = kind;
        req.title = title;
        req.directory = dir;
        req.filter = filter;
        const ModalAnswer a = r(req);
        return a.cancelled ? QString() : a.text;
    }
    if (!haveWidgets())
        return QString();
    QFileDialog d(options && options->parent ? options->parent : dialogParent(), title, dir);
    const QString qtFilter = QtFilterFromBasic(filter);
    const QStringList filters = qtFilter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        const int sel = options ? options->selectedFilter : 0;
        if (sel >= 0 && sel < filters.size())
            d.selectNameFilter(filters.at(sel));
    }
    if (kind == ModalKind::SaveFile) {
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
    } else {
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(options && !options->mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    }
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    if (options)
        options->selectedFilter = filters.indexOf(d.selectedNameFilter());
    return d.selectedFiles().constFirst();
}

} // namespace

QString GetOpenFileName(const QString& title, const QString& dir, const QString& filter, FileDialogOptions* options)
{
    return fileDialog(ModalKind::OpenFile, title, dir, filter, options);
}

QString GetSaveFileName(const QString& title, const QString& dir, const QString& filter, FileDialogOptions* options)
{
    return fileDialog(ModalKind::SaveFile, title, dir, filter, options);
}

QString GetExistingDirectory(const QString& title, const QString& dir, QWidget* parent)
{
    if (ModalResponder r = responder()) {
        ModalRequest req;
        req.kind = ModalKind::Folder;
        req.title = title;
        req.directory = dir;
        const ModalAnswer a = r(req);
        return a.cancelled ? QString() : a.text;
    }
    if (!haveWidgets())
        return QString();
    return QFileDialog::getExistingDirectory(parent ? parent : dialogParent(), title, dir);
}

QColor GetColor(const QColor& initial, bool* ok, const QString& title)
{
    QColor chosen;
    if (ModalResponder r = responder()) {
        ModalRequest req;
        req.kind = ModalKind::Colour;
        req.title = title;
        req.colour = initial;
        const ModalAnswer a = r(req);
        if (!a.cancelled)
            chosen = a.colour;
    } else if (haveWidgets()) {
        chosen = QColorDialog::getColor(initial, dialogParent(), title);
    }
    if (ok)
        *ok = chosen.isValid();
    return chosen.isValid() ? chosen : initial;
}

int ExecModal(QDialog* dlg)
{
    if (!dlg)
        return QDialog::Rejected;
    ModalResponder r = responder();
    if (!r)
        return dlg->exec();

    QPointer<QDialog> guard(dlg);
    std::optional<int> finished;
    const auto conn = QObject::connect(dlg, &QDialog::finished, dlg, [&finished](int result) {
        if (!finished)
            finished = result;
    });
    dlg->setResult(QDialog::Rejected);
    dlg->show();

    ModalRequest req;
    req.kind = ModalKind::Form;
    req.dialog = dlg;
    req.formName = dlg->objectName();
    req.title = dlg->windowTitle();
    const ModalAnswer a = r(req);

    if (guard)
        QObject::disconnect(conn);
    const int result = finished ? *finished : a.formResult;
    if (guard) {
        if (!finished)
            guard->done(result); // closes it as the user would
        else if (guard->isVisible())
            guard->hide();
    }
    return result;
}

} // namespace ui
