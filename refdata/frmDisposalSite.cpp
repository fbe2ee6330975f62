#include "refdata/frmDisposalSite.h"

#include "db/db.h"
#include "ui/ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace refdata {

frmDisposalSite::frmDisposalSite(QWidget* owner)
    : ListForm(owner, QStringLiteral("frmDisposalSite"), QStringLiteral("DisposalSites"), QStringLiteral("ID"))
{
    lvw->setColumnCount(colCount);
    lvw->setHeaderLabels({QStringLiteral("Site Name"), QStringLiteral("License No.")});
    lvw->setColumnWidth(colSiteName, ui::TwipsToPixels(2500));
    lvw->setColumnWidth(colLicenseNo, ui::TwipsToPixels(2000));

    txtSiteName = new QLineEdit(this);
    txtSiteName->setObjectName(QStringLiteral("txtSiteName"));
    txtSiteName->setMaxLength(100);
    txtLicenseNo = new QLineEdit(this);
    txtLicenseNo->setObjectName(QStringLiteral("txtLicenseNo"));
    txtLicenseNo->setMaxLength(50);

    cmdModify = RefButton(this, "cmdModify", QStringLiteral("&Modify"));
    cmdDelete = RefButton(this, "cmdDelete", QStringLiteral("&Delete"));
    cmdSave = RefButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdHelp = RefButton(this, "cmdHelp", QStringLiteral("&Help"));
    cmdCancel = RefButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdClose = RefButton(this, "cmdClose", QStringLiteral("C&lose"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Site Name:"), this), 0, 0);
    grid->addWidget(txtSiteName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("License No:"), this), 1, 0);
    grid->addWidget(txtLicenseNo, 1, 1);

    layOut(grid, {cmdModify, cmdDelete, cmdSave, cmdHelp, cmdCancel, cmdClose});

    OpenRefForm(this, QStringLiteral("frmDisposalSite"), QStringLiteral("Disposal Sites"));
    fillList(QStringLiteral("SELECT * FROM DisposalSites"));
    lvw->setCurrentItem(nullptr);
    lvw->clearSelection();

    wireButtons(cmdModify, cmdSave, cmdDelete, cmdCancel, cmdClose, txtSiteName);
}

void frmDisposalSite::fillLineFromRow(QTreeWidgetItem* line, db::Recordset& rs)
{
    line->setText(colSiteName, ColumnText(rs, "DisposalSite"));
    line->setText(colLicenseNo, ColumnText(rs, "LicenseNo"));
}

void frmDisposalSite::copyLineToFields(QTreeWidgetItem* line)
{
    txtSiteName->setText(line->text(colSiteName));
    txtLicenseNo->setText(line->text(colLicenseNo));
    txtSiteName->setFocus();
}

void frmDisposalSite::writeRow(db::Recordset& rs)
{
    rs["DisposalSite"] = txtSiteName->text();
    rs["LicenseNo"] = txtLicenseNo->text();
}

QString frmDisposalSite::deleteQuestion(QTreeWidgetItem* line) const
{
    return QStringLiteral("Are you sure you wish to delete the %1 Disposal Site ?").arg(line->text(colSiteName));
}

} // namespace refdata
