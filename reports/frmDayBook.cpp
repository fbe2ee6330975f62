/*
 * The Day Book dialog gathers a date range, a skip type, a lorry and which parts of the details to
 * show. It then either fills the DayBook table and prints it through a station report, or fills
 * the table and writes an HTML page to browse. The tick boxes and the printer are loaded from
 * station options when the dialog is built and saved once when it closes. gInstance tracks the one
 * open form, modeless or modal. Both outputs start with Choice, which checks the dates and stops
 * on bad input.
 */
#include "reports/frmDayBook.h"

#include "core/dbhelpers.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "db/background.h"
#include "db/db.h"
#include "reports/common.h"
#include "reports/daybook.h"
#include "reports/htmlpage.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace core;

namespace reports {

namespace {

// A QPointer becomes null when its form is destroyed, whether by WA_DeleteOnClose or by the modal
// form leaving scope. Instance and ShowModeless rely on that to tell whether a form still exists.
QPointer<frmDayBook> gInstance;

// Pairs a station option key with the tick box it belongs to, so loading and saving walk one table
// and cannot drift apart.
struct BoxSetting {
    const char* key;
    QCheckBox* (*box)(frmDayBook&);
};
const BoxSetting kBoxes[] = {
    {"DayBookContact", [](frmDayBook& f) { return f.chkContact; }},
    {"DayBookBAdr", [](frmDayBook& f) { return f.chkBAdr; }},
    {"DayBookAdr", [](frmDayBook& f) { return f.chkAdr; }},
    {"DayBookTel", [](frmDayBook& f) { return f.chkTel; }},
    {"DayBookNotes", [](frmDayBook& f) { return f.chkNotes; }},
    {"DayBookItmNo", [](frmDayBook& f) { return f.chkItmNo; }},
    {"DayBookPVue", [](frmDayBook& f) { return f.chkPreview; }},
};

} // namespace

frmDayBook::frmDayBook(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmDayBook"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Day Book")));

    auto* frame = new QGroupBox(this);
    MakePeriodBox(frame, PeriodOptions().Labels(QStringLiteral("Label1"), QStringLiteral("Label2")).EmptyOnCancel());
    MakeOutputBox(frame);
    cboSkip = MakeComboBox(frame, QStringLiteral("cboSkip"), QStringLiteral(" Skip / Container Type "));
    cboLorry = MakeComboBox(frame, QStringLiteral("cboLorry"), QStringLiteral(" Delivery Lorry "));
    chkContact = MakeCheckBox(frame, QStringLiteral("chkContact"), QStringLiteral("Contact"),
                              QStringLiteral(" List Contact & Company Details "));
    chkBAdr = MakeCheckBox(frame, QStringLiteral("chkBAdr"), QStringLiteral("Billing Address"));
    chkAdr = MakeCheckBox(frame, QStringLiteral("chkAdr"), QStringLiteral("Delivery Address"),
                          QStringLiteral(" List Delivery Address Details "));
    chkTel = MakeCheckBox(frame, QStringLiteral("chkTel"), QStringLiteral("Tel Nos"), QStringLiteral(" List Tel Numbers "));
    chkNotes = MakeCheckBox(frame, QStringLiteral("chkNotes"), QStringLiteral("Notes"));
    chkItmNo = MakeCheckBox(frame, QStringLiteral("chkItmNo"), QStringLiteral("Item No"));
    cmdHelp = MakeButton(frame, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdRep = MakeButton(frame, QStringLiteral("cmdRep"), QStringLiteral("&Report"));
    cmdBrowse = MakeButton(frame, QStringLiteral("cmdBrowse"), QStringLiteral("&Browse"));
    cmdClose = MakeButton(frame, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    auto* g = new QGridLayout(frame);
    AddPeriodTo(g, 0, 0, true);
    g->addWidget(MakeLabel(frame, QStringLiteral("Printer:"), QStringLiteral("Label5")), 2, 0);
    g->addWidget(cboPrinter, 2, 1, 1, 2);
    g->addWidget(MakeLabel(frame, QStringLiteral("Skip:"), QStringLiteral("Label3")), 0, 3);
    g->addWidget(cboSkip, 0, 4);
    g->addWidget(MakeLabel(frame, QStringLiteral("Lorry:"), QStringLiteral("Label4")), 1, 3);
    g->addWidget(cboLorry, 1, 4);
    int row = 2;
    // The six boxes take rows 2 to 7 of column 4, which leaves row at 8, so the button row goes
    // below them.
    for (QCheckBox* b : {chkContact, chkBAdr, chkAdr, chkTel, chkNotes, chkItmNo})
        g->addWidget(b, row++, 4);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdHelp, chkPreview, cmdRep, cmdBrowse, cmdClose})
        buttons->addWidget(w);
    g->addLayout(buttons, row, 0, 1, 5);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    MakeFixedDialog(this);

    // Loading.
    txtFrom->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Both dates start as today, so a fresh dialog covers a single day.
    txtTo->setText(txtFrom->text());
    for (const BoxSetting& s : kBoxes)
        s.box(*this)->setChecked(TickedUnlessFalse(GetOpt(gStationID, QString::fromLatin1(s.key))));
    cboPrinter->setEditText(GetOpt(gStationID, QStringLiteral("DayBookPrn")));
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT TypesNo, [Desc] FROM Types"));
        FillComboFromRecordset(cboSkip, rs.get(), QStringLiteral("Desc"), QString(), QStringLiteral("TypesNo"), true);
        // Lorries marked OffRoad are left out of the list.
        auto lorries = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries WHERE NOT OffRoad ORDER BY Reg"));
        FillComboFromRecordset(cboLorry, lorries.get(), QStringLiteral("Reg"), QString(), QStringLiteral("LorriesNo"), true);
    }
    // Clearing the selection and the text leaves skip and lorry empty, which the build reads as
    // "all".
    cboSkip->setCurrentIndex(-1);
    cboSkip->setEditText(QString());
    cboLorry->setCurrentIndex(-1);
    cboLorry->setEditText(QString());
    // The saved printer name is held here and put back after AddPrinters fills the list, so the
    // stored choice stays shown.
    const QString printer = cboPrinter->currentText();
    AddPrinters(cboPrinter);
    cboPrinter->setEditText(printer);

    ui::Connect(cmdBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    ui::Connect(cmdRep, &QPushButton::clicked, this, [this] { Report(); });
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    ui::InstallFormBehaviour(this);
}

frmDayBook* frmDayBook::Instance()
{
    return gInstance;
}

void frmDayBook::ShowModeless()
{
    // An existing modeless form is reused and raised rather than a second one being made.
    if (!gInstance) {
        gInstance = new frmDayBook(shell::MainWindow());
        gInstance->setAttribute(Qt::WA_DeleteOnClose);
    }
    CentreWindow(gInstance);
    gInstance->show();
    gInstance->raise();
}

void frmDayBook::ShowModal()
{
    // Closing a modeless form first means only one form exists at a time. The stack form then
    // becomes gInstance until it leaves scope.
    if (gInstance)
        gInstance->close();
    frmDayBook form(shell::MainWindow());
    gInstance = &form;
    ui::ExecModal(&form);
}

// From is checked before To, so a bad From stops without checking To. Skip and lorry are passed as
// typed, not trimmed.
std::optional<DayBookChoice> frmDayBook::Choice()
{
    const auto from = CheckedDate(txtFrom, QStringLiteral("From"), QStringLiteral("Day Book"));
    if (!from)
        return std::nullopt;
    const auto to = CheckedDate(txtTo, QStringLiteral("To"), QStringLiteral("Day Book"));
    if (!to)
        return std::nullopt;
    return DayBookChoice{*from, *to, cboSkip->currentText(), cboLorry->currentText(), chkContact->isChecked(),
                         chkBAdr->isChecked(), chkAdr->isChecked(), chkTel->isChecked()};
}

// Returns false when the dates are bad or when the dialog was destroyed during the build. Throws
// DbError if the build reported an error.
bool frmDayBook::MakeDayBook()
{
    const auto chosen = Choice();
    if (!chosen)
        return false;
    const DayBookChoice& choice = *chosen;
    // Built on a connection of its own while the dialog waits and answers (its buttons off): a
    // month's build at 1,000,000 orders held the window some 0.4 s.
    const ReportPlace place = ProgramReportPlace();
    QString error;
    bool ended = false;
    QEventLoop waiting;
    QPointer<frmDayBook> alive(this);
    setEnabled(false);
    {
        db::BackgroundRead build(
            &waiting, place.db.Name(),
            [&place, &choice](db::Database& own, db::BackgroundRead::Job&) {
                // The build runs on the worker's own connection, with the other fields of the
                // program's place copied across.
                BuildDayBookTable({own, place.miscFile, place.station, place.reportsDir, place.siteCode, place.distUnit}, choice);
            },
            [&](const QString& e) {
                error = e;
                ended = true;
                waiting.quit();
            });
        // If the end callback already fired before this point, nothing would ever quit the loop,
        // so exec is skipped.
        if (!ended)
            waiting.exec();
    }
    // The form can be destroyed while the loop runs, for example a modeless form closed with
    // WA_DeleteOnClose. The QPointer guards the re-enable.
    if (alive)
        setEnabled(true);
    if (!error.isEmpty())
        throw db::DbError(error);
    // A false result here stops Report from printing for a dialog that no longer exists.
    return alive;
}

void frmDayBook::Browse()
{
    const auto choice = Choice();
    if (!choice)
        return;
    // Choice has already accepted both date texts, so ReadDate is dereferenced without a check.
    // Skip and lorry are trimmed for the page titles.
    const DayBookPageChoice page{txtFrom->text(), txtTo->text(), *ReadDate(txtFrom->text()), *ReadDate(txtTo->text()),
                                 cboSkip->currentText().trimmed(), cboLorry->currentText().trimmed(),
                                 chkItmNo->isChecked(), chkNotes->isChecked()};
    // The table and the page are made on the worker, the window answering; a stop keeps the dialog.
    QPointer<frmDayBook> alive(this);
    // BrowsePage runs this on its own place and passes a yield, so the page writer can be stopped
    // between batches of rows.
    const bool made = BrowsePage(ProgramReportPlace(), windowTitle(), page.fromText, page.toText,
                                 [&](const ReportPlace& own, const std::function<void()>& yield) {
                                     BuildDayBookTable(own, *choice);
                                     return WriteDayBookHtml(own, page, yield);
                                 });
    // The dialog closes only when a page was made and the form still exists. A stop or an empty
    // result keeps it open.
    if (made && alive)
        reject();
}

void frmDayBook::Report()
{
    {
        // The wait cursor lasts only for the build and is restored before the report or its
        // preview runs.
        ui::WaitCursor wait;
        if (!MakeDayBook())
            return;
    }
    RunDayBookReport();
}

void frmDayBook::RunDayBookReport()
{
    const ReportPlace place = ProgramReportPlace();
    // One site code selects a separate report file; every other site uses daybook.rpt.
    const QString file = place.siteCode == QLatin1String("HSTR01") ? QStringLiteral("daybook_hst.rpt") : QStringLiteral("daybook.rpt");
    // Builds a heading such as "From: <from day> to <to day>" from the two date boxes.
    const QString criteria = QStringLiteral("From: ") + DayText(*ReadDate(txtFrom->text())) + QStringLiteral(" to ") +
                             DayText(*ReadDate(txtTo->text()));
    RunStationReport(place, ReportTables::Company, file,
                     {{QStringLiteral("CRITERIA"), FormulaString(criteria)},
                      {QStringLiteral("SHOWITMMO"), FormulaString(chkItmNo->isChecked() ? "YES" : "NO")},
                      {QStringLiteral("SHOWNOTES"), FormulaString(chkNotes->isChecked() ? "YES" : "NO")}},
                     chkPreview->isChecked(), cboPrinter->currentText());
}

void frmDayBook::SaveSettings()
{
    // Each box in kBoxes is stored under its own key for this station.
    for (const BoxSetting& s : kBoxes)
        SetOpt(gStationID, QString::fromLatin1(s.key), TrueFalse(s.box(*this)->isChecked()));
    SetOpt(gStationID, QStringLiteral("DayBookPrn"), cboPrinter->currentText());
}

void frmDayBook::done(int r)
{
    ui::Handle(this, [&] {
        // m_saved is set before saving, so a second call to done does not save again.
        if (!m_saved) {
            m_saved = true;
            SaveSettings();
        }
        QDialog::done(r);
    });
}

} // namespace reports
