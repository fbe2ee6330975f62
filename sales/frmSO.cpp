/*
 * A modal pick list of a customer's earlier sales orders that hands its result back through the
 * globals gPickedSoNo and gPickedSkipText, not a return value. PickPreviousOrder seeds gPickedSoNo
 * with the ticket to leave out, and the constructor reads it to keep that ticket out of the query.
 * choose, reject or closeEvent then overwrite both globals, and PickPreviousOrder clears a result
 * that still equals the left-out ticket. Because the constructor reads gPickedSoNo, it must be set
 * before a frmSO is built.
 */
#include "sales/frmSO.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/formkit.h"
#include "db/db.h"
#include "refdata/lookups.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTreeWidget>

using namespace core;

namespace sales {

frmSO::frmSO(QWidget* owner, const QString& customerRef) : QDialog(owner), m_customerRef(customerRef)
{
    setObjectName(QStringLiteral("frmSO"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Previous Sales Order(s) for:") + QLatin1Char(' ') + customerRef));

    const PickList pick = MakePickList(
        this, {QStringLiteral("Ticket"), QStringLiteral("Date"), QStringLiteral("Skip"), QStringLiteral("D. Address")});
    lvw = pick.lvw;
    cmdOK = pick.ok;
    cmdCancel = pick.cancel;
    CentreWindow(this);

    // Date is the order date as text, so the rows come in descending order of that text.
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM So WHERE CuRef = ? AND SoNo <> ? ORDER BY [Date] DESC"),
                                 {vb::Variant(customerRef), vb::Variant(int64_t(gPickedSoNo))});
    // Column 0 holds SoNo and column 2 the skip type description; choose reads both back by
    // position, so they must stay in step with the pick list headings.
    for (; !rs->Eof(); rs->MoveNext()) {
        auto* line = new QTreeWidgetItem(lvw);
        line->setText(0, (*rs)["SoNo"].toString());
        line->setText(1, (*rs)["Date"].toString());
        line->setText(2, refdata::GetTypeDesc(*gDB, int32_t((*rs)["TypesNo"].toLong())));
        line->setText(3, (*rs)["DPc"].toString() + QStringLiteral(", ") + (*rs)["DAdr"].toString());
    }
    ShowFirstPick(lvw);

    ui::Connect(cmdOK, &QPushButton::clicked, this, [this] { choose(); });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, &frmSO::reject);
}

void frmSO::pickNothing()
{
    gPickedSoNo = 0;
    gPickedSkipText.clear();
}

void frmSO::choose()
{
    QTreeWidgetItem* line = lvw->currentItem();
    if (line) {
        // QString::toInt gives 0 for text that is not a number, and 0 reads as no pick.
        gPickedSoNo = line->text(0).toInt();
        gPickedSkipText = line->text(2);
    } else {
        pickNothing();
    }
    accept();
}

void frmSO::reject()
{
    ui::Handle(this, [&] {
        pickNothing();
        QDialog::reject();
    });
}

// The window's close box picks nothing too: the ticket the caller left out must never come
// back as a choice.
void frmSO::closeEvent(QCloseEvent* event)
{
    ui::HandleEvent(this, event, [&] {
        // After Ok the result is Accepted, so a close that follows a choice keeps it; any other
        // close clears the pick.
        if (result() != QDialog::Accepted)
            pickNothing();
        QDialog::closeEvent(event);
    });
}

int32_t PickPreviousOrder(const QString& customerRef, int32_t leaveOut)
{
    // The constructor reads this value to leave the ticket out of the list, so it is set before
    // the picker is built.
    gPickedSoNo = leaveOut;
    gPickedSkipText.clear();
    frmSO picker(shell::MainWindow(), customerRef);
    ui::ExecModal(&picker);
    // Whatever ends the picker, the ticket left out is never the choice.
    if (gPickedSoNo == leaveOut && leaveOut != 0) {
        // Example: with leaveOut 1234, a picker ended without any handler writing the global still
        // holds 1234, so the result becomes 0 with an empty skip text; with leaveOut 0 nothing is
        // undone, since 0 already means none.
        gPickedSoNo = 0;
        gPickedSkipText.clear();
    }
    return gPickedSoNo;
}

} // namespace sales
