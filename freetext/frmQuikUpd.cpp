/*
 * Lists the tickets whose numbers fall in a typed range in a read-only tree, highest ticket number
 * first. The free functions do the work and the form only calls them: the constructor seeds the
 * range from 1 to HighestTicketText, and cmdFilter_Click clears the list, reads the range with
 * ReadTicketRange, then adds one row per QuickTicket from ListTicketRange and fits the columns.
 * ShowQuickUpdate runs the dialog modally as a stack object, so nothing of it outlives one
 * showing.
 */
#include "freetext/frmQuikUpd.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "db/db.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace core;

namespace freetext {

namespace {

enum Column { Ticket, DelDate, ColDate, Lorry, Status };

// Leading and trailing spaces are allowed; anything toInt rejects, such as "12.5", "" or a number
// beyond the int32 range, gives nullopt.
std::optional<int32_t> WholeNumber(const QString& text)
{
    bool ok = false;
    const int32_t n = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

QString HighestTicketText()
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT Max(SoNo) AS Highest FROM So"));
    const vb::Variant highest = (*rs)["Highest"].Value();
    // An empty table gives a null Max, so the To box starts empty and the first Filter click shows
    // the whole-number message.
    return highest.isNullOrEmpty() ? QString() : highest.toString();
}

std::optional<std::pair<int32_t, int32_t>> ReadTicketRange(const QString& fromText, const QString& toText)
{
    const auto from = WholeNumber(fromText);
    const auto to = WholeNumber(toText);
    if (!from || !to) {
        ui::MsgBox(QStringLiteral("Enter whole ticket numbers for the range to show."), ui::vbExclamation);
        return std::nullopt;
    }
    // No order is enforced: from 50 to 10 is returned as is and lists nothing, because the query
    // then needs SoNo >= 50 and SoNo <= 10.
    return std::make_pair(*from, *to);
}

std::vector<QuickTicket> ListTicketRange(int32_t from, int32_t to)
{
    std::vector<QuickTicket> out;
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT SoNo, DDate, [CDate], DLorry, CLorry, Status FROM So "
                                                "WHERE SoNo >= ? AND SoNo <= ? ORDER BY SoNo DESC"),
                                 {vb::Variant(from), vb::Variant(to)});
    for (; !rs->Eof(); rs->MoveNext()) {
        QuickTicket t;
        t.soNo = int32_t((*rs)["SoNo"].toLong());
        t.delDate = (*rs)["DDate"].toString();
        t.colDate = (*rs)["CDate"].toString();
        // Lorry 0 is none.
        const int32_t lorry = int32_t((*rs)["DLorry"].toLong());
        const int32_t colLorry = int32_t((*rs)["CLorry"].toLong());
        // Example: DLorry 0 and CLorry 7 shows "7"; DLorry 3 and CLorry 7 shows "3"; both 0 leaves
        // the lorry text empty.
        if (lorry != 0 || colLorry != 0)
            t.lorry = QString::number(lorry != 0 ? lorry : colLorry);
        t.status = (*rs)["Status"].toString();
        out.push_back(std::move(t));
    }
    return out;
}

frmQuikUpd::frmQuikUpd(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmQuikUpd"));
    // Keeps its own caption, without the application title, and leaves the help topic alone.
    setWindowTitle(QStringLiteral("Quick Update"));

    txtFrom = MakeNumberBox(this, QStringLiteral("txtFrom"));
    txtTo = MakeNumberBox(this, QStringLiteral("txtTo"));
    cmdFilter = MakeButton(this, QStringLiteral("cmdFilter"), QStringLiteral("&Filter"));
    lvwTickets = new QTreeWidget(this);
    lvwTickets->setObjectName(QStringLiteral("lvwTickets"));
    lvwTickets->setRootIsDecorated(false);
    // Rows cannot be edited in place; the date, lorry and status boxes below are separate
    // controls.
    lvwTickets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwTickets->setHeaderLabels({QStringLiteral("Ticket"), QStringLiteral("Del. Date"), QStringLiteral("Col.Date"),
                                 QStringLiteral("Lorry"), QStringLiteral("Status")});
    lvwTickets->setMinimumSize(ui::TwipsToPixels(6000), ui::TwipsToPixels(3000));
    txtDelDate = MakeTextBox(this, QStringLiteral("txtDelDate"));
    txtColDate = MakeTextBox(this, QStringLiteral("txtColDate"));
    cboLorry = MakeComboBox(this, QStringLiteral("cboLorry"));
    cboStatus = MakeComboBox(this, QStringLiteral("cboStatus"));
    Command1 = MakeButton(this, QStringLiteral("Command1"), QStringLiteral("Assign"));
    Command2 = MakeButton(this, QStringLiteral("Command2"), QStringLiteral("&Update"));
    Command3 = MakeButton(this, QStringLiteral("Command3"), QStringLiteral("&Close"));

    auto* range = new QHBoxLayout;
    range->addWidget(MakeLabel(this, QStringLiteral("Show Tickets from:")));
    range->addWidget(txtFrom);
    range->addWidget(MakeLabel(this, QStringLiteral("to")));
    range->addWidget(txtTo);
    range->addWidget(cmdFilter);
    range->addStretch();
    auto* edit = new QGridLayout;
    edit->addWidget(MakeLabel(this, QStringLiteral("Delivery Date:")), 0, 0);
    edit->addWidget(txtDelDate, 0, 1);
    edit->addWidget(MakeLabel(this, QStringLiteral("Collection Date:")), 0, 2);
    edit->addWidget(txtColDate, 0, 3);
    edit->addWidget(MakeLabel(this, QStringLiteral("Lorry:")), 1, 0);
    edit->addWidget(cboLorry, 1, 1);
    edit->addWidget(MakeLabel(this, QStringLiteral("Status:")), 1, 2);
    edit->addWidget(cboStatus, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(lvwTickets);
    layout->addLayout(edit);
    layout->addLayout(buttons);
    MakeFixedDialog(this);
    CentreWindow(this);

    // The boxes start at 1 and the highest ticket, but nothing is listed until Filter is clicked.
    txtFrom->setText(QStringLiteral("1"));
    txtTo->setText(HighestTicketText());
    ui::Connect(cmdFilter, &QPushButton::clicked, this, [this] { cmdFilter_Click(); });
}

void frmQuikUpd::cmdFilter_Click()
{
    // The list is emptied before the range is read, so a rejected range leaves it blank rather
    // than still showing the previous tickets.
    lvwTickets->clear();
    const auto range = ReadTicketRange(txtFrom->text(), txtTo->text());
    if (!range)
        return;
    for (const QuickTicket& t : ListTicketRange(range->first, range->second)) {
        auto* line = new QTreeWidgetItem(lvwTickets);
        line->setText(Ticket, QString::number(t.soNo));
        line->setText(DelDate, t.delDate);
        line->setText(ColDate, t.colDate);
        line->setText(Lorry, t.lorry);
        line->setText(Status, t.status);
    }
    FitColumns(lvwTickets);
}

void ShowQuickUpdate()
{
    // The dialog belongs to this call; ExecModal returns once it closes and the object is
    // destroyed on leaving the function.
    frmQuikUpd form(shell::MainWindow());
    ui::ExecModal(&form);
}

} // namespace freetext
