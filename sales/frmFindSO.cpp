/*
 * Lists the finder's result set in a flat pick list and, on OK, moves that same recordset to the
 * chosen ticket so that the caller reads the order from there. ListFoundRows fills the list
 * through the row lambda, and choose stops that fill before it moves the recordset. PickFoundOrder
 * then takes the ticket from the recordset's current row once the dialog has closed.
 */
#include "sales/frmFindSO.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/formkit.h"
#include "customers/frmFind.h"
#include "core/listfill.h"
#include "db/db.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QPushButton>

using namespace core;

namespace sales {

frmFindSO::frmFindSO(QWidget* owner, db::Recordset& found, const QString& searchField)
    : QDialog(owner), m_found(found), m_searchField(searchField)
{
    setObjectName(QStringLiteral("frmFindSO"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Find Results (Sales Orders)")));

    const FlatPickList pick =
        MakeFlatPickList(this, {m_searchField, QStringLiteral("Date"), QStringLiteral("Ticket"), QStringLiteral("Address")});
    lvw = pick.lvw;
    cmdOK = pick.ok;
    cmdCancel = pick.cancel;
    CentreWindow(this);

    m_fill = customers::ListFoundRows(this, lvw, m_found, [this](db::Recordset& rs) {
        db::Field* f = rs.Fields().Find(m_searchField);
        const vb::Variant date = rs["Date"].Value();
        // Dates that parse are shown as dd/MM/yyyy and anything else as stored; a search column
        // missing from the rows leaves the first cell empty.
        return FlatRow{{f ? f->toString() : QString(),
                        vb::IsDate(date.toString()) ? vb::FormatDate(date.toDateSerial(), QStringLiteral("dd/MM/yyyy")) : date.toString(),
                        rs["SoNo"].toString(), rs["BAdr"].toString()}};
    });

    ui::Connect(cmdOK, &QPushButton::clicked, this, [this] { choose(); });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmFindSO::filling() const
{
    return m_fill->filling();
}

void frmFindSO::choose()
{
    m_fill->stop();
    const int line = lvw->currentRow();
    bool ok = false;
    // Column 2 holds the ticket. With no row selected, or text that is not a number, ok stays
    // false and no FindFirst is tried.
    const int32_t ticket = line >= 0 ? lvw->text(line, 2).toInt(&ok) : 0;
    if (ok)
        m_found.FindFirst(QStringLiteral("SoNo=%1").arg(ticket));
    accept();
}

int32_t PickFoundOrder(db::Recordset& found, const QString& searchField)
{
    frmFindSO picker(shell::MainWindow(), found, searchField);
    ui::ExecModal(&picker);
    // End of file means no ticket was found or chosen, and the result is 0.
    if (found.Eof())
        return 0;
    return int32_t(found["SoNo"].toLong());
}

} // namespace sales
