/*
 * A fixed-size dialog that shows local pages in a text browser and hands web and mail addresses to
 * the system's opener. Every address passes through AddressToUrl, which turns the program's
 * "file:" forms and bare paths into file URLs. ShowURL then opens the target in one of two ways.
 * Modally, it deletes the window afterwards and returns null. Modelessly, it returns the window,
 * which deletes itself on close. Clicked links follow the same split: web addresses leave the
 * dialog, anything else loads in place.
 */
#include "core/dialogs.h"

#include "sys/system.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace core {

namespace {

// Only http, https and mailto count, compared in lower case, so "HTTP:" matches as well.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

} // namespace

frmBrrowser::frmBrrowser(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmBrrowser"));
    setWindowTitle(QStringLiteral("Web Browser"));
    setFixedSize(ui::TwipsToPixels(11880), ui::TwipsToPixels(8490));

    wb = new QTextBrowser(this);
    wb->setObjectName(QStringLiteral("wb"));
    wb->setGeometry(ui::TwipsToPixels(120), ui::TwipsToPixels(120), ui::TwipsToPixels(11655),
                    ui::TwipsToPixels(8265));
    // Links are followed here only when they are local pages.
    wb->setOpenLinks(false);
    ui::Connect(wb, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (isWebAddress(url))
            sys::OpenUrl(url.toString());
        else
            wb->setSource(url);
    });
}

QUrl frmBrrowser::AddressToUrl(const QString& address)
{
    QString a = address.trimmed();
    a.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "file:C:/x" and "file:/x" as the program writes them; a bare path is a local file.
    if (a.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) && !a.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        a = QStringLiteral("file://") + (a.mid(5).startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + a.mid(5);
    const QUrl url(a);
    // A one-letter scheme is taken as a drive, so "C:/x/page.htm" falls through to the local-file
    // path below instead of becoming a URL with scheme "c".
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    QString path = a;
    QString fragment;
    // The fragment is cut off before the path is made absolute, so it is not read as part of the
    // file name; "help.htm#top" becomes help.htm's absolute file URL with fragment "top".
    const int hash = path.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        fragment = path.mid(hash + 1);
        path = path.left(hash);
    }
    QUrl local = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (hash >= 0)
        local.setFragment(fragment);
    return local;
}

void frmBrrowser::navigate(const QString& url)
{
    wb->setSource(AddressToUrl(url));
}

frmBrrowser* frmBrrowser::ShowURL(const QString& url, const QString& ttl, bool bModal)
{
    if (url.isEmpty())
        return nullptr;
    const QUrl target = AddressToUrl(url);
    if (isWebAddress(target)) {
        sys::OpenUrl(target.toString());
        return nullptr;
    }
    auto* w = new frmBrrowser;
    if (!ttl.isEmpty())
        w->setWindowTitle(ttl);
    w->wb->setSource(target);
    ui::DoEvents();
    if (bModal) {
        ui::ExecModal(w);
        delete w;
        return nullptr;
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

} // namespace core
