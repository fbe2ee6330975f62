/*
 * The Printing Options dialog shows and edits one station's printing settings for delivery
 * tickets, collection notes and tipping tickets. The constructor builds the controls, lays them
 * out, fills the printer and port lists, shows the stored values and then wires the buttons, so
 * every control pointer exists before any later step uses it. The stored options arrive as one
 * PrintOptions through ReadPrintOptions. showOptions copies them into the controls and Values
 * gathers them back. Save hands the values to SavePrintOptions together with what was read at
 * load. Only the frame of the checked print mode is enabled, while the tipping frame always is.
 */
#include "printing/frmPrnOptions.h"

#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/loadsettings.h"
#include "core/recordonscreen.h"
#include "core/storedstamp.h"
#include "report/report.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace core;

namespace printing {

namespace {

// Tooltip texts shared by several boxes. The collection output boxes get the file tip with its
// outer blanks trimmed.
const QString kPathTip = QStringLiteral(" Template File to Use ");
const QString kFileTip = QStringLiteral("Name of Temp File, leave blank to skip printing ");
const QString kCommandTip = QStringLiteral(" Full Pathname of Any Command to be Run to Print  ");
const QString kTopTip = QStringLiteral(" Top Margin (Lines) ");
const QString kLeftTip = QStringLiteral(" Left MArgin (Columns) ");
const QString kPortTip = QStringLiteral(" Printer Port to Use ");

// Thin wrappers over the form kit that give each control its object name and tooltip. A name is
// passed as Latin-1 text.
QLineEdit* box(QWidget* parent, const char* name, const QString& tip = QString())
{
    return MakeTextBox(parent, QString::fromLatin1(name), 0, tip);
}
// A number box holds a count or a margin as text. It is centred and capped at 600 twips wide, so
// it stays narrow next to the path boxes.
QLineEdit* numberBox(QWidget* parent, const char* name, const QString& tip)
{
    QLineEdit* b = MakeTextBox(parent, QString::fromLatin1(name), 0, tip);
    b->setAlignment(Qt::AlignCenter);
    b->setMaximumWidth(ui::TwipsToPixels(600));
    return b;
}
// A "..." button capped at 400 twips wide, so it sits beside its path box without taking the row.
QPushButton* browse(QWidget* parent, const char* name)
{
    QPushButton* b = MakeButton(parent, QString::fromLatin1(name), QStringLiteral("..."));
    b->setMaximumWidth(ui::TwipsToPixels(400));
    return b;
}
QComboBox* list(QWidget* parent, const char* name, const QString& tip = QString())
{
    return MakeComboBox(parent, QString::fromLatin1(name), tip);
}
// A list's text: the typed text shows even when the list does not hold it.
void setListText(QComboBox* c, const QString& text) { c->setEditText(text); }

// A path box is wide enough for its whole path and shows it from the start; its tooltip names
// the whole path as well. Every path box is made through it, so a browse or typing refits.
void fitPathBox(QLineEdit* b)
{
    // The tip the box had at load is kept in the "designTip" property, because the tooltip itself
    // is rewritten below with the path added.
    const QString tip = b->property("designTip").toString();
    const QFontMetrics fm(b->font());
    // The box is at least 36 'x' widths wide, or the path plus 3 'x' widths if that is more. For
    // example, with 'x' at 7 px the floor is 252 px, and a 300 px path asks for 321 px.
    const int least = fm.horizontalAdvance(QLatin1Char('x')) * 36;
    const int wanted = fm.horizontalAdvance(b->text()) + fm.horizontalAdvance(QLatin1Char('x')) * 3;
    b->setMinimumWidth(std::max(least, wanted));
    // The cursor only jumps to the start while the box lacks focus, so typing in it is never
    // disturbed, and an unfocused box shows the path from its start.
    if (!b->hasFocus())
        b->setCursorPosition(0);
    b->setToolTip(b->text().isEmpty() ? tip : tip + QLatin1Char('\n') + b->text());
}

// A caption, then the box (and its browse button) on one row of the grid.
void addRow(QGridLayout* g, int row, int col, const QString& caption, QWidget* w, QWidget* button = nullptr)
{
    // The caption takes column col, the box col+1 and any button col+2. A second side of the same
    // grid therefore starts three columns on, at col 3.
    g->addWidget(MakeLabel(g->parentWidget(), caption), row, col);
    g->addWidget(w, row, col + 1);
    if (button)
        g->addWidget(button, row, col + 2);
}

} // namespace

// Lists up to four ports, "LPT1:" to "LPT4:", and only those whose device opens for reading. It
// returns an empty list when none open.
QStringList OpenablePrinterPorts()
{
    QStringList ports;
    for (int n = 1; n <= 4; ++n) {
        // The parallel ports of this computer are its lp devices, counted from 0.
        QFile device(QStringLiteral("/dev/lp%1").arg(n - 1));
        // The device is opened only to test it and is closed again at once.
        if (device.open(QIODevice::ReadOnly)) {
            ports << QStringLiteral("LPT%1:").arg(n);
            device.close();
        }
    }
    return ports;
}

frmPrnOptions::frmPrnOptions(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPrnOptions"));
    setWindowTitle(QStringLiteral("Printing Options"));
    // makeControls must run first: layOut, load and the wiring all use the pointers it sets.
    makeControls();
    layOut();
    load();
    // The browse buttons are wired after load, so no click can reach a box before its stored value
    // is shown.
    wireBrowseButtons();
    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    // Cancel closes without writing anything.
    ui::Connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
}

void frmPrnOptions::makeControls()
{
    txtDNo = numberBox(this, "txtDNo", QStringLiteral(" Number of Delivery Tickets to Print "));
    txtCNo = numberBox(this, "txtCNo", QStringLiteral(" Number of Collection Notes to Print "));

    // The three radio buttons choose the print mode, which Values stores as "W", "T" or "S".
    optP1 = new QRadioButton(QStringLiteral("Windows Templates"), this);
    optP1->setObjectName(QStringLiteral("optP1"));
    optP1->setToolTip(QStringLiteral(" Use Windows Printer Drivers and Templates for Printing "));
    optP2 = new QRadioButton(QStringLiteral("Text Templates"), this);
    optP2->setObjectName(QStringLiteral("optP2"));
    optP2->setToolTip(QStringLiteral(" Use Text Templates to Print Delivery Tickets & Collection Notes "));
    optP3 = new QRadioButton(QStringLiteral("Set Text"), this);
    optP3->setObjectName(QStringLiteral("optP3"));
    optP3->setToolTip(QStringLiteral(" User the Pre-Defined Text Format "));

    // A frame is an untitled group box; only its tooltip names the mode.
    auto frame = [this](const char* name, const QString& tip) {
        auto* f = new QGroupBox(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setToolTip(tip);
        return f;
    };
    fraP1 = frame("fraP1", QStringLiteral(" Windows Template Printing "));
    cboPSOPrnD = list(fraP1, "cboPSOPrnD", QStringLiteral(" Delivery Ticket Printer "));
    txtDTmp = box(fraP1, "txtDTmp", kPathTip);
    cmdDTmp = browse(fraP1, "cmdDTmp");
    cboPSOPrnC = list(fraP1, "cboPSOPrnC", QStringLiteral(" Collection Note Printer "));
    txtCTmp = box(fraP1, "txtCTmp", kPathTip);
    cmdCTmp = browse(fraP1, "cmdCTmp");

    fraP2 = frame("fraP2", QStringLiteral(" Text Templates Printing "));
    txtDTmp2 = box(fraP2, "txtDTmp2", kPathTip);
    cmdDTmp2 = browse(fraP2, "cmdDTmp2");
    txtDFile2 = box(fraP2, "txtDFile2", kFileTip);
    cmdDBFile2 = browse(fraP2, "cmdDBFile2");
    txtDComand2 = box(fraP2, "txtDComand2", kCommandTip);
    cmdDCmd2 = browse(fraP2, "cmdDCmd2");
    txtCTmp2 = box(fraP2, "txtCTmp2", kPathTip);
    cmdCTmp2 = browse(fraP2, "cmdCTmp2");
    txtCFile2 = box(fraP2, "txtCFile2", kFileTip.trimmed());
    cmdCBFile2 = browse(fraP2, "cmdCBFile2");
    txtCComand2 = box(fraP2, "txtCComand2", kCommandTip);
    cmdCCmd2 = browse(fraP2, "cmdCCmd2");

    fraP3 = frame("fraP3", QStringLiteral(" Predefined Set Text Printing "));
    cboDPort3 = list(fraP3, "cboDPort3", kPortTip);
    txtDTM3 = numberBox(fraP3, "txtDTM3", kTopTip);
    txtDLM3 = numberBox(fraP3, "txtDLM3", kLeftTip);
    txtDFile3 = box(fraP3, "txtDFile3", kFileTip);
    cmdDBFile3 = browse(fraP3, "cmdDBFile3");
    txtDExe3 = box(fraP3, "txtDExe3", QStringLiteral(" Name of Printing Program File "));
    cmdDBExe3 = browse(fraP3, "cmdDBExe3");
    txtDComand3 = box(fraP3, "txtDComand3", kCommandTip);
    cmdDBCmd3 = browse(fraP3, "cmdDBCmd3");
    chkPBlankP = MakeCheckBox(fraP3, QStringLiteral("chkPBlankP"), QStringLiteral("Blank Paper"),
                              QStringLiteral(" Print Delivery Tickets & Collection Notes on Blank Paper "));
    chkPageEject = MakeCheckBox(fraP3, QStringLiteral("chkPageEject"), QStringLiteral("Page Eject"),
                                QStringLiteral(" Eject Page After Printing ? "));
    chkPCaps = MakeCheckBox(fraP3, QStringLiteral("chkPCaps"), QStringLiteral("CAPS"),
                            QStringLiteral(" Print Delivery Tickets & Collection Notes in CAPITALS "));
    // The collection port list is the only port list made without the port tip.
    cboCPort3 = list(fraP3, "cboCPort3");
    txtCTM3 = numberBox(fraP3, "txtCTM3", kTopTip);
    txtCLM3 = numberBox(fraP3, "txtCLM3", kLeftTip);
    txtCFile3 = box(fraP3, "txtCFile3", kFileTip.trimmed());
    cmdCBFile3 = browse(fraP3, "cmdCBFile3");
    txtCExe3 = box(fraP3, "txtCExe3", QStringLiteral(" Name of Printing Program File "));
    cmdCBExe3 = browse(fraP3, "cmdCBExe3");
    txtCComand3 = box(fraP3, "txtCComand3", kCommandTip);
    cmdCBCmd3 = browse(fraP3, "cmdCBCmd3");

    fraTip = new QGroupBox(QStringLiteral(" Tipping "), this);
    fraTip->setObjectName(QStringLiteral("fraTip"));
    cboTipPrn = list(fraTip, "cboTipPrn", QStringLiteral(" Printer used for printing Tipping / Weigh Bridge Tickets "));
    cboTipPort = list(fraTip, "cboTipPort", kPortTip);
    txtTTmpIn = box(fraTip, "txtTTmpIn", QStringLiteral(" Template File to Use for Printing Waste Coming into the Yard "));
    cmdTTmpIn = browse(fraTip, "cmdTTmpIn");
    txtTTmpOut = box(fraTip, "txtTTmpOut", QStringLiteral(" Template File to Use for Printing Waste Leaving the Yard "));
    cmdTTmpOut = browse(fraTip, "cmdTTmpOut");
    txtTTmpInv = box(fraTip, "txtTTmpInv", QStringLiteral(" Template for Printing Tipping Invoices "));
    cmdTTmpInv = browse(fraTip, "cmdTTmpInv");
    txtTipTM = numberBox(fraTip, "txtTipTM", kTopTip);
    txtTipLM = numberBox(fraTip, "txtTipLM", kLeftTip);
    txtTipNo = numberBox(fraTip, "txtTipNo", QStringLiteral(" Number of Copies to Print "));
    txtTipFile = box(fraTip, "txtTipFile", kFileTip);
    cmdTipFileBrow = browse(fraTip, "cmdTipFileBrow");
    // The tipping end command has no browse button beside it.
    txtTipCmd = box(fraTip, "txtTipCmd", kCommandTip);

    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), QStringLiteral("  Save & Apply All Changes  "));
    cmdCancel = MakeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QStringLiteral("  Abandon All Changes  "));
}

// Each frame: delivery notes on the left, collection notes on the right.
void frmPrnOptions::layOutFrames()
{
    {
        // Windows template frame: a printer list and a report template for each side.
        auto* g = new QGridLayout(fraP1);
        addRow(g, 0, 0, QStringLiteral("Prn:"), cboPSOPrnD);
        addRow(g, 1, 0, QStringLiteral("Tmp:"), txtDTmp, cmdDTmp);
        addRow(g, 0, 3, QStringLiteral("Prn:"), cboPSOPrnC);
        addRow(g, 1, 3, QStringLiteral("Tmp:"), txtCTmp, cmdCTmp);
    }
    {
        auto* g = new QGridLayout(fraP2);
        addRow(g, 0, 0, QStringLiteral("Tmp:"), txtDTmp2, cmdDTmp2);
        addRow(g, 1, 0, QStringLiteral("File:"), txtDFile2, cmdDBFile2);
        addRow(g, 2, 0, QStringLiteral("Cmd:"), txtDComand2, cmdDCmd2);
        addRow(g, 0, 3, QStringLiteral("Tmp:"), txtCTmp2, cmdCTmp2);
        addRow(g, 1, 3, QStringLiteral("File:"), txtCFile2, cmdCBFile2);
        addRow(g, 2, 3, QStringLiteral("Cmd:"), txtCComand2, cmdCCmd2);
    }
    {
        auto* g = new QGridLayout(fraP3);
        // Builds one row holding the top and left margin boxes. Its own zero margins keep it level
        // with the grid rows around it.
        auto margins = [this](QLineEdit* top, QLineEdit* left) {
            auto* w = new QWidget(fraP3);
            auto* h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(MakeLabel(w, QStringLiteral("TM:")));
            h->addWidget(top);
            h->addWidget(MakeLabel(w, QStringLiteral("LM:")));
            h->addWidget(left);
            h->addStretch();
            return w;
        };
        addRow(g, 0, 0, QStringLiteral("Port:"), cboDPort3);
        // The margins row sits in the box column with no caption of its own.
        g->addWidget(margins(txtDTM3, txtDLM3), 1, 1);
        addRow(g, 2, 0, QStringLiteral("File:"), txtDFile3, cmdDBFile3);
        addRow(g, 3, 0, QStringLiteral("Exe:"), txtDExe3, cmdDBExe3);
        addRow(g, 4, 0, QStringLiteral("Cmd:"), txtDComand3, cmdDBCmd3);
        auto* flags = new QVBoxLayout;
        flags->addWidget(chkPBlankP);
        flags->addWidget(chkPageEject);
        flags->addWidget(chkPCaps);
        // The three check boxes fill column 3 across all five rows. They apply to both sides, and
        // they push the collection side to start at column 4.
        g->addLayout(flags, 0, 3, 5, 1);
        addRow(g, 0, 4, QStringLiteral("Port:"), cboCPort3);
        g->addWidget(margins(txtCTM3, txtCLM3), 1, 5);
        addRow(g, 2, 4, QStringLiteral("File:"), txtCFile3, cmdCBFile3);
        addRow(g, 3, 4, QStringLiteral("Exe:"), txtCExe3, cmdCBExe3);
        addRow(g, 4, 4, QStringLiteral("Cmd:"), txtCComand3, cmdCBCmd3);
    }
    {
        auto* g = new QGridLayout(fraTip);
        addRow(g, 0, 0, QStringLiteral("Prn:"), cboTipPrn);
        addRow(g, 1, 0, QStringLiteral("Port:"), cboTipPort);
        addRow(g, 2, 0, QStringLiteral("In:"), txtTTmpIn, cmdTTmpIn);
        addRow(g, 3, 0, QStringLiteral("Out:"), txtTTmpOut, cmdTTmpOut);
        addRow(g, 4, 0, QStringLiteral("Inv:"), txtTTmpInv, cmdTTmpInv);
        // The right side of the tipping frame starts at column 3 and holds the number boxes, the
        // output file and the command.
        addRow(g, 0, 3, QStringLiteral("TM:"), txtTipTM);
        addRow(g, 1, 3, QStringLiteral("LM:"), txtTipLM);
        addRow(g, 2, 3, QStringLiteral("No:"), txtTipNo);
        addRow(g, 3, 3, QStringLiteral("File:"), txtTipFile, cmdTipFileBrow);
        addRow(g, 4, 3, QStringLiteral("Cmd:"), txtTipCmd);
    }
}

void frmPrnOptions::layOut()
{
    // A heading label is bold at 12 points.
    auto heading = [this](const QString& text) {
        QLabel* l = MakeLabel(this, text);
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(12);
        l->setFont(f);
        return l;
    };
    layOutFrames();
    auto* heads = new QHBoxLayout;
    heads->addWidget(heading(QStringLiteral("Delivery Tickets")));
    heads->addWidget(MakeLabel(this, QStringLiteral("No:")));
    heads->addWidget(txtDNo);
    heads->addStretch();
    heads->addWidget(heading(QStringLiteral("Collection Notes")));
    heads->addWidget(MakeLabel(this, QStringLiteral("No:")));
    heads->addWidget(txtCNo);
    heads->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heads);
    // Each mode's radio button stands directly above the frame it enables.
    const std::pair<QRadioButton*, QGroupBox*> modes[] = {{optP1, fraP1}, {optP2, fraP2}, {optP3, fraP3}};
    for (auto [option, frameBox] : modes) {
        layout->addWidget(option);
        layout->addWidget(frameBox);
    }
    auto* tipRow = new QHBoxLayout;
    tipRow->addWidget(fraTip);
    tipRow->addStretch();
    layout->addLayout(tipRow);
    layout->addLayout(buttons);
    // MakeFixedDialog runs last, once the whole layout is in place.
    MakeFixedDialog(this);
}

void frmPrnOptions::load()
{
    // The port lists start with an empty item, so the user can pick no port at all. The openable
    // ports follow it.
    for (QComboBox* c : {cboCPort3, cboDPort3, cboTipPort})
        c->addItem(QString());
    SetHelpTopic(QStringLiteral("frmPrnOptions"));
    // All three printer lists get the same names from report::PrinterNamesWithPorts.
    const QStringList printers = report::PrinterNamesWithPorts();
    for (QComboBox* c : {cboPSOPrnD, cboPSOPrnC, cboTipPrn})
        c->addItems(printers);
    const QStringList ports = OpenablePrinterPorts();
    for (QComboBox* c : {cboCPort3, cboDPort3, cboTipPort})
        c->addItems(ports);
    for (QRadioButton* o : {optP1, optP2, optP3})
        ui::Connect(o, &QRadioButton::toggled, this, [this] { EnablePrintModeControls(); });
    // These links are made before showStored, so setting the stored paths already fits each box
    // and fills its tooltip.
    for (QLineEdit* b : pathBoxes()) {
        b->setProperty("designTip", b->toolTip());
        ui::Connect(b, &QLineEdit::textChanged, this, [b] { fitPathBox(b); });
        ui::Connect(b, &QLineEdit::editingFinished, this, [b] { fitPathBox(b); });
    }
    showStored();
}

void frmPrnOptions::showStored()
{
    // ReadPrintOptions also fills m_read with the values as read. Save passes m_read back, so
    // stored values changed since the read can be found.
    showOptions(ReadPrintOptions(*gDB, gStationID, &m_read));
    // Called explicitly because setChecked emits no toggled signal when the stored mode is already
    // the checked one.
    EnablePrintModeControls();
}

// Each "..." button picks a file for its box; the box keeps the path as a program path.
void frmPrnOptions::wireBrowseButtons()
{
    struct Browse {
        QPushButton* button;
        QLineEdit* box;
        const char* title;
        const char* types;
        bool mustExist;
    };
    // Output files (TXT) need not exist, because they may be created. Templates and programs must
    // exist. The types are ";"-separated extensions.
    const Browse browses[] = {
        {cmdDTmp, txtDTmp, "Select Delivery Note Template", "RPT", true},
        {cmdCTmp, txtCTmp, "Select Collection Note Template", "RPT", true},
        {cmdDTmp2, txtDTmp2, "Select Delivery Note Template", "LYT", true},
        {cmdCTmp2, txtCTmp2, "Select Collection Note Template", "LYT", true},
        {cmdDBFile2, txtDFile2, "Select Delivery Output File", "TXT", false},
        {cmdCBFile2, txtCFile2, "Locate Collection Output File", "TXT", false},
        {cmdDCmd2, txtDComand2, "Select Printing Program File", "COM;EXE", true},
        {cmdCCmd2, txtCComand2, "Select Printing Program File", "COM;EXE", true},
        {cmdDBFile3, txtDFile3, "Select Delivery Output File", "TXT", false},
        {cmdCBFile3, txtCFile3, "Locate Collection Output File", "TXT", false},
        {cmdDBExe3, txtDExe3, "Select Delivery Print Routine EXE", "EXE", true},
        {cmdCBExe3, txtCExe3, "Locate Collection Print Routine EXE", "EXE", true},
        {cmdDBCmd3, txtDComand3, "Select Program File", "COM;EXE", true},
        {cmdCBCmd3, txtCComand3, "Select Program File", "COM;EXE", true},
        {cmdTTmpIn, txtTTmpIn, "Select Tipping Ticket (IN) Template", "RPT;LYT", true},
        {cmdTTmpOut, txtTTmpOut, "Select Tipping Ticket (OUT) Template", "RPT;LYT", true},
        {cmdTTmpInv, txtTTmpInv, "Select Tipping Invoice Template", "RPT;LYT", true},
        {cmdTipFileBrow, txtTipFile, "Select Output File to be Created", "TXT", false},
    };
    for (const Browse& b : browses) {
        // The entry is captured by value, because the array ends with this method while the
        // connection lives on.
        ui::Connect(b.button, &QPushButton::clicked, this, [b] {
            // The dialog opens in the folder of the box's current path. An empty pick, as when the
            // dialog is cancelled, leaves the box unchanged.
            const QString picked = FileDialog(QString::fromLatin1(b.types), QString::fromLatin1(b.title), b.mustExist,
                                              PathPart(ProgramPath(b.box->text())));
            if (!picked.isEmpty())
                b.box->setText(StoredProgramPath(picked));
        });
    }
}

void frmPrnOptions::showOptions(const PrintOptions& o)
{
    (o.mode == QLatin1String("T") ? optP2 : o.mode == QLatin1String("S") ? optP3
                                                                         : optP1)
        ->setChecked(true);
    // Counts, margins and paths are shown exactly as stored text; nothing here parses or checks
    // them.
    txtDNo->setText(o.delivery.count);
    txtCNo->setText(o.collection.count);
    // The printer and port lists are set through their edit text. A value that is not in the list
    // still shows and is saved back unchanged.
    setListText(cboPSOPrnD, o.delivery.printer);
    txtDTmp->setText(o.delivery.reportFile);
    setListText(cboPSOPrnC, o.collection.printer);
    txtCTmp->setText(o.collection.reportFile);
    txtDTmp2->setText(o.delivery.textTemplate);
    txtDFile2->setText(o.delivery.textOutputFile);
    txtDComand2->setText(o.delivery.textEndCommand);
    txtCTmp2->setText(o.collection.textTemplate);
    txtCFile2->setText(o.collection.textOutputFile);
    txtCComand2->setText(o.collection.textEndCommand);
    setListText(cboDPort3, o.delivery.port);
    txtDTM3->setText(o.delivery.topMargin);
    txtDLM3->setText(o.delivery.leftMargin);
    txtDFile3->setText(o.delivery.outputFile);
    txtDExe3->setText(o.delivery.program);
    txtDComand3->setText(o.delivery.endCommand);
    setListText(cboCPort3, o.collection.port);
    txtCTM3->setText(o.collection.topMargin);
    txtCLM3->setText(o.collection.leftMargin);
    txtCFile3->setText(o.collection.outputFile);
    txtCExe3->setText(o.collection.program);
    txtCComand3->setText(o.collection.endCommand);
    chkPBlankP->setChecked(o.blankPaper);
    chkPageEject->setChecked(o.pageEject);
    chkPCaps->setChecked(o.capitals);
    setListText(cboTipPrn, o.tip.printer);
    setListText(cboTipPort, o.tip.port);
    txtTTmpIn->setText(o.tip.templateIn);
    txtTTmpOut->setText(o.tip.templateOut);
    txtTTmpInv->setText(o.tip.templateInvoice);
    txtTipTM->setText(o.tip.topMargin);
    txtTipLM->setText(o.tip.leftMargin);
    txtTipNo->setText(o.tip.copies);
    txtTipFile->setText(o.tip.outputFile);
    txtTipCmd->setText(o.tip.endCommand);
}

PrintOptions frmPrnOptions::Values() const
{
    PrintOptions o;
    // This is the reverse of showOptions. A stored mode that is neither "T" nor "S", including an
    // empty one, shows as Windows Templates and is saved as "W".
    o.mode = optP3->isChecked() ? QStringLiteral("S") : optP2->isChecked() ? QStringLiteral("T")
                                                                           : QStringLiteral("W");
    o.delivery.count = txtDNo->text();
    o.collection.count = txtCNo->text();
    // currentText gives the list's edit text, so a typed printer or port name is kept as typed.
    o.delivery.printer = cboPSOPrnD->currentText();
    o.delivery.reportFile = txtDTmp->text();
    o.collection.printer = cboPSOPrnC->currentText();
    o.collection.reportFile = txtCTmp->text();
    o.delivery.textTemplate = txtDTmp2->text();
    o.delivery.textOutputFile = txtDFile2->text();
    o.delivery.textEndCommand = txtDComand2->text();
    o.collection.textTemplate = txtCTmp2->text();
    o.collection.textOutputFile = txtCFile2->text();
    o.collection.textEndCommand = txtCComand2->text();
    o.delivery.port = cboDPort3->currentText();
    o.delivery.topMargin = txtDTM3->text();
    o.delivery.leftMargin = txtDLM3->text();
    o.delivery.outputFile = txtDFile3->text();
    o.delivery.program = txtDExe3->text();
    o.delivery.endCommand = txtDComand3->text();
    o.collection.port = cboCPort3->currentText();
    o.collection.topMargin = txtCTM3->text();
    o.collection.leftMargin = txtCLM3->text();
    o.collection.outputFile = txtCFile3->text();
    o.collection.program = txtCExe3->text();
    o.collection.endCommand = txtCComand3->text();
    o.blankPaper = chkPBlankP->isChecked();
    o.pageEject = chkPageEject->isChecked();
    o.capitals = chkPCaps->isChecked();
    o.tip.printer = cboTipPrn->currentText();
    o.tip.port = cboTipPort->currentText();
    o.tip.templateIn = txtTTmpIn->text();
    o.tip.templateOut = txtTTmpOut->text();
    o.tip.templateInvoice = txtTTmpInv->text();
    o.tip.topMargin = txtTipTM->text();
    o.tip.leftMargin = txtTipLM->text();
    o.tip.copies = txtTipNo->text();
    o.tip.outputFile = txtTipFile->text();
    o.tip.endCommand = txtTipCmd->text();
    return o;
}

void frmPrnOptions::EnablePrintModeControls()
{
    // Disabling never changes a value: Save writes the disabled frames too.
    const std::pair<QRadioButton*, QGroupBox*> modes[] = {{optP1, fraP1}, {optP2, fraP2}, {optP3, fraP3}};
    // findChildren searches the whole frame, so captions, buttons and the margins rows follow the
    // mode too. The group boxes themselves and fraTip are never disabled.
    for (auto [option, frameBox] : modes)
        for (QWidget* w : frameBox->findChildren<QWidget*>())
            w->setEnabled(option->isChecked());
}

void frmPrnOptions::cmdSave_Click()
{
    // The wait cursor is restored before any message box, so the user reads it with the normal
    // cursor.
    ui::WaitCursor wait;
    QString fault;
    // A ";" would shift every later field of its record: such a value is refused, not stored.
    bool changed = false;
    QStringList changedElsewhere;
    // When this fails, fault tells why and changedElsewhere lists the values another save has
    // changed since m_read was taken.
    if (!SavePrintOptions(*gDB, gStationID, m_read, Values(), &fault, &changed, &changedElsewhere)) {
        wait.restore();
        const QString title = MakeCaption(QStringLiteral("Printing Options"));
        // A failure with no conflict just shows the fault, and the dialog stays open with the
        // typing intact.
        if (changedElsewhere.isEmpty())
            ui::MsgBox(fault, ui::vbExclamation, title);
        else if (TakeStored(ChangedElsewhereMessage(changedElsewhere), title))
            showStored(); // else nothing was written and the typing stays
        // After any failure the dialog stays open, so the user can correct the values or cancel.
        return;
    }
    // The settings held in memory are read again only when the save changed them.
    if (changed)
        LoadSettings();
    wait.restore();
    // The status message stays for 10000 ms, that is 10 seconds. It appears only when the main
    // window exists.
    if (shell::frmMain* w = shell::MainWindow())
        w->statusBar()->showMessage(QStringLiteral("Printing Options saved."), 10000);
    // The dialog closes only after a save that succeeded.
    accept();
}

QList<QLineEdit*> frmPrnOptions::pathBoxes() const
{
    // These 19 boxes get path fitting and the path tooltip. The number boxes are left out, so they
    // keep their narrow fixed width.
    return {txtDTmp,  txtCTmp,  txtDTmp2,    txtDFile2,   txtDComand2, txtCTmp2,  txtCFile2,  txtCComand2, txtDFile3,
            txtDExe3, txtDComand3, txtCFile3, txtCExe3, txtCComand3, txtTTmpIn, txtTTmpOut, txtTTmpInv, txtTipFile, txtTipCmd};
}

} // namespace printing
