/*
 * Holds the helpers the forms share: window captions and the help topic, the help address and how
 * a help page is opened, function-key actions, clearing and filling controls, and placing forms in
 * the main window's MDI area. Forms are made by name through Subsystems().MakeForm and are deleted
 * when closed. Those shown apart are detached into their own windows; the others become MDI
 * children of the area registered with SetMainMdiArea, or failing that of an area found as a main
 * window's central widget. Help goes either through the online address in the ini file or through
 * the program's local help folder, and gHelpTopic, set by SetHelpTopic, names the page when none
 * is given. A refusal thrown as Refused ends as a message box through TellRefusal and Tell.
 */
#include "core/formhelpers.h"

#include "core/globals.h"
#include "core/orderrow.h"
#include "core/subsystems.h"
#include "core/winapi.h"
#include "ui/ui.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>

namespace core {

namespace {

constexpr const char* kSplashName = "frmSplash";

QPointer<QMdiArea>& registeredMdi()
{
    // A QPointer is used so the stored area reads as null once it is deleted, and MainMdiArea then
    // falls back to its search.
    static QPointer<QMdiArea> area;
    return area;
}

// Widgets inside another control (a combo's or spin box's own line edit) are not controls of the form.
bool isInnerPart(const QWidget* w)
{
    const QWidget* p = w->parentWidget();
    // Qt's own parts carry names starting with "qt_", and the line edits inside combo and spin
    // boxes are caught by the type of their parent.
    return w->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<const QComboBox*>(p) ||
           qobject_cast<const QAbstractSpinBox*>(p);
}

QWidget* openForm(const QString& formName)
{
    QWidget* w = core::Subsystems().MakeForm(formName);
    // Closing the form deletes it, so each opening makes a new one.
    if (w)
        w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

void showSeparate(const QString& formName)
{
    if (QWidget* w = openForm(formName)) {
        // Any parent that MakeForm gave is dropped and Qt::Window is added, so the form shows as
        // its own top-level window.
        w->setParent(nullptr, w->windowFlags() | Qt::Window);
        w->show();
    }
}

} // namespace

QString MakeCaption(const QString& text, bool withTitle)
{
    // The global title is refreshed on every call, so captions follow the current AppTitle.
    gAppTitle = AppTitle(); // an empty title becomes the product's name, and stays so
    QString s = withTitle ? gAppTitle + QStringLiteral(": ") + text : text;
    // In developer mode a marker is added to every caption.
    if (IsDeveloperMode())
        s += QStringLiteral(" {KVMX}");
    return s;
}

void SetHelpTopic(const QString& formName)
{
    QString t = formName.toLower();
    // The "frm" prefix is cut and case is ignored, so "frmOrders" becomes the topic "orders"; the
    // splash form leaves the topic as it was.
    if (t.startsWith(QLatin1String("frm")))
        t = t.mid(3);
    if (t != QLatin1String("splash"))
        gHelpTopic = t;
}

QString HelpAddress(const QString& page, bool localOnly)
{
    QString base;
    // Offline, or when local pages are asked for, the base is a file: address into the program's
    // help folder, with backslashes turned into slashes.
    if (!gOnline || localOnly) {
        base = QStringLiteral("file:") + ProgramFolder() + QStringLiteral("help/");
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    } else {
        base = IniRead(QStringLiteral("General"), QStringLiteral("Online Help"), gIniFile);
    }
    if (!page.isEmpty())
        return base + page;
    // With no page given, the index page for the current topic is used: the topic "orders" gives
    // "index.php?pg=orders" after the base.
    return base + QStringLiteral("index.php?pg=") + gHelpTopic.toLower();
}

void ShowHelp(const QString& page, bool localOnly, bool inWindow, const QString& caption)
{
    // Without an online address the page name alone would go to the browser and show nothing:
    // the user is told what to set instead.
    if (gOnline && !localOnly &&
        IniRead(QStringLiteral("General"), QStringLiteral("Online Help"), gIniFile).trimmed().isEmpty()) {
        ui::MsgBox(NoHelpAddressMessage(), ui::vbInformation, MakeCaption(QStringLiteral("Help")));
        return;
    }
    // Only a named page in local mode is checked on disk; the index page and online pages are not
    // checked.
    if (!page.isEmpty() && (!gOnline || localOnly)) {
        const QString file = HelpPageFile(page);
        if (!QFileInfo::exists(file)) {
            ui::MsgBox(MissingHelpPageMessage(file), ui::vbExclamation, MakeCaption(QStringLiteral("Help")));
            return;
        }
    }
    const QString address = HelpAddress(page, localOnly);
    if (inWindow) {
        frmBrrowser::ShowURL(address, caption, false);
        return;
    }
    // The browser window of an earlier help page goes first, as the old help did; our own
    // browser windows of that title are the ones that can be found here.
    const QString helpTitle = gAppTitle + QStringLiteral(": Help & Frequently Asked Questions");
    // Only a widget application has top-level widgets to search.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            if (w->isVisible() && w->windowTitle() == helpTitle)
                w->close();
    }
    OpenMailOrUrl(address, false, helpTitle);
}

QString NoHelpAddressMessage()
{
    const QString ini = gIniFile.isEmpty() ? QStringLiteral("corvane.ini") : gIniFile;
    return QStringLiteral("No online help address is set.\n\nSet the address as \"Online Help\" in the [General] "
                          "section of %1.")
        .arg(ini);
}

QString HelpPageFile(const QString& page)
{
    QString name = page;
    // Everything from the first "#" or "?" is cut, so "faq.htm#top" looks for the file
    // "help/faq.htm".
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[#?]")));
    if (cut >= 0)
        name.truncate(cut);
    return ProgramFolder() + QStringLiteral("help/") + name;
}

QString MissingHelpPageMessage(const QString& file)
{
    return QStringLiteral("The help page \"%1\" is not in the program's help folder, so it cannot be shown.\n\n%2")
        .arg(QFileInfo(file).fileName(), QDir::toNativeSeparators(file));
}

QString FunctionKeyAction(int keyCode, int shift, bool dateKeys, const QDate& today)
{
    // The shift state is ignored, so each key gives the same action with or without it.
    Q_UNUSED(shift);
    constexpr int kF3 = 114, kF5 = 116, kF8 = 119, kF10 = 121, kEsc = 27;
    if (keyCode == kF3)
        return QStringLiteral("find");
    // F5 to F8 pick offsets 0 to 3, so with gF6Val at 7, F6 gives the date seven days after today
    // as dd/MM/yyyy; with dateKeys off, these keys give nothing.
    if (dateKeys && keyCode >= kF5 && keyCode <= kF8) {
        const int16_t offsets[] = {gF5Val, gF6Val, gF7Val, gF8Val};
        // An invalid today falls back to the system date.
        const QDate base = today.isValid() ? today : QDate::currentDate();
        return base.addDays(offsets[keyCode - kF5]).toString(QStringLiteral("dd/MM/yyyy"));
    }
    if (keyCode == kF10)
        return QStringLiteral("ok");
    if (keyCode == kEsc)
        return QStringLiteral("cancel");
    // Any other key gives an empty action.
    return QString();
}

void ClearControls(QWidget* form, const QString& keep, bool resetCombos)
{
    if (!form)
        return;
    // A plain substring test, as the callers' lists ("txtFrom,txtDate,...") expect.
    const QString keepUpper = keep.toUpper();
    const auto widgets = form->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // Case is ignored, and a control is kept when its name appears anywhere in the list, so a
        // list naming txtDate also keeps a control named txtDat; an unnamed control's empty name
        // is contained in any non-empty list, so that control is passed over.
        if (isInnerPart(w) || keepUpper.contains(w->objectName().toUpper()))
            continue;
        if (auto* le = qobject_cast<QLineEdit*>(w)) {
            le->setText(QString());
        } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
            pe->setPlainText(QString());
        } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
            te->setPlainText(QString());
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            // With resetCombos set, the selection is cleared; otherwise only an editable combo's
            // typed text is cleared, and its selection stays.
            if (resetCombos)
                cb->setCurrentIndex(-1);
            else if (cb->isEditable())
                cb->setEditText(QString());
        } else if (auto* ck = qobject_cast<QCheckBox*>(w)) {
            ck->setCheckState(Qt::Unchecked);
        } else if (auto* dt = qobject_cast<QDateTimeEdit*>(w)) {
            // Date and time boxes are set to today at midnight, not to an empty value.
            dt->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        }
    }
}

void FillCombo(QComboBox* combo, const QString& list)
{
    if (!combo || list.isEmpty())
        return;
    // Items are added after any already in the combo, and empty parts are kept, so "a;;b" adds
    // three items.
    const QStringList items = list.split(QLatin1Char(';'));
    for (const QString& item : items)
        combo->addItem(item);
}

void SetMainMdiArea(QMdiArea* area)
{
    registeredMdi() = area;
}

QMdiArea* MainMdiArea()
{
    // The registered area comes first; without one, the first main window whose central widget is
    // an MDI area is used.
    if (registeredMdi())
        return registeredMdi();
    // Without a widget application there are no windows to search.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (auto* mw = qobject_cast<QMainWindow*>(w))
            if (auto* area = qobject_cast<QMdiArea*>(mw->centralWidget()))
                return area;
    return nullptr;
}

QMdiSubWindow* ShowChildForm(QWidget* form, const ChildWindow& how)
{
    QMdiArea* area = MainMdiArea();
    // With no MDI area, the form is shown as it stands and nullptr is returned.
    QMdiSubWindow* sub = area ? area->addSubWindow(form) : nullptr;
    QWidget* window = sub ? static_cast<QWidget*>(sub) : form;
    // The sub-window, not only the form, is deleted when it is closed.
    if (sub)
        sub->setAttribute(Qt::WA_DeleteOnClose);
    if (sub && !how.minimizeButton)
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMinimizeButtonHint);
    if (how.maximized)
        window->showMaximized();
    else
        window->show();
    return sub;
}

bool BringChildForward(QWidget* form, bool maximized)
{
    if (!form)
        return false;
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    // A hidden window counts as not open, so the caller can make a new one; when there is an MDI
    // sub-window, its state is the one tested.
    if (sub ? sub->isHidden() : form->isHidden())
        return false;
    if (sub) {
        if (maximized)
            sub->showMaximized();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    } else {
        if (maximized)
            form->showMaximized();
        form->activateWindow();
    }
    return true;
}

void CloseActiveChild()
{
    QMdiArea* area = MainMdiArea();
    if (!area)
        return;
    // The current child, also while another window (a message box) is the active one.
    QMdiSubWindow* sub = area->currentSubWindow();
    if (!sub)
        return;
    const QWidget* form = sub->widget();
    const QString name = form && !form->objectName().isEmpty() ? form->objectName() : sub->objectName();
    // The splash form is never closed this way. The form's own name is checked, or the
    // sub-window's name when the form has none.
    if (name == QLatin1String(kSplashName))
        return;
    sub->close();
}

QString MenuPath(const QString& name, const QString& separator)
{
    const QString sep = separator.isEmpty() ? QStringLiteral("_") : separator;
    QString rest = name;
    QString path;
    int at;
    // Each part before a separator joins the path, and the text after the last separator is
    // dropped. With "_", "mnuFile_Open_Save" gives "mnuFile / Open", which becomes "File / Open"
    // once "mnu" is cut.
    while ((at = rest.indexOf(sep)) >= 0) {
        const QString part = rest.left(at);
        path = path.isEmpty() ? part : path + QStringLiteral(" / ") + part;
        rest = rest.mid(at + sep.size());
    }
    if (path.startsWith(QLatin1String("mnu")))
        path = path.mid(3);
    return path;
}

QString SupportLine()
{
    return QStringLiteral("Support: 01632 960418  www.corvane.example/support");
}

void ShowTareWeights()
{
    showSeparate(QStringLiteral("frmTareW"));
}

void ShowWasteTypes()
{
    showSeparate(QStringLiteral("frmWaste"));
}

void ShowWasteStations()
{
    showSeparate(QStringLiteral("frmWStn"));
}

void ShowWasteTransfer()
{
    QWidget* w = openForm(QStringLiteral("frmWTxfr"));
    if (!w)
        return;
    // The form goes into the MDI area when there is one; otherwise it is shown as its own window.
    if (QMdiArea* area = MainMdiArea()) {
        area->addSubWindow(w);
    }
    w->show();
}

int Tell(const Notice& notice)
{
    // An empty notice shows nothing and gives 0.
    return notice.empty() ? 0 : ui::MsgBox(notice.text, notice.buttons, notice.title);
}

bool TellRefusal(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const Refused& refusal) {
        Tell(refusal.notice());
        return false;
    }
}

} // namespace core
