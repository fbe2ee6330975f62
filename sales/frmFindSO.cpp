#include "sales/frmFindSO.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/formkit.h"
#include "customers/frmFind.h"
#include "core/treefill.h"
#include "db/db.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QPushButton>
#include <QTreeWidget>

using namespace core;

namespace sales {

frmFindSO::frmFindSO(QWidget* owner, db::Recordset& found, const QString& searchField)
    : QDialog(owner), m_found(found), m_searchField(searchField)
{
    setObjectName(QStringLiteral("frmFindSO"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Find Results (Sales Orders)")));

    const PickList pick =
        MakePickList(this, {m_searchField, QStringLiteral("Date"), QStringLiteral("Ticket"), QStringLiteral("Address")});
    lvw = pick.lvw;
    cmdOK = pick.ok;
    cmdCancel = pick.cancel;
    CentreWindow(this);

    m_fill = customers::ListFoundRows(this, lvw, m_found, [this](QTreeWidgetItem* line, db::Recordset& rs) {
        db::Field* f = rs.Fields().Find(m_searchField);
        line->setText(0, f ? f->toString() : QString());
        const vb::Variant date = rs["Date"].Value();
        line->setText(1, vb::IsDate(date.toString()) ? vb::FormatDate(date.toDateSerial(), QStringLiteral("dd/MM/yyyy")) : date.toString());
        line->setText(2, rs["SoNo"].toString());
        line->setText(3, rs["BAdr"].toString());
    });

    ui::Connect(cmdOK, &QPushButton::clicked, this, [this] { choose(); });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFindSO::choose()
{
    m_fill->stop();
    QTreeWidgetItem* line = lvw->currentItem();
    bool ok = false;
    const int32_t ticket = line ? line->text(2).toInt(&ok) : 0;
    if (ok)
        m_found.FindFirst(QStringLiteral("SoNo=%1").arg(ticket));
    accept();
}

int32_t PickFoundOrder(db::Recordset& found, const QString& searchField)
{
    frmFindSO picker(shell::MainWindow(), found, searchField);
    ui::ExecModal(&picker);
    if (found.Eof())
        return 0;
    return int32_t(found["SoNo"].toLong());
}

} // namespace sales
