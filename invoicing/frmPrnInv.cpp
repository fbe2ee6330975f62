/*
 * Prints a range of invoices through a report template, optionally with PDF copies, and keeps a
 * run log. GetPrnInvRange finds the lowest, highest and count of invoices for the current choices
 * (new only or re-print, account or non-account), setRangeBoxes copies that range into the From
 * and To boxes, and LoadPrnInvList streams the invoices of the boxes' range into a tickable list,
 * keeping m_selected as the tick count. Print lists any rows still to come, asks before
 * re-printing more than three, prints and marks each ticked stored invoice and logs each step; the
 * choices are saved as shared parameters whether or not the print succeeds. m_handled notes that
 * the log has new lines, so closing writes it through m_log, and a refused write keeps the dialog
 * open.
 */
#include "invoicing/frmPrnInv.h"

#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/flatlist.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/recordonscreen.h"
#include "core/reports.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/db.h"
#include "invoicing/invoice.h"
#include "invoicing/runform.h"
#include "refdata/totals.h"
#include "report/report.h"
#include "sys/paths.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

using namespace core;

namespace invoicing {

namespace {

// Used as the caption, the message box title and the subject of saved parameters and logs.
const QString kSubject = QStringLiteral("Print Invoices");
// With kParams, the key under which the print choices are read and saved.
const QString kGlobal = QStringLiteral("#Global");
const QString kParams = QStringLiteral("PrnInvParams");
// The list's tooltip when nothing is ticked.
const QString kNoneSelected = QStringLiteral(" No Invoices Selected for Printing ");

// The order matches the header labels and the cells each listed row is given.
enum Column { colInv, colDate, colItems, colTrade, colRef, colAmount, colPrinted, colPosted };

// The template box shows the file name; the folder is kept beside it (up to the last ":" or
// separator, "\" counting as one).
std::pair<QString, QString> SplitTemplate(const QString& path)
{
    // Windows separators are converted first, so "C:\rep\inv.rpt" becomes "C:/rep/inv.rpt" and
    // splits at index 6 into "C:/rep/" and "inv.rpt".
    const QString p = sys::FromWindowsSeparators(path);
    // With neither "/" nor ":", cut is -1, giving an empty folder and the whole path as the name;
    // "x:inv.rpt" splits into "x:" and "inv.rpt".
    const int cut = std::max(p.lastIndexOf(QLatin1Char('/')), p.lastIndexOf(QLatin1Char(':')));
    return {p.left(cut + 1), p.mid(cut + 1)};
}

} // namespace

QString InvoicePdfPath(const QString& folder, int32_t number)
{
    // An empty folder falls back to the program folder; a given folder is used as it stands, so it
    // must already end in a separator.
    const QString base = folder.isEmpty() ? AddBackslash(gAppPath) : folder;
    // The file name carries the invoice number, e.g. invoice 42 gives a name ending in "-42.pdf".
    return base + QStringLiteral("corvane-%1.pdf").arg(number);
}

frmPrnInv::frmPrnInv(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPrnInv"));
    auto* fra = new QGroupBox(QStringLiteral(" Invoice Range "), this);
    txtInvFrom = MakeTextBox(fra, QStringLiteral("txtInvFrom"));
    txtInvTo = MakeTextBox(fra, QStringLiteral("txtInvTo"));
    txtCopies = MakeTextBox(fra, QStringLiteral("txtCopies"));
    for (QLineEdit* box : {txtInvFrom, txtInvTo, txtCopies})
        box->setAlignment(Qt::AlignCenter);
    cboPrinter = MakeComboBox(fra, QStringLiteral("cboPrinter"));
    txtTemplate = MakeTextBox(fra, QStringLiteral("txtTemplate"));
    cmdTmplBrow = MakeButton(fra, QStringLiteral("cmdTmplBrow"), QStringLiteral("..."));
    optPrnNEW = new QRadioButton(QStringLiteral("New ONLY"), fra);
    optPrnNEW->setObjectName(QStringLiteral("optPrnNEW"));
    optPrnNEW->setToolTip(QStringLiteral(" Do not print invoices that have been printed already "));
    optPrnReprint = new QRadioButton(QStringLiteral("Re-print"), fra);
    optPrnReprint->setObjectName(QStringLiteral("optPrnReprint"));
    optPrnReprint->setToolTip(QStringLiteral(" Include invoices that may have been printed already "));
    chkNonAcc = MakeCheckBox(fra, QStringLiteral("chkNonAcc"), QStringLiteral("Non-Account"),
                             QStringLiteral(" Tick to Print Non-Account Invoices   "));
    chkPDF = MakeCheckBox(fra, QStringLiteral("chkPDF"), QStringLiteral("Generate PDF copies"));
    txtPDFOutput = MakeTextBox(fra, QStringLiteral("txtPDFOutput"));
    cmdPDFLocBrw = MakeButton(fra, QStringLiteral("cmdPDFLocBrw"), QStringLiteral("..."));
    cmdDel = MakeButton(fra, QStringLiteral("cmdDel"), QStringLiteral("&Zap"), QStringLiteral(" Zap / Delete Log File "));
    lblLInvNo = MakeLabel(fra, QStringLiteral("N/A"), QStringLiteral("lblLInvNo"));
    lblHInvNo = MakeLabel(fra, QStringLiteral("N/A"), QStringLiteral("lblHInvNo"));
    lblInvCount = MakeLabel(fra, QStringLiteral("N/A"), QStringLiteral("lblInvCount"));
    lblStatus = MakeLabel(fra, QString(), QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setStyleSheet(QStringLiteral("color: blue"));

    auto* g = new QGridLayout(fra);
    g->addWidget(MakeLabel(fra, QStringLiteral("From:"), QStringLiteral("lblInvFrom")), 0, 0);
    g->addWidget(txtInvFrom, 0, 1);
    g->addWidget(MakeLabel(fra, QStringLiteral("To:"), QStringLiteral("lblInvTo")), 0, 2);
    g->addWidget(txtInvTo, 0, 3);
    g->addWidget(MakeLabel(fra, QStringLiteral("Copies:"), QStringLiteral("Label5")), 0, 4);
    g->addWidget(txtCopies, 0, 5);
    g->addWidget(MakeLabel(fra, QStringLiteral("Printer:"), QStringLiteral("Label1")), 1, 0);
    g->addWidget(cboPrinter, 1, 1, 1, 5);
    g->addWidget(MakeLabel(fra, QStringLiteral("Template:"), QStringLiteral("Label6")), 2, 0);
    g->addWidget(txtTemplate, 2, 1, 1, 4);
    g->addWidget(cmdTmplBrow, 2, 5);
    g->addWidget(optPrnNEW, 3, 1);
    g->addWidget(optPrnReprint, 3, 2, 1, 2);
    g->addWidget(chkNonAcc, 3, 4, 1, 2);
    g->addWidget(chkPDF, 4, 1, 1, 2);
    g->addWidget(txtPDFOutput, 4, 3, 1, 2);
    g->addWidget(cmdPDFLocBrw, 4, 5);
    g->addWidget(MakeLabel(fra, QStringLiteral("Lowest Invoice No:"), QStringLiteral("Label3")), 0, 6);
    g->addWidget(lblLInvNo, 0, 7);
    g->addWidget(MakeLabel(fra, QStringLiteral("Highest Invoice No:"), QStringLiteral("Label4")), 1, 6);
    g->addWidget(lblHInvNo, 1, 7);
    g->addWidget(MakeLabel(fra, QStringLiteral("Total No:"), QStringLiteral("Label2")), 2, 6);
    g->addWidget(lblInvCount, 2, 7);
    g->addWidget(cmdDel, 3, 7);
    g->addWidget(lblStatus, 5, 0, 1, 8);

    ssT = new QTabWidget(this);
    ssT->setObjectName(QStringLiteral("ssT"));
    lvw = new FlatList(ssT);
    lvw->setObjectName(QStringLiteral("lvw"));
    lvw->setHeaderLabels({QStringLiteral("Inv"), QStringLiteral("Date"), QStringLiteral("Items"), QStringLiteral("Trade"),
                          QStringLiteral("Ref"), QStringLiteral("Amount"), QStringLiteral("Printed"),
                          QStringLiteral("Posted")});
    lvw->setTickColumn(colInv);
    lvw->setColumnAlignment(colAmount, Qt::AlignRight | Qt::AlignVCenter);
    m_fill = new ListFill(lvw);
    txtLog = MakeLogBox(ssT, QStringLiteral("txtLog"));
    ssT->addTab(lvw, QStringLiteral("View"));
    ssT->addTab(txtLog, QStringLiteral("Log"));

    cmdSwap = MakeButton(this, QStringLiteral("cmdSwap"), QStringLiteral("&Swap"), QStringLiteral(" Swap Invoice Selection "));
    cmdClear = MakeButton(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), QStringLiteral(" Clear Invoice Selection "));
    cmdRun = MakeButton(this, QStringLiteral("cmdRun"), QStringLiteral("&Print"), QStringLiteral(" Print Selected Invoices "));
    cmdExit = MakeButton(this, QStringLiteral("cmdExit"), QStringLiteral("C&lose"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdSwap, cmdClear, cmdRun, cmdExit})
        buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addWidget(fra);
    all->addWidget(ssT, 1);
    all->addLayout(buttons);
    resize(ui::TwipsToPixels(11500), ui::TwipsToPixels(8500));

    // Non-Account changes the range labels and the list but leaves the boxes as typed; New ONLY
    // also resets the boxes to the full range, and Re-print puts the focus in From.
    ui::Connect(chkNonAcc, &QCheckBox::clicked, this, [this] {
        GetPrnInvRange();
        LoadPrnInvList();
    });
    ui::Connect(optPrnNEW, &QRadioButton::clicked, this, [this] {
        GetPrnInvRange();
        setRangeBoxes();
        LoadPrnInvList();
    });
    ui::Connect(optPrnReprint, &QRadioButton::clicked, this, [this] {
        GetPrnInvRange();
        txtInvFrom->setFocus();
        LoadPrnInvList();
    });
    ui::Connect(lvw, &FlatList::rowTicked, this, [this] { countTicks(); });
    ui::Connect(cmdSwap, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < lvw->rowCount(); ++i)
            lvw->setTicked(i, !lvw->isTicked(i));
        countTicks();
    });
    // Clear sets the count straight to 0 instead of recounting, since every row has just been
    // unticked.
    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < lvw->rowCount(); ++i)
            lvw->setTicked(i, false);
        m_selected = 0;
        lvw->setToolTip(kNoneSelected);
    });
    // The PDF folder can be typed or browsed only while PDF copies are ticked.
    ui::Connect(chkPDF, &QCheckBox::toggled, this, [this](bool on) {
        txtPDFOutput->setEnabled(on);
        cmdPDFLocBrw->setEnabled(on);
    });
    ui::Connect(cmdPDFLocBrw, &QPushButton::clicked, this,
                [this] { txtPDFOutput->setText(BrowseFolder(this, QStringLiteral("Select PDF Folder"))); });
    ui::Connect(cmdTmplBrow, &QPushButton::clicked, this, [this] {
        const QString path = FileDialog(QStringLiteral("RPT"), QStringLiteral("Select Invoice Template"), true, gAppPath);
        if (path.isEmpty())
            return;
        const auto [folder, name] = SplitTemplate(path);
        m_templateFolder = folder;
        txtTemplate->setText(name);
        txtTemplate->setToolTip(m_templateFolder);
    });
    // Zap is usable only while the Log tab, index 1, is showing.
    ui::Connect(ssT, &QTabWidget::currentChanged, this, [this](int tab) { cmdDel->setEnabled(tab == 1); });
    ui::Connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
    ui::Connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    ui::Connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    ui::InstallFormBehaviour(this); // Enter moves on, boxes select their whole text on entry
    // Only the two range boxes are watched by eventFilter, which reloads the list when their text
    // changes.
    for (QLineEdit* box : {txtInvFrom, txtInvTo})
        box->installEventFilter(this);

    // Form_Load
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(kSubject));
    optPrnNEW->setChecked(true);
    txtCopies->setText(QStringLiteral("1"));
    txtPDFOutput->setEnabled(false);
    cmdPDFLocBrw->setEnabled(false);
    cmdDel->setEnabled(false);
    // Nothing has been printed yet, so closing has no log to write.
    m_handled = false;
    const QString logFile = gDataDir + QStringLiteral("PrintInv.Log");
    txtLog->setToolTip(QStringLiteral(" Log File: ") + logFile + QStringLiteral(" "));
    cboPrinter->addItems(report::PrinterNames());
    // The order matters: the saved choices come first, the range boxes can be filled only after
    // GetPrnInvRange has set m_lowest and m_highest, and the log is open before anything is
    // listed.
    showParams();
    GetPrnInvRange();
    setRangeBoxes();
    m_log.Open(logFile, txtLog);
    LoadPrnInvList();
}

QString frmPrnInv::paramsText() const
{
    // The positions match those showParams reads: 0 and 1 the range, 2 the PDF flag, 3 the PDF
    // folder, 4 the printer, 5 the time, 6 the full template path.
    const QStringList fields{txtInvFrom->text(),
                             txtInvTo->text(),
                             chkPDF->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"),
                             txtPDFOutput->text(),
                             cboPrinter->currentText(),
                             vb::FormatDate(vb::Now(), QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" at ")
                                 + vb::FormatDate(vb::Now(), QStringLiteral("hh:mm")),
                             m_templateFolder + txtTemplate->text()};
    // The trailing ";" makes a split give one more, empty, field than the seven written.
    return fields.join(QLatin1Char(';')) + QLatin1Char(';');
}

void frmPrnInv::showParams()
{
    // The range and the time are what a print did, written at each print and never read back.
    const QStringList fields = m_params
                                   .ReadFields(*gDB, kGlobal, kParams,
                                               {{QString(), 0}, {QString(), 1}, {QStringLiteral("Generate PDF copies"), 2},
                                                {QStringLiteral("PDF folder"), 3}, {QStringLiteral("Printer"), 4}, {QString(), 5},
                                                {QStringLiteral("Template"), 6}},
                                               [this] { return paramsText(); })
                                   .split(QLatin1Char(';'));
    // A stored text with fewer fields gives empty text for the ones it lacks instead of reading
    // past the end.
    const auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
    cboPrinter->setEditText(field(4));
    chkPDF->setChecked(field(2) == QLatin1String("Y"));
    txtPDFOutput->setText(field(3));
    // With no stored template the default is invoice.rpt in the reports folder under the program
    // folder.
    if (!field(6).isEmpty()) {
        const auto [folder, name] = SplitTemplate(field(6));
        m_templateFolder = folder;
        txtTemplate->setText(name);
    } else {
        txtTemplate->setText(QStringLiteral("invoice.rpt"));
        m_templateFolder = AddBackslash(gAppPath) + QStringLiteral("reports/");
    }
    txtTemplate->setToolTip(m_templateFolder);
    m_params.Remember();
}

void frmPrnInv::setRangeBoxes()
{
    // After an empty range both boxes show 0, which LoadPrnInvList reads as an open side.
    txtInvFrom->setText(QString::number(m_lowest));
    txtInvTo->setText(QString::number(m_highest));
}

bool frmPrnInv::eventFilter(QObject* watched, QEvent* e)
{
    return ui::HandleEvent(this, e, [&] {
        auto* box = qobject_cast<QLineEdit*>(watched);
        // The text on entry is kept so that leaving the box reloads the list only when the text
        // has changed.
        if (box && e->type() == QEvent::FocusIn) {
            m_focusText = box->text();
        } else if (box && e->type() == QEvent::FocusOut && box->text() != m_focusText) {
            // The reload happens even when the new text names no invoice; LoadPrnInvList then just
            // clears the list.
            LoadPrnInvList();
            // Told when the box is left for another control; not when a box or another window
            // took the focus (Print's own refusal among them).
            if (LeftForAnotherControl(this, box, e) && !InvoiceRangeBound(box->text()))
                ui::MsgBox(NotAnInvoiceNumber(box->text()), ui::vbExclamation, kSubject);
        }
        return QDialog::eventFilter(watched, e);
    });
}

void frmPrnInv::keyPressEvent(QKeyEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        if (e->key() == Qt::Key_Escape) {
            // Esc goes through Close, so the log is written before the dialog finishes.
            cmdExit_Click();
            return;
        }
        QDialog::keyPressEvent(e);
    });
}

void frmPrnInv::closeEvent(QCloseEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // A log refused keeps the form open.
        if (!SaveLog()) {
            e->ignore();
            return;
        }
        QDialog::closeEvent(e);
    });
}

void frmPrnInv::GetPrnInvRange()
{
    ui::WaitCursor wait;
    const PrintRange r = InvoicePrintRange(*gDB, printChoice());
    // With no invoices both ends become 0, the labels say Nil and the count is left blank.
    if (r.count == 0) {
        m_lowest = m_highest = 0;
        lblLInvNo->setText(QStringLiteral("Nil"));
        lblHInvNo->setText(QStringLiteral("Nil"));
        lblInvCount->clear();
        return;
    }
    m_lowest = r.lowest;
    m_highest = r.highest;
    lblLInvNo->setText(QString::number(m_lowest) + QStringLiteral(" ") + r.lowestDate);
    lblHInvNo->setText(QString::number(m_highest) + QStringLiteral(" ") + r.highestDate);
    lblInvCount->setText(QString::number(r.count));
}

PrintChoice frmPrnInv::printChoice() const
{
    // The default non-account reference is passed along with the two choices, for the range and
    // listing queries to use.
    return {gDefNonAcCuRef, chkNonAcc->isChecked(), optPrnNEW->isChecked()};
}

void frmPrnInv::LoadPrnInvList()
{
    // An empty box or "0" leaves its side of the range open. A box whose text names no invoice
    // lists nothing, rather than the range its leading number gives ("12a" from 12) or an open
    // one ("abc").
    const std::optional<int32_t> from = InvoiceRangeBound(txtInvFrom->text());
    const std::optional<int32_t> to = InvoiceRangeBound(txtInvTo->text());
    // If either box names no invoice, the list is emptied and nothing counts as selected.
    if (!from || !to) {
        m_fill->clear();
        m_selected = 0;
        lvw->setToolTip(kNoneSelected);
        return;
    }
    std::unique_ptr<core::RowListing<PrintListRow>> listing;
    {
        ui::WaitCursor wait;
        listing = InvoicesToPrint(*gDB, printChoice(), *from, *to);
    }
    // New account invoices come ticked. The first rows at once, the rest while the window answers,
    // the ticks counted as they come.
    const bool tick = optPrnNEW->isChecked() && !chkNonAcc->isChecked();
    m_selected = 0;
    FillList<PrintListRow>(
        *m_fill, std::move(listing),
        [tick](const PrintListRow& row) {
            // The totals text is split on ";", with field 0 used for Items and field 1 for Amount;
            // value() gives empty text for a field that is missing.
            const QStringList totals = refdata::GetInvoiceTotals(*gDB, row.number).split(QLatin1Char(';'));
            const QString& sage = row.sageRef;
            // Trade is blank when the reference is the default non-account one; Ref shows one
            // reference when both match and "S / A" when they differ, e.g. "ABC / XYZ".
            return FlatRow{{QString::number(row.number), row.date, totals.value(0), sage == gDefNonAcCuRef ? QString() : QStringLiteral("Y"),
                            sage == row.acRef ? sage : sage + QStringLiteral(" / ") + row.acRef, totals.value(1),
                            row.printed ? QStringLiteral("Y") : QString(), row.exported ? QStringLiteral("Y") : QString()},
                           {}, {}, tick};
        },
        [this, tick, fitted = false, before = 0L](long listed, bool done) mutable {
            if (listed > 0 && (!fitted || done))
                FitColumns(lvw);
            fitted = fitted || listed > 0;
            // The rows just listed add their ticks to those the user has left.
            m_selected += tick ? int(listed - before) : 0;
            before = listed;
            // During a ticked fill the count is shown even when it is still 0.
            showSelected(tick);
        });
}

bool frmPrnInv::filling() const
{
    return m_fill->filling();
}

void frmPrnInv::done(int r)
{
    // Stopping the fill keeps rows from going into the list after the dialog has finished.
    m_fill->stop();
    QDialog::done(r);
}

void frmPrnInv::countTicks()
{
    // Counted afresh from the rows, replacing whatever the fill had added up.
    m_selected = 0;
    for (int i = 0; i < lvw->rowCount(); ++i)
        if (lvw->isTicked(i))
            ++m_selected;
    showSelected(false);
}

void frmPrnInv::showSelected(bool alwaysCount)
{
    // With alwaysCount set, 0 shows as " 0 Invoices Selected for Printing " rather than the none
    // text.
    if (m_selected > 0 || alwaysCount)
        lvw->setToolTip(QStringLiteral(" %1 Invoices Selected for Printing ").arg(m_selected));
    else
        lvw->setToolTip(kNoneSelected);
}

void frmPrnInv::appendLog(const QString& line)
{
    // A newline always goes before the line, so on an empty log the first entry follows a blank
    // line.
    txtLog->setPlainText(txtLog->toPlainText() + QLatin1Char('\n') + line);
}

void frmPrnInv::PrintOneInvoice(int32_t number, const QString& reportFile, bool pdf, const QString& pdfFolder)
{
    // An empty Copies box is put back to 1; other text goes through Val and CInt, so "2" gives two
    // copies.
    if (txtCopies->text().isEmpty())
        txtCopies->setText(QStringLiteral("1"));
    const int copies = vb::CInt(vb::Val(txtCopies->text()));
    // The report gets the invoice number as INVOICENUMBER; with PDF off no PDF path is passed.
    RunReportFile(sys::NativePath(reportFile), gDBFile, {{QStringLiteral("INVOICENUMBER"), QString::number(number)}}, false,
                  cboPrinter->currentText(), copies,
                  pdf ? sys::NativePath(InvoicePdfPath(pdfFolder, number)) : QString());
}

void frmPrnInv::cmdRun_Click()
{
    // The choices are kept also after a Cancel or a failed print.
    try {
        // Any exception still saves the choices before it is rethrown to the caller.
        printTicked();
    } catch (...) {
        SaveParams();
        throw;
    }
    SaveParams();
}

void frmPrnInv::printTicked()
{
    // The list is of the range the boxes name: text that names none prints nothing.
    for (QLineEdit* box : {txtInvFrom, txtInvTo}) {
        // Both boxes are checked before anything else, so a bad range neither completes the list
        // nor prints.
        if (!InvoiceRangeBound(box->text())) {
            ui::MsgBox(NotAnInvoiceNumber(box->text()), ui::vbExclamation, kSubject);
            box->setFocus();
            return;
        }
    }
    // The run is for the whole list: the invoices not yet listed are listed (and ticked) first.
    if (m_fill->listing()) {
        ui::WaitCursor wait;
        // Finishing the fill lists the remaining rows with their ticks, and the progress callback
        // adds them to m_selected before the count is used below.
        m_fill->finish();
    }
    // Only re-prints ask, and only above three: with 4 ticked the user must press OK, while 3
    // print without a question.
    if (optPrnReprint->isChecked() && m_selected > 3
        && ui::MsgBox(QStringLiteral("Are you sure you want to re-print %1 invoices ?").arg(m_selected),
                      ui::vbOKCancel | ui::vbExclamation, kSubject)
            != ui::vbOK)
        return;
    appendLog(vb::FormatDate(vb::Now(), QStringLiteral("Ddd dd/MM/yyyy hh:mm")) + QStringLiteral(" Inv: ") + txtInvFrom->text()
              + QStringLiteral(" - ") + txtInvTo->text() + QStringLiteral(" ")
              + (optPrnNEW->isChecked() ? QStringLiteral("New Inv") : QStringLiteral("RePrint")) + QStringLiteral(" ")
              + (chkNonAcc->isChecked() ? QStringLiteral("Non Acc") : QStringLiteral("On Acc")) + QStringLiteral(", ")
              + cboPrinter->currentText() + QStringLiteral(", ") + m_templateFolder + txtTemplate->text());
    // AddBackslash makes sure a separator comes between the folder and the template name.
    const QString reportFile = AddBackslash(m_templateFolder) + txtTemplate->text();
    ui::WaitCursor wait;
    for (int i = 0; i < lvw->rowCount(); ++i) {
        if (!lvw->isTicked(i))
            continue;
        // Set for every ticked row reached, so closing writes the log lines added by this run.
        m_handled = true;
        const int32_t n = int32_t(vb::Val(lvw->text(i, colInv)));
        // An invoice that InvoiceStored does not find is neither printed nor marked in the store.
        if (InvoiceStored(*gDB, n)) {
            appendLog(PadLeft(QStringLiteral("Print Inv: "), 26) + QString::number(n));
            lblStatus->setText(QStringLiteral("Printing Invoice: %1").arg(n));
            try {
                PrintOneInvoice(n, reportFile, chkPDF->isChecked(), txtPDFOutput->text());
            } catch (const report::ReportError& e) {
                // The run stops at this invoice, which stays unprinted; those before it are.
                wait.restore();
                appendLog(PadLeft(QStringLiteral("Failed: "), 26) + QString::number(n));
                // The count is redone from the rows, so it includes the failed invoice and those
                // after it that are still ticked.
                countTicks();
                ui::MsgBox(e.message(), ui::vbExclamation, kSubject);
                return;
            }
            // The invoice is marked printed only after its report has run without error.
            MarkInvoicePrinted(*gDB, n);
        }
        // Each ticked row reached is unticked and shown as printed in the list.
        lvw->setTicked(i, false);
        lvw->setText(i, colPrinted, QStringLiteral("Y"));
    }
    // Every ticked row has now been dealt with, so the count and the tooltip go back to none.
    m_selected = 0;
    lvw->setToolTip(kNoneSelected);
}

void frmPrnInv::SaveParams()
{
    // Only the choices changed here are kept for every station, and never over another station's
    // since they were read; the range and the time of the print always.
    m_params.Save(*gDB, gStationID, kSubject, [this] { showParams(); });
}

bool frmPrnInv::SaveLog()
{
    // With no new log lines there is nothing to write, and the close goes ahead.
    if (!m_handled)
        return true;
    if (!m_log.Write(*gDB, gStationID, kSubject))
        return false;
    m_handled = false; // written: the close that follows has nothing more to write
    return true;
}

void frmPrnInv::cmdExit_Click()
{
    if (!SaveLog())
        return;
    accept();
}

void frmPrnInv::cmdDel_Click()
{
    const QString notice = ZapLogFile(m_log.path(), kSubject, txtLog);
    // An empty notice means the log was not zapped, so nothing changes.
    if (notice.isEmpty())
        return;
    m_log.Zapped();
    lblStatus->setText(notice);
}

} // namespace invoicing
