/*
 * A maximized preview window for a report, holding either ready page images or a report::Document
 * that is drawn afresh for each view. The navigation buttons, the zoom list and window resizing
 * change m_page or m_zoom and then call render. render refreshes the page label, enables the
 * buttons and redraws the page. Printing works only from a Document. The static Preview overloads
 * build the window, load it and run it modally, returning the modal result.
 */
#include "core/dialogs.h"

#include "core/formhelpers.h"
#include "core/reports.h"
#include "report/report.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace core {

namespace {

// Auto-default is off so Enter in the window never presses a toolbar button.
QPushButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmRViewer::frmRViewer(QWidget* parent)
    : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmRViewer"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Preview Report"), true));
    setWindowState(windowState() | Qt::WindowMaximized);

    crv = new QWidget(this);
    crv->setObjectName(QStringLiteral("crv"));

    cmdFirst = toolButton(crv, "cmdFirst", QStringLiteral("|<"), QStringLiteral("First Page"));
    cmdPrev = toolButton(crv, "cmdPrev", QStringLiteral("<"), QStringLiteral("Previous Page"));
    lblPage = new QLabel(crv);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setMinimumWidth(90);
    lblPage->setAlignment(Qt::AlignCenter);
    cmdNext = toolButton(crv, "cmdNext", QStringLiteral(">"), QStringLiteral("Next Page"));
    cmdLast = toolButton(crv, "cmdLast", QStringLiteral(">|"), QStringLiteral("Last Page"));
    cboZoom = new QComboBox(crv);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    cboZoom->setToolTip(QStringLiteral("Zoom"));
    // Zoom data 0 stands for "Page Width": render then fits the page to the viewport instead of
    // scaling by a percentage.
    cboZoom->addItem(QStringLiteral("Page Width"), 0);
    for (int z : {50, 75, 100, 125, 150, 200})
        cboZoom->addItem(QString::number(z) + QLatin1Char('%'), z);
    cboZoom->setCurrentIndex(cboZoom->findData(100));
    cmdPrint = toolButton(crv, "cmdPrint", QStringLiteral("&Print"), QStringLiteral("Print the Report"));

    pagArea = new QScrollArea(crv);
    pagArea->setObjectName(QStringLiteral("pagArea"));
    pagArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pagArea->setBackgroundRole(QPalette::Dark);
    picPage = new QLabel;
    picPage->setObjectName(QStringLiteral("picPage"));
    picPage->setAlignment(Qt::AlignCenter);
    pagArea->setWidget(picPage);
    // Not resizable: the label keeps the pixmap's own size through adjustSize, so a large zoom
    // scrolls rather than being squeezed.
    pagArea->setWidgetResizable(false);

    auto* tools = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(cmdFirst), static_cast<QWidget*>(cmdPrev),
                       static_cast<QWidget*>(lblPage), static_cast<QWidget*>(cmdNext),
                       static_cast<QWidget*>(cmdLast), static_cast<QWidget*>(cboZoom),
                       static_cast<QWidget*>(cmdPrint)})
        tools->addWidget(w);
    tools->addStretch();
    auto* crvLayout = new QVBoxLayout(crv);
    crvLayout->setContentsMargins(0, 0, 0, 0);
    crvLayout->addLayout(tools);
    crvLayout->addWidget(pagArea, 1);

    // The viewer always fills the window.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(crv);

    ui::Connect(cmdFirst, &QPushButton::clicked, this, [this] { showPage(0); });
    ui::Connect(cmdPrev, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    ui::Connect(cmdNext, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    ui::Connect(cmdLast, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    ui::Connect(cboZoom, &QComboBox::activated, this, [this](int i) { setZoom(cboZoom->itemData(i).toInt()); });
    ui::Connect(cmdPrint, &QPushButton::clicked, this, [this] { printReport(); });

    // Run before any pages are set, so the window starts with "No pages" and every button
    // disabled.
    render();
}

int frmRViewer::Preview()
{
    // With no current report the viewer opens empty and shows "No pages".
    return Preview(gReport ? gReport->Run() : nullptr);
}

int frmRViewer::Preview(const QVector<QImage>& pages)
{
    frmRViewer viewer;
    viewer.setPages(pages);
    return ui::ExecModal(&viewer);
}

int frmRViewer::Preview(std::shared_ptr<const report::Document> doc)
{
    frmRViewer viewer;
    viewer.setDocument(std::move(doc));
    return ui::ExecModal(&viewer);
}

void frmRViewer::setPages(const QVector<QImage>& pages)
{
    m_doc.reset();
    m_pages = pages;
    // -1 marks "no page"; render never reads a page while pageCount is 0.
    m_page = m_pages.isEmpty() ? -1 : 0;
    render();
}

void frmRViewer::setDocument(std::shared_ptr<const report::Document> doc)
{
    m_pages.clear();
    m_doc = std::move(doc);
    // pageCount runs after m_doc is set and m_pages cleared, so it counts the new document's
    // pages.
    m_page = pageCount() > 0 ? 0 : -1;
    render();
}

int frmRViewer::pageCount() const
{
    return m_doc ? m_doc->pageCount() : static_cast<int>(m_pages.size());
}

bool frmRViewer::printReport()
{
    // Image-only previews cannot be printed; render disables Print in the same case.
    if (!m_doc || m_doc->pageCount() == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_doc->layout);
    QPrintDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("dlgPrint"));
    dlg.setMinMax(1, m_doc->pageCount());
    if (ui::ExecModal(&dlg) != QDialog::Accepted)
        return false;
    // from and to stay 0 when the whole document was asked for. A page range keeps the dialog's
    // 1-based numbers, and the current page turns the 0-based m_page into one: index 2 prints page
    // 3 only.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page + 1;
    }
    // A page that cannot be printed ends at the Print button's boundary, which tells the user.
    ui::WaitCursor wait;
    report::PrintDocument(*m_doc, printer, from, to);
    return true;
}

void frmRViewer::showPage(int index)
{
    if (pageCount() == 0)
        return;
    // Clamped, so Previous on the first page or Next on the last stays put; an index of -1 becomes
    // 0.
    m_page = qBound(0, index, pageCount() - 1);
    render();
    // Each newly shown page opens at its top.
    pagArea->verticalScrollBar()->setValue(0);
}

void frmRViewer::setZoom(int percent)
{
    // A negative zoom collapses to 0, page-width mode. A percentage missing from the list leaves
    // the combo's selection as it was.
    m_zoom = qMax(0, percent);
    const int i = cboZoom->findData(m_zoom);
    if (i >= 0)
        cboZoom->setCurrentIndex(i);
    render();
}

void frmRViewer::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Only page-width mode depends on the viewport's width, so fixed zooms need no redraw on
    // resize.
    if (m_zoom == 0)
        render();
}

void frmRViewer::render()
{
    const bool any = pageCount() > 0;
    lblPage->setText(any ? QStringLiteral("%1 of %2").arg(m_page + 1).arg(pageCount()) : QStringLiteral("No pages"));
    cmdFirst->setEnabled(any && m_page > 0);
    cmdPrev->setEnabled(any && m_page > 0);
    cmdNext->setEnabled(any && m_page < pageCount() - 1);
    cmdLast->setEnabled(any && m_page < pageCount() - 1);
    cmdPrint->setEnabled(m_doc && any);
    if (!any) {
        picPage->setPixmap(QPixmap());
        picPage->adjustSize();
        return;
    }
    QImage shown;
    if (m_doc) {
        // Drawn afresh at the zoom asked for, so text stays sharp.
        const double widthMm = m_doc->layout.fullRect(QPageLayout::Millimeter).width();
        // At 150% this gives 144 dpi. At page width, an 808-pixel viewport and a 210 mm page give
        // (808 - 8) × 25.4 / 210 ≈ 96.8 dpi, with 50 pixels the least width used.
        double dpi = 96.0 * m_zoom / 100.0;
        if (m_zoom == 0)
            dpi = qMax(50, pagArea->viewport()->width() - 8) * 25.4 / widthMm;
        picPage->setPixmap(QPixmap::fromImage(report::RenderPage(*m_doc, m_page, dpi)));
        picPage->adjustSize();
        return;
    }
    const QImage& page = m_pages.at(m_page);
    if (m_zoom == 0) {
        const int width = qMax(50, pagArea->viewport()->width() - 8);
        shown = page.scaledToWidth(width, Qt::SmoothTransformation);
    } else if (m_zoom == 100) {
        shown = page;
    } else {
        // qMax(1, …) keeps a very narrow page from scaling to zero width.
        shown = page.scaledToWidth(qMax(1, page.width() * m_zoom / 100), Qt::SmoothTransformation);
    }
    picPage->setPixmap(QPixmap::fromImage(shown));
    picPage->adjustSize();
}

} // namespace core
