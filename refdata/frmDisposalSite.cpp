#include "refdata/frmDisposalSite.h"

#include "db/db.h"
#include "ui/ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace refdata {

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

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

    cmdModify = button(this, "cmdModify", QStringLiteral("&Modify"));
    cmdDelete = button(this, "cmdDelete", QStringLiteral("&Delete"));
    cmdSave = button(this, "cmdSave", QStringLiteral("&Save"));
    cmdHelp = button(this, "cmdHelp", QStringLiteral("&Help"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdClose = button(this, "cmdClose", QStringLiteral("C&lose"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Site Name:"), this), 0, 0);
    grid->addWidget(txtSiteName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("License No:"), this), 1, 0);
    grid->addWidget(txtLicenseNo, 1, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdModify, cmdDelete, cmdSave, cmdHelp, cmdCancel, cmdClose})
        buttons->addWidget(b);

    auto* top = new QVBoxLayout(this);
    top->addWidget(lvw, 1);
    top->addLayout(grid);
    top->addLayout(buttons);

    OpenRefForm(this, QStringLiteral("frmDisposalSite"), QStringLiteral("Disposal Sites"));
    fillList(QStringLiteral("SELECT * FROM DisposalSites"));
    lvw->setCurrentItem(nullptr);
    lvw->clearSelection();

    connect(cmdModify, &QPushButton::clicked, this, [this] { modify(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        cancel();
        txtSiteName->setFocus();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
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
