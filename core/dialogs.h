// The small shared windows: the date picker frmDtLu, the "please wait" window frmShowMsg, the
// report preview frmRViewer and the browser window frmBrrowser. Each is used through a few static
// operations; none keeps data beyond one use. Modal ones run through ui::ExecModal, so tests
// drive them with ui::ScriptedModals::expectForm("<form name>", ...).
#pragma once

#include <QDate>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QVector>
#include <memory>

class QCalendarWidget;
class QCloseEvent;
class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QTextBrowser;
class QTextEdit;
class QUrl;
namespace report {
struct Document;
}

namespace core {

// ---- frmDtLu: the date picker ---------------------------------------------------------------
// Controls: the month calendar "mvw" and the button "cmdCancel". A click on a day, or Enter in
// the calendar, picks that day; Cancel or the close box picks nothing.
class frmDtLu : public QDialog {
    Q_OBJECT
public:
    explicit frmDtLu(QWidget* owner = nullptr);

    // The picked date as "dd/mm/yyyy", "" when cancelled. The calendar opens on date (today when
    // it is not valid). Shown modally, centred on the screen.
    static QString GetDate(QWidget* owner, const QDate& date);

    QString msGetDate; // the picked date, "" until one is picked

private:
    void pick(const QDate& d);
    QCalendarWidget* mvw;
    QPushButton* cmdCancel;
};

// ---- frmShowMsg: the message window ----------------------------------------------------------
// A small window without close box showing a text ("txtMessage") while the caller works; the
// mouse pointer is the hourglass meanwhile. One window at a time: a second StartUp while it is
// open only replaces the text.
class frmShowMsg : public QDialog {
    Q_OBJECT
public:
    static void StartUp(const QString& sMessage, const QString& sWindowTitle = QStringLiteral("Message"),
                        QWidget* owner = nullptr);
    static void ShutDown();
    static frmShowMsg* Instance(); // the open window, nullptr when none

protected:
    // The user cannot close it (no Esc, no close from the window manager): only ShutDown does.
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    explicit frmShowMsg(QWidget* owner);
    QTextEdit* txtMessage;
    bool m_shuttingDown = false;
};

// ---- frmRViewer: the report preview ------------------------------------------------------------
// Opens maximised; the viewer "crv" fills the window: a tool row (cmdFirst, cmdPrev, lblPage,
// cmdNext, cmdLast, cboZoom, cmdPrint) over the page area "pagArea" (a scroll area) showing one
// page at a time. It shows a laid-out report (drawn afresh at each zoom) or ready page images.
// Print asks for a printer in the print dialog ("dlgPrint") and prints the report there.
class frmRViewer : public QDialog {
    Q_OBJECT
public:
    explicit frmRViewer(QWidget* parent = nullptr);

    // Shows the report gReport holds (run when it has not been) in a new viewer, modally without
    // owner (through ui::ExecModal).
    static int Preview();
    // Shows page images, or a laid-out report, in the same way.
    static int Preview(const QVector<QImage>& pages);
    static int Preview(std::shared_ptr<const report::Document> doc);

    void setPages(const QVector<QImage>& pages);
    void setDocument(std::shared_ptr<const report::Document> doc);
    int pageCount() const;
    int currentPage() const { return m_page; } // 0-based; -1 with no pages
    void showPage(int index); // clamped to the pages there are
    // Zoom in percent of the page's size; 0 fits the page width to the window.
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    // The print dialog, then the report on the printer chosen there. False when cancelled or
    // when there is nothing to print; a failure is shown in a message box.
    bool printReport();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void render();
    QVector<QImage> m_pages;
    std::shared_ptr<const report::Document> m_doc;
    int m_page = -1;
    int m_zoom = 100;
    QWidget* crv;
    QScrollArea* pagArea;
    QLabel* picPage;
    QLabel* lblPage;
    QPushButton* cmdFirst;
    QPushButton* cmdPrev;
    QPushButton* cmdNext;
    QPushButton* cmdLast;
    QComboBox* cboZoom;
    QPushButton* cmdPrint;
};

// ---- frmBrrowser: the browser window -----------------------------------------------------------
// A fixed window holding "wb" (a QTextBrowser), enough for the program's local HTML pages. Web
// addresses (http, https, mailto), and links to them clicked in the window, go to the desktop's
// default browser instead.
class frmBrrowser : public QDialog {
    Q_OBJECT
public:
    explicit frmBrrowser(QWidget* parent = nullptr);

    // Nothing for an empty url. Otherwise a new window with caption ttl (unless empty) showing
    // url, modal with bModal (through ui::ExecModal), else modeless (deleted when closed). A web
    // address is opened in the default browser and no window is made. Returns the modeless
    // window (nullptr when none stays open).
    static frmBrrowser* ShowURL(const QString& url, const QString& ttl = QString(), bool bModal = false);

    // An address as the program writes it ("file:C:/x/help/a.html#n", "/x/a.html", "http://...")
    // as a URL; a bare path becomes a local file, keeping its "#fragment".
    static QUrl AddressToUrl(const QString& address);

    void navigate(const QString& url);
    QTextBrowser* browser() const { return wb; }

private:
    QTextBrowser* wb;
};

} // namespace core
