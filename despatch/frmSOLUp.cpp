/*
 * Builds a lookup dialog listing the orders an OrderQuery finds, one flat row each with ticket,
 * date, skip and delivery address, keyed by the order number plus "SO". Select stops any fill
 * still running and puts the selected row's number into sales::gPickedSoNo; Cancel sets it to 0.
 * PickCollectionOrder clears that global, runs the dialog modally and returns it, so 0 means
 * nothing was picked.
 */
#include "despatch/frmSOLUp.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/formkit.h"
#include "core/listfill.h"
#include "customers/frmFind.h"
#include "db/db.h"
#include "sales/frmSO.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QPushButton>

using namespace core;

namespace despatch {

frmSOLUp::frmSOLUp(QWidget* owner, const OrderQuery& query) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSOLUp"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Sales Order Lookup")));

    PickListOptions options;
    options.okName = QStringLiteral("cmdSelect");
    options.okCaption = QStringLiteral("Select");
    options.cancelCaption = QStringLiteral("Cancel");
    const FlatPickList pick = MakeFlatPickList(
        this, {QStringLiteral("Ticket"), QStringLiteral("Date"), QStringLiteral("Skip"), QStringLiteral("D. Address")}, options);
    lvw = pick.lvw;
    cmdSelect = pick.ok;
    cmdCancel = pick.cancel;

    // When the query opens nothing, the list stays empty, m_fill stays null and Filling reports
    // false.
    m_found = OpenOrderQuery(*gDB, query);
    if (m_found)
        m_fill = customers::ListFoundRows(this, lvw, *m_found, [skipNames = QHash<int32_t, QString>()](db::Recordset& rs) mutable {
            const PickerRow r = ReadPickerRow(*gDB, rs, skipNames);
            // For order 1234 the row's key is "1234SO".
            return FlatRow{{QString::number(r.soNo), r.date, r.skip, r.address}, QString::number(r.soNo) + QStringLiteral("SO")};
        }, false);
    CentreWindow(this);

    ui::Connect(cmdSelect, &QPushButton::clicked, this, [this] { choose(); });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, [this] {
        sales::gPickedSoNo = 0;
        reject();
    });
}

frmSOLUp::~frmSOLUp() = default;

bool frmSOLUp::Filling() const { return m_fill && m_fill->filling(); }

void frmSOLUp::choose()
{
    // A fill still adding rows is stopped before a row is read and the dialog closes.
    if (m_fill)
        m_fill->stop();
    // Val reads the leading number of the key, so "1234SO" gives 1234; with no selected current
    // row the global keeps its earlier value.
    if (const int line = lvw->currentRow(); line >= 0 && lvw->isRowSelected(line))
        sales::gPickedSoNo = int32_t(vb::Val(lvw->key(line).toString()));
    accept();
}

int32_t PickCollectionOrder(const OrderQuery& query)
{
    sales::gPickedSoNo = 0;
    frmSOLUp picker(shell::MainWindow(), query);
    ui::ExecModal(&picker);
    return sales::gPickedSoNo;
}

} // namespace despatch
