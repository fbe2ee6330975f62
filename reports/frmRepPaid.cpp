/*
 * Builds the Orders NOT Paid dialog, fills it from per-station options and turns its boxes into an
 * OrdNPChoice that Browse (the HTML page) and Report (orderpaid.rpt) both use. Choice fills empty
 * date boxes and checks them, and Browse and Report stop when it gives nothing. The station option
 * names sit in two tables, kBoxes for the check boxes and kOpts for the paid radios. The
 * constructor reads through both tables and SaveSettings writes through them. done saves the
 * settings once, whichever way the dialog closes.
 */
#include "reports/frmRepPaid.h"

#include "core/dates.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "reports/common.h"
#include "reports/htmlpage.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace core;

namespace reports {

namespace {

// Pairs a station option name with a way to reach its check box on a form. The captureless lambdas
// in kBoxes convert to this function pointer.
struct BoxSetting {
    const char* key;
    QCheckBox* (*box)(frmRepPaid&);
};
// chkPreview is stored alongside the detail boxes even though it comes from OutputBox.
const BoxSetting kBoxes[] = {{"RepOrdNPContact", [](frmRepPaid& f) { return f.chkContact; }},
                             {"RepOrdNPAdr", [](frmRepPaid& f) { return f.chkAdr; }},
                             {"RepOrdNPTel", [](frmRepPaid& f) { return f.chkTel; }},
                             {"RepOrdNPPVue", [](frmRepPaid& f) { return f.chkPreview; }}};
// Pairs a station option name with a pointer to member, which is applied to a form with ->*.
struct OptSetting {
    const char* key;
    QRadioButton* frmRepPaid::*opt;
};
// Each paid radio has its own option, stored as Y or N.
constexpr OptSetting kOpts[] = {{"RepOrdNPPaidY", &frmRepPaid::optYes},
                                {"RepOrdNPPaidN", &frmRepPaid::optNo},
                                {"RepOrdNPPaidB", &frmRepPaid::optBoth}};

} // namespace

frmRepPaid::frmRepPaid(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmRepPaid"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Orders NOT Paid")));

    auto* frame = new QGroupBox(this);
    // txtFrom, txtTo and their labels come from PeriodBox, and AddPeriodTo places them in the
    // grid.
    MakePeriodBox(frame, PeriodOptions().Labels(QStringLiteral("Label1"), QStringLiteral("Label2")).EmptyOnCancel());
    MakeOutputBox(frame);
    auto* paidFrame = new QGroupBox(QStringLiteral(" Paid ? "), frame);
    paidFrame->setObjectName(QStringLiteral("Frame2"));
    optYes = new QRadioButton(QStringLiteral("Yes"), paidFrame);
    optYes->setObjectName(QStringLiteral("optYes"));
    optYes->setToolTip(QStringLiteral(" Include only orders that have been paid "));
    optNo = new QRadioButton(QStringLiteral("No"), paidFrame);
    optNo->setObjectName(QStringLiteral("optNo"));
    optNo->setToolTip(QStringLiteral(" Include only orders that have NOT been paid "));
    optBoth = new QRadioButton(QStringLiteral("Both"), paidFrame);
    optBoth->setObjectName(QStringLiteral("optBoth"));
    optBoth->setToolTip(QStringLiteral(" Include both paid and unpaid orders "));
    auto* pl = new QHBoxLayout(paidFrame);
    pl->addWidget(optYes);
    pl->addWidget(optNo);
    pl->addWidget(optBoth);
    chkContact = MakeCheckBox(frame, QStringLiteral("chkContact"), QStringLiteral("Contact"),
                              QStringLiteral(" List Contact & Company Details "));
    chkAdr = MakeCheckBox(frame, QStringLiteral("chkAdr"), QStringLiteral("Del Address"),
                          QStringLiteral(" List Delivery Address Details "));
    chkTel = MakeCheckBox(frame, QStringLiteral("chkTel"), QStringLiteral("Tel Nos"), QStringLiteral(" List Tel Numbers "));
    cmdHelp = MakeButton(frame, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdRep = MakeButton(frame, QStringLiteral("cmdRep"), QStringLiteral("&Report"), QStringLiteral(" Generate Report "));
    cmdBrowse = MakeButton(frame, QStringLiteral("cmdBrowse"), QStringLiteral("&Browse"),
                           QStringLiteral(" Browse Report in a Web Browser "));
    cmdClose = MakeButton(frame, QStringLiteral("cmdClose"), QStringLiteral("C&lose"),
                          QStringLiteral(" Close Day Book Report Form and Exit "));

    auto* g = new QGridLayout(frame);
    AddPeriodTo(g, 0, 0, true);
    g->addWidget(paidFrame, 2, 0, 3, 3);
    g->addWidget(MakeLabel(frame, QStringLiteral("Printer:"), QStringLiteral("Label5")), 0, 3);
    g->addWidget(cboPrinter, 0, 4);
    g->addWidget(chkContact, 1, 4);
    g->addWidget(chkAdr, 2, 4);
    g->addWidget(chkTel, 3, 4);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdHelp, chkPreview, cmdRep, cmdBrowse, cmdClose})
        buttons->addWidget(w);
    g->addLayout(buttons, 5, 0, 1, 5);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    MakeFixedDialog(this);

    // Loading: no option is selected unless one is stored as "Y".
    txtTo->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Only the first date is read back; the last date always starts as today.
    txtFrom->setText(GetOpt(gStationID, QStringLiteral("RepOrdNPFrom")));
    for (const BoxSetting& s : kBoxes)
        s.box(*this)->setChecked(TickedUnlessFalse(GetOpt(gStationID, QString::fromLatin1(s.key))));
    // The printer name is read now but set only after AddPrinters has filled cboPrinter.
    const QString printer = GetOpt(gStationID, QStringLiteral("RepOrdNPPrn"));
    // With auto-exclusion off, a radio can be unchecked and all three can be left clear, which Qt
    // refuses for a checked auto-exclusive button. So when no option holds Y, nothing is checked
    // and Paid gives None.
    optYes->setAutoExclusive(false);
    optNo->setAutoExclusive(false);
    optBoth->setAutoExclusive(false);
    // Each option stored as Y clears all three radios and checks its own. If more than one holds
    // Y, the last in kOpts wins: Both over No over Yes.
    for (const OptSetting& s : kOpts)
        if (GetOpt(gStationID, QString::fromLatin1(s.key)) == QLatin1String("Y")) {
            for (const OptSetting& o : kOpts)
                (this->*o.opt)->setChecked(false);
            (this->*s.opt)->setChecked(true);
        }
    // Exclusion is restored once loading is done, so a click again leaves exactly one radio
    // checked.
    for (QRadioButton* o : {optYes, optNo, optBoth})
        o->setAutoExclusive(true);
    AddPrinters(cboPrinter);
    cboPrinter->setEditText(printer);

    ui::Connect(cmdBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    ui::Connect(cmdRep, &QPushButton::clicked, this, [this] { Report(); });
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    ui::InstallFormBehaviour(this);
}

// Gives None only when no radio is checked, a state that loading can leave.
PaidChoice frmRepPaid::Paid() const
{
    if (optYes->isChecked())
        return PaidChoice::Paid;
    if (optNo->isChecked())
        return PaidChoice::Unpaid;
    if (optBoth->isChecked())
        return PaidChoice::Both;
    return PaidChoice::None;
}

std::optional<OrdNPChoice> frmRepPaid::Choice()
{
    // An empty From becomes the first of the month and an empty To becomes today. Both are written
    // back into the boxes, so the user sees the dates that were used.
    if (txtFrom->text().isEmpty())
        txtFrom->setText(FirstOfMonth());
    if (txtTo->text().isEmpty())
        txtTo->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // CheckedDate shows its own message naming the box, and the first bad box ends the read.
    const auto from = CheckedDate(txtFrom, QStringLiteral("From"), QStringLiteral("Orders NOT Paid"));
    if (!from)
        return std::nullopt;
    const auto to = CheckedDate(txtTo, QStringLiteral("To"), QStringLiteral("Orders NOT Paid"));
    if (!to)
        return std::nullopt;
    return OrdNPChoice{*from, *to, Paid(), chkContact->isChecked(), chkAdr->isChecked(), chkTel->isChecked()};
}

void frmRepPaid::Browse()
{
    const auto choice = Choice();
    if (!choice)
        return;
    // The page carries the dates both as typed and as read, together with the paid choice.
    const OrdNPPageChoice page{txtFrom->text(), txtTo->text(), *ReadDate(txtFrom->text()), *ReadDate(txtTo->text()), Paid()};
    // The table and the page can hold the whole history: both are made on the worker.
    BrowsePage(ProgramReportPlace(), windowTitle(), page.fromText, page.toText,
               [&](const ReportPlace& own, const std::function<void()>& yield) {
                   // The rows are built before the page is written, on the same place own, and
                   // yield is passed to both steps.
                   BuildOrdNPTable(own, *choice, yield);
                   return WriteOrdNPHtml(own, page, yield);
               });
}

void frmRepPaid::Report()
{
    const auto choice = Choice();
    if (!choice)
        return;
    RunOrdPaidReport(*choice);
    SetHelpTopic(objectName());
}

void frmRepPaid::RunOrdPaidReport(const OrdNPChoice& choice)
{
    // CRITERIA shows the range as DayText writes it, read again from the boxes that Choice has
    // just filled.
    QList<FormulaSetting> formulas{
        {QStringLiteral("CRITERIA"), FormulaString(QStringLiteral("From: ") + DayText(*ReadDate(txtFrom->text())) +
                                                   QStringLiteral(" to ") + DayText(*ReadDate(txtTo->text())))}};
    // The title is picked by Paid()'s integer value, and REPTITLE is added only when a radio is
    // checked.
    static const char* const titles[] = {"", "List of Paid Orders", "List of Unpaid Orders", "List of Unpaid & Paid Orders"};
    if (Paid() != PaidChoice::None)
        formulas.append({QStringLiteral("REPTITLE"), FormulaString(QString::fromLatin1(titles[int(Paid())]))});
    // The table is built on the run's worker; the report runs with no rows too.
    RunStationReport(ProgramReportPlace(), ReportTables::Company, QStringLiteral("orderpaid.rpt"), formulas, chkPreview->isChecked(),
                     cboPrinter->currentText(), [&choice](const ReportPlace& p) {
                         BuildOrdNPTable(p, choice);
                         return 1L;
                     });
}

void frmRepPaid::SaveSettings()
{
    // The To date is never stored.
    SetOpt(gStationID, QStringLiteral("RepOrdNPFrom"), txtFrom->text());
    for (const BoxSetting& s : kBoxes)
        SetOpt(gStationID, QString::fromLatin1(s.key), TrueFalse(s.box(*this)->isChecked()));
    SetOpt(gStationID, QStringLiteral("RepOrdNPPrn"), cboPrinter->currentText());
    for (const OptSetting& s : kOpts)
        SetOpt(gStationID, QString::fromLatin1(s.key), (this->*s.opt)->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

void frmRepPaid::done(int r)
{
    ui::Handle(this, [&] {
        // m_saved limits the save to the first call of done.
        if (!m_saved) {
            m_saved = true;
            SaveSettings();
        }
        // The base done runs whether or not this call saved.
        QDialog::done(r);
    });
}

} // namespace reports
