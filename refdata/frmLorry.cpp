/*
 * Edits the Lorries table as a ListForm keyed on LorriesNo, listing only rows numbered above 1.
 * Each record the form builds gets compLink 1 through the hook given to bindRecord. afterChange
 * rebuilds Lorries2 on the form's own database after a change.
 */
#include "refdata/frmLorry.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "db/db.h"
#include "refdata/refrecords.h"
#include "shell/startup.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace core;

namespace refdata {

frmLorry::frmLorry(QWidget* owner) : frmLorry(owner, *gDB) {}

frmLorry::frmLorry(QWidget* owner, db::Database& d)
    : ListForm(owner, d, QStringLiteral("frmLorry"), QStringLiteral("Lorries"), QStringLiteral("LorriesNo"))
{
    setListColumns({{QStringLiteral("Reg."), QStringLiteral("Reg")},
                    {QStringLiteral("Initials"), QStringLiteral("In")},
                    {QStringLiteral("Name"), QStringLiteral("Name")},
                    {QStringLiteral("Off Road"), QStringLiteral("OffRoad"), false, Qt::AlignHCenter}});

    // Widths of the columns, so a long entry cannot fail the save.
    txtReg = MakeTextBox(this, QStringLiteral("txtReg"), 20);
    txtIn = MakeTextBox(this, QStringLiteral("txtIn"), 10);
    txtName = MakeTextBox(this, QStringLiteral("txtName"), 50);
    chkOffRoad = MakeCheckBox(this, QStringLiteral("chkOffRoad"));
    // The hook sets compLink to 1 on each Lorry the form builds from its boxes; no box feeds that
    // field.
    bindRecord<Lorry>(LorryColumns(), [](Lorry& l) { l.compLink = 1; });

    // cmdNew carries the caption "&Modify" and takes the first slot of wireButtons, the one
    // frmDisposalSite fills with cmdModify.
    cmdNew = MakeButton(this, QStringLiteral("cmdNew"), QStringLiteral("&Modify"));
    cmdDelete = MakeButton(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdCancel = MakeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel(this, QStringLiteral("Reg:")), 0, 0);
    grid->addWidget(txtReg, 0, 1);
    grid->addWidget(MakeLabel(this, QStringLiteral("Initials:")), 0, 2);
    grid->addWidget(txtIn, 0, 3);
    grid->addWidget(MakeLabel(this, QStringLiteral("Name:")), 1, 0);
    grid->addWidget(txtName, 1, 1, 1, 3);
    grid->addWidget(MakeLabel(this, QStringLiteral("Off Road:")), 2, 0);
    grid->addWidget(chkOffRoad, 2, 1);

    layOut(grid, {cmdNew, cmdDelete, cmdSave, cmdHelp, cmdCancel, cmdClose});

    OpenRefForm(this, QStringLiteral("frmLorry"), QStringLiteral("Lorry Details"));
    // LorriesNo > 1 keeps rows 0 and 1 out of the list, so they cannot be picked for editing or
    // deletion.
    fillList(QStringLiteral("SELECT * FROM Lorries WHERE LorriesNo > 1 ORDER BY LorriesNo"));
    lvw->setCurrentItem(nullptr);
    lvw->clearSelection();

    wireButtons(cmdNew, cmdSave, cmdDelete, cmdCancel, cmdClose, txtReg);
    // Help is wired here, outside wireButtons, to the program's help.
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
}

void frmLorry::focusFirstField()
{
    txtReg->setFocus();
}

QString frmLorry::deleteQuestion(QTreeWidgetItem* line) const
{
    // The registration comes from colReg, the list's first column.
    return QStringLiteral("Are you sure you wish to delete Lorry with the registration, %1 ?").arg(line->text(colReg));
}

void frmLorry::afterChange()
{
    // Uses database() rather than gDB, so a form opened on another company's database rebuilds
    // that database's Lorries2.
    shell::RebuildLorries2(database());
}

} // namespace refdata
