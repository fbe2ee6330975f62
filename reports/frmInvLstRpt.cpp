/*
 * Builds the Invoice List dialog, loads the six stored fields of the company-wide setting InvList
 * into its boxes, and on Report stores the changed choices, turns the period radios into a date
 * range and runs invoicelist.rpt. showSettings splits the stored text into m_loaded.
 * SetPeriodCtrls reads m_loaded again each time a period radio is clicked, so a stored month, year
 * or custom range comes back only under the period type it was saved with. paramsText writes the
 * same six fields in the same order, and m_settings reads and saves them.
 */
#include "reports/frmInvLstRpt.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "reports/common.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace core;

namespace reports {

namespace {

// Used as the window title, as the caption of this dialog's messages and as the title passed to
// the save.
const QString kTitle = QStringLiteral("Invoice List");

QDate LastOfMonth(const QDate& d)
{
    // Takes the first of d's month, goes one month on, then one day back. Any day in a 30-day
    // month gives that month's 30th, and any day of December gives the 31st of that December.
    return QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1);
}

} // namespace

frmInvLstRpt::frmInvLstRpt(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmInvLstRpt"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    optCurMth = new QRadioButton(QStringLiteral("Current Month"), this);
    optCurMth->setObjectName(QStringLiteral("optCurMth"));
    optSpfMth = new QRadioButton(QStringLiteral("Specific Month"), this);
    optSpfMth->setObjectName(QStringLiteral("optSpfMth"));
    optCustom = new QRadioButton(QStringLiteral("Custom"), this);
    optCustom->setObjectName(QStringLiteral("optCustom"));
    cboMonth = MakeComboBox(this, QStringLiteral("cboMonth"));
    // The names are in calendar order, so index 0 is January, and SetPeriodCtrls sets the index to
    // the month number less one.
    cboMonth->addItems({"January", "February", "March", "April", "May", "June", "July", "August", "September",
                        "October", "November", "December"});
    cboYear = MakeComboBox(this, QStringLiteral("cboYear"));
    dtFrom = new QDateEdit(this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new QDateEdit(this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    cboOrdBy = MakeComboBox(this, QStringLiteral("cboOrdBy"));
    cboOrdBy->addItems({"Account Reference", "Invoice Date", "Invoice Number"});
    // cboPrinter and chkPreview, placed in the layout below, come from OutputBox.
    MakeOutputBox(this);
    cmdRep = MakeButton(this, QStringLiteral("cmdRep"), QStringLiteral("&Report"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    auto* g = new QGridLayout(this);
    g->addWidget(optCurMth, 0, 0, 1, 3);
    g->addWidget(optSpfMth, 1, 0);
    g->addWidget(cboMonth, 1, 1);
    g->addWidget(cboYear, 1, 2);
    g->addWidget(optCustom, 2, 0);
    g->addWidget(dtFrom, 2, 1);
    g->addWidget(dtTo, 2, 2);
    g->addWidget(MakeLabel(this, QStringLiteral("Order By:"), QStringLiteral("Label1")), 3, 0);
    g->addWidget(cboOrdBy, 3, 1, 1, 2);
    g->addWidget(MakeLabel(this, QStringLiteral("Printer:"), QStringLiteral("Label5")), 4, 0);
    g->addWidget(cboPrinter, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkPreview);
    buttons->addStretch();
    buttons->addWidget(cmdRep);
    buttons->addWidget(cmdClose);
    g->addLayout(buttons, 5, 0, 1, 3);

    // Loading.
    const int year = QDate::currentDate().year();
    // Six years are listed, newest first: the current year and the five before it.
    for (int y = year; y >= year - 5; --y)
        cboYear->addItem(QString::number(y));
    AddPrinters(cboPrinter);
    showSettings();
    // Every period radio reruns SetPeriodCtrls, which enables the boxes of the chosen type and
    // refills them.
    ui::Connect(optCurMth, &QRadioButton::clicked, this, [this] { SetPeriodCtrls(); });
    ui::Connect(optSpfMth, &QRadioButton::clicked, this, [this] { SetPeriodCtrls(); });
    ui::Connect(optCustom, &QRadioButton::clicked, this, [this] { SetPeriodCtrls(); });

    ui::Connect(cmdRep, &QPushButton::clicked, this, [this] { Report(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    ui::InstallFormBehaviour(this);
}

void frmInvLstRpt::showSettings()
{
    // Reads InvList from the #Global settings and names its fields: the period over fields 0 to 2,
    // then printer, preview and order. The callback gives the same text as built from the screen.
    const QString stored = m_settings.ReadFields(*gDB, QStringLiteral("#Global"), QStringLiteral("InvList"),
                                                 {{QStringLiteral("Period"), 0, 3}, {QStringLiteral("Printer"), 3},
                                                  {QStringLiteral("Preview"), 4}, {QStringLiteral("Order By"), 5}},
                                                 [this] { return paramsText(); });
    // Appending ';' before splitting yields one extra empty field, and an empty setting yields six
    // empty fields. With the padding below, m_loaded always holds at least six, so indexes 0 to 5
    // are read without checks. For example, "C;;;Office;Y;Invoice Date" gives seven fields.
    m_loaded = stored.isEmpty() ? QStringList(6, QString()) : (stored + QLatin1Char(';')).split(QLatin1Char(';'));
    while (m_loaded.size() < 6)
        m_loaded.append(QString());
    // Current Month is checked first and stays only when field 0 is C. S picks Specific Month, and
    // anything else, an empty field or U among them, picks Custom.
    optCurMth->setChecked(true);
    if (m_loaded[0] == QLatin1String("S"))
        optSpfMth->setChecked(true);
    else if (m_loaded[0] != QLatin1String("C"))
        optCustom->setChecked(true);
    // Called here because setChecked does not emit clicked, so the radio connections would not
    // fill the boxes.
    SetPeriodCtrls();
    cboPrinter->setEditText(m_loaded[3]);
    chkPreview->setChecked(m_loaded[4] == QLatin1String("Y"));
    cboOrdBy->setEditText(m_loaded[5]);
    // Taken after every box is filled, so what is now shown counts as the loaded state.
    m_settings.Remember();
}

// Fields 1 and 2 are used only when field 0 names the period type now checked. Otherwise Specific
// Month falls back to today's month and year, and Custom falls back to the first and last day of
// today's month.
void frmInvLstRpt::SetPeriodCtrls()
{
    const QDate today = QDate::currentDate();
    const bool specific = optSpfMth->isChecked();
    cboMonth->setEnabled(specific);
    cboYear->setEnabled(specific);
    if (specific) {
        const bool stored = m_loaded[0] == QLatin1String("S");
        cboMonth->setCurrentIndex(stored && !m_loaded[1].isEmpty() ? MonthNameToIndex(m_loaded[1]) : today.month() - 1);
        cboYear->setEditText(stored && !m_loaded[2].isEmpty() ? m_loaded[2] : QString::number(today.year()));
    }
    const bool custom = optCustom->isChecked();
    dtFrom->setEnabled(custom);
    dtTo->setEnabled(custom);
    if (custom) {
        const bool stored = m_loaded[0] == QLatin1String("U");
        // A stored date that ReadDate cannot read gives no value, so it falls back just as an
        // empty field does.
        const auto from = stored && !m_loaded[1].isEmpty() ? ReadDate(m_loaded[1]) : std::nullopt;
        const auto to = stored && !m_loaded[2].isEmpty() ? ReadDate(m_loaded[2]) : std::nullopt;
        dtFrom->setDate(from.value_or(QDate(today.year(), today.month(), 1)));
        dtTo->setDate(to.value_or(LastOfMonth(today)));
    }
    // Restores the stored order on every call, so clicking a period radio also returns cboOrdBy to
    // the loaded order.
    cboOrdBy->setEditText(m_loaded[5]);
}

// Joins six fields with ';': period type, two period fields, printer, Y or N for preview, and
// order. Current Month leaves both period fields empty, Specific Month stores the month name and
// year, and Custom stores both dates as DayText writes them.
QString frmInvLstRpt::paramsText() const
{
    QString value;
    if (optCurMth->isChecked())
        value = QStringLiteral("C;;");
    else if (optSpfMth->isChecked())
        value = QStringLiteral("S;") + cboMonth->currentText() + QLatin1Char(';') + cboYear->currentText();
    else
        value = QStringLiteral("U;") + DayText(dtFrom->date()) + QLatin1Char(';') + DayText(dtTo->date());
    value += QLatin1Char(';') + cboPrinter->currentText() + QLatin1Char(';') +
             (chkPreview->isChecked() ? QStringLiteral("Y") : QStringLiteral("N")) + QLatin1Char(';') + cboOrdBy->currentText();
    return value;
}

bool frmInvLstRpt::SaveInvListParams()
{
    // Only the choices changed here are kept for every station, and never over another station's
    // since they were read.
    return m_settings.Save(*gDB, gStationID, kTitle, [this] { showSettings(); });
}

std::optional<std::pair<QDate, QDate>> frmInvLstRpt::Range(const QDate& today)
{
    if (optCurMth->isChecked())
        return PeriodRange(PeriodMode::CurrentMonth, 0, 0, {}, {}, today);
    if (optCustom->isChecked())
        return PeriodRange(PeriodMode::Custom, 0, 0, dtFrom->date(), dtTo->date(), today);
    // MatchFixedString compares the whole text without regard to case, so a typed "march" gives
    // index 2, and text that is no month name gives -1.
    const int month = cboMonth->findText(cboMonth->currentText(), Qt::MatchFixedString);
    bool yearOk = false;
    const int year = cboYear->currentText().trimmed().toInt(&yearOk);
    // A year that does not parse or lies outside 100 to 9999, such as "24", is refused with the
    // message.
    if (month < 0 || !yearOk || year < 100 || year > 9999) {
        ui::MsgBox(QStringLiteral("Choose a month from the list and enter a year such as %1.").arg(today.year()),
                   ui::vbExclamation, kTitle);
        return std::nullopt;
    }
    return PeriodRange(PeriodMode::SpecificMonth, month, year, {}, {}, today);
}

void frmInvLstRpt::Report()
{
    // The choices are stored before the period is checked, so they are kept even when Range then
    // refuses the month or year.
    if (!SaveInvListParams())
        return;
    const auto range = Range();
    if (!range)
        return;
    const auto [from, to] = *range;
    const QString orderBy = cboOrdBy->currentText();
    // The lambda is given a ReportPlace. With no invoices in the range it returns 0 without
    // building the list; otherwise it returns BuildInvList's result. any is false when
    // RunStationReport reports nothing to run, and the message follows.
    const bool any = RunStationReport(ProgramReportPlace(), ReportTables::Misc, QStringLiteral("invoicelist.rpt"),
                                      {{QStringLiteral("DATE-CRITERIA"),
                                        FormulaString(QStringLiteral("From: ") + DayText(from) + QStringLiteral(" to ") + DayText(to))}},
                                      chkPreview->isChecked(), cboPrinter->currentText(), [&](const ReportPlace& p) {
                                          return CountInvoices(p.db, from, to) == 0 ? 0L : BuildInvList(p, from, to, orderBy);
                                      });
    if (!any)
        ui::MsgBox(QStringLiteral("There is no data to report on. Refine your criteria and try again."), ui::vbInformation, kTitle);
}

} // namespace reports
