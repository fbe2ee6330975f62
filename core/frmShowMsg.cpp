/*
 * A single shared wait-message window, reached through a guarded pointer. The first StartUp makes
 * it and later calls reuse it until ShutDown. StartUp sets the text and title, turns on the wait
 * cursor once, and shows the window the first time, centred on its owner. ShutDown restores the
 * cursor, clears the pointer and closes the window, which deletes itself. The user cannot close
 * it: every close is refused until ShutDown marks it, and Esc is swallowed.
 */
#include "core/dialogs.h"

#include "ui/guard.h"
#include "ui/ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

namespace core {

namespace {

QPointer<frmShowMsg>& theWindow()
{
    // A QPointer turns null by itself once the window is deleted, so a later StartUp then makes a
    // fresh one.
    static QPointer<frmShowMsg> w;
    return w;
}

bool& hourglassOn()
{
    // Records whether the override cursor is set, so repeated StartUp calls push it only once and
    // ShutDown pops exactly that one.
    static bool on = false;
    return on;
}

} // namespace

frmShowMsg::frmShowMsg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmShowMsg"));
    setWindowTitle(QStringLiteral("Message"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ui::TwipsToPixels(4680), ui::TwipsToPixels(1830));

    txtMessage = new QTextEdit(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setReadOnly(true);
    txtMessage->setFrameShape(QFrame::NoFrame);
    txtMessage->setFocusPolicy(Qt::NoFocus);
    txtMessage->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    QPalette pal = txtMessage->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    txtMessage->setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(txtMessage);
}

frmShowMsg* frmShowMsg::Instance()
{
    return theWindow();
}

void frmShowMsg::StartUp(const QString& sMessage, const QString& sWindowTitle, QWidget* owner)
{
    // Without a widget application no window can be shown, so nothing is done.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    frmShowMsg* w = theWindow();
    if (!w) {
        w = new frmShowMsg(owner);
        theWindow() = w;
    }
    if (!sWindowTitle.isEmpty())
        w->setWindowTitle(sWindowTitle);
    w->txtMessage->setPlainText(sMessage);
    w->setFixedHeight(ui::TwipsToPixels(1830));
    if (!hourglassOn()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        hourglassOn() = true;
    }
    ui::DoEvents();
    if (!w->isVisible()) {
        w->show();
        if (owner) { // centred on its owner
            QRect r = w->frameGeometry();
            r.moveCenter(owner->frameGeometry().center());
            w->move(r.topLeft());
        }
    }
    ui::DoEvents();
}

void frmShowMsg::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept(); // kept here: passed on, the owner form would take it for its own Esc
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmShowMsg::closeEvent(QCloseEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        if (!m_shuttingDown) {
            e->ignore();
            return;
        }
        QDialog::closeEvent(e);
    });
}

void frmShowMsg::ShutDown()
{
    if (hourglassOn()) {
        QApplication::restoreOverrideCursor();
        hourglassOn() = false;
    }
    ui::DoEvents();
    if (frmShowMsg* w = theWindow()) {
        // Cleared before closing, so Instance no longer returns a window that is going away.
        theWindow() = nullptr;
        w->m_shuttingDown = true;
        w->close(); // deleted on close
    }
}

} // namespace core
