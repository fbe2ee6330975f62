/*
 * Edits the DisposalSites table as a ListForm keyed on ID. The constructor names the list's
 * columns, binds the two text boxes to DisposalSite records and lays out the buttons. It then
 * fills the list in ID order and wires the buttons. The overrides supply the focus target and the
 * delete question.
 */
#include "refdata/frmDisposalSite.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "db/db.h"
#include "refdata/refrecords.h"
#include "ui/ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace core;

namespace refdata {

// Without a database, the form works on the program's company through gDB.
frmDisposalSite::frmDisposalSite(QWidget* owner) : frmDisposalSite(owner, *gDB) {}

frmDisposalSite::frmDisposalSite(QWidget* owner, db::Database& d)
    : ListForm(owner, d, QStringLiteral("frmDisposalSite"), QStringLiteral("DisposalSites"), QStringLiteral("ID"))
{
    // The list's columns, in Column order; deleteQuestion reads the site name through colSiteName.
    setListColumns({{QStringLiteral("Site Name"), QStringLiteral("DisposalSite")},
                    {QStringLiteral("License No."), QStringLiteral("LicenseNo")}});

    txtSiteName = MakeTextBox(this, QStringLiteral("txtSiteName"), 100);
    txtLicenseNo = MakeTextBox(this, QStringLiteral("txtLicenseNo"), 50);
    bindRecord<DisposalSite>(DisposalSiteColumns());

    cmdModify = MakeButton(this, QStringLiteral("cmdModify"), QStringLiteral("&Modify"));
    cmdDelete = MakeButton(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdCancel = MakeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel(this, QStringLiteral("Site Name:")), 0, 0);
    grid->addWidget(txtSiteName, 0, 1);
    grid->addWidget(MakeLabel(this, QStringLiteral("License No:")), 1, 0);
    grid->addWidget(txtLicenseNo, 1, 1);

    layOut(grid, {cmdModify, cmdDelete, cmdSave, cmdHelp, cmdCancel, cmdClose});

    OpenRefForm(this, QStringLiteral("frmDisposalSite"), QStringLiteral("Disposal Sites"));
    fillList(QStringLiteral("SELECT * FROM DisposalSites ORDER BY ID"));
    // No row is current or selected after filling, so no site appears picked when the form opens.
    lvw->setCurrentItem(nullptr);
    lvw->clearSelection();
    // A new site is typed first: the form opens in its name box.
    setFocusProxy(txtSiteName);
    txtSiteName->setFocus();

    wireButtons(cmdModify, cmdSave, cmdDelete, cmdCancel, cmdClose, txtSiteName);
}

void frmDisposalSite::focusFirstField()
{
    txtSiteName->setFocus();
}

QString frmDisposalSite::deleteQuestion(QTreeWidgetItem* line) const
{
    // For a site listed as North Tip, the question reads "Are you sure you wish to delete the
    // North Tip Disposal Site ?".
    return QStringLiteral("Are you sure you wish to delete the %1 Disposal Site ?").arg(line->text(colSiteName));
}

} // namespace refdata
