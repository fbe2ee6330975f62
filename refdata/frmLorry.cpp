#include "refdata/frmLorry.h"

#include "core/formhelpers.h"
#include "core/tablecopy.h"
#include "core/globals.h"
#include "db/db.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace refdata {

void RebuildLorries2(db::Database& database)
{
    SelectInto(&database, QStringLiteral("Lorries"), QString(), QString(), true);
}

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

frmLorry::frmLorry(QWidget* owner)
    : ListForm(owner, QStringLiteral("frmLorry"), QStringLiteral("Lorries"), QStringLiteral("LorriesNo"))
{
    lvw->setColumnCount(colCount);
    lvw->setHeaderLabels({QStringLiteral("Reg."), QStringLiteral("Initials"), QStringLiteral("Name"),
                          QStringLiteral("Off Road")});
    const int widths[] = {1100, 1000, 1440, 900};
    for (int c = 0; c < colCount; ++c)
        lvw->setColumnWidth(c, ui::TwipsToPixels(widths[c]));

    // Widths of the columns, so a long entry cannot fail the save.
    txtReg = lineEdit(this, "txtReg", 20);
    txtIn = lineEdit(this, "txtIn", 10);
    txtName = lineEdit(this, "txtName", 50);
    chkOffRoad = new QCheckBox(this);
    chkOffRoad->setObjectName(QStringLiteral("chkOffRoad"));

    cmdNew = RefButton(this, "cmdNew", QStringLiteral("&Modify"));
    cmdDelete = RefButton(this, "cmdDelete", QStringLiteral("&Delete"));
    cmdSave = RefButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdHelp = RefButton(this, "cmdHelp", QStringLiteral("&Help"));
    cmdCancel = RefButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdClose = RefButton(this, "cmdClose", QStringLiteral("C&lose"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Reg:"), this), 0, 0);
    grid->addWidget(txtReg, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Initials:"), this), 0, 2);
    grid->addWidget(txtIn, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Name:"), this), 1, 0);
    grid->addWidget(txtName, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Off Road:"), this), 2, 0);
    grid->addWidget(chkOffRoad, 2, 1);

    layOut(grid, {cmdNew, cmdDelete, cmdSave, cmdHelp, cmdCancel, cmdClose});

    OpenRefForm(this, QStringLiteral("frmLorry"), QStringLiteral("Lorry Details"));
    fillList(QStringLiteral("SELECT * FROM Lorries WHERE LorriesNo > 1 ORDER BY LorriesNo"));
    lvw->setCurrentItem(nullptr);
    lvw->clearSelection();

    wireButtons(cmdNew, cmdSave, cmdDelete, cmdCancel, cmdClose, txtReg);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
}

void frmLorry::fillLineFromRow(QTreeWidgetItem* line, db::Recordset& rs)
{
    line->setText(colReg, ColumnText(rs, "Reg"));
    line->setText(colIn, ColumnText(rs, "In"));
    line->setText(colName, ColumnText(rs, "Name"));
    line->setText(colOffRoad, rs["OffRoad"].toBool() ? QStringLiteral("Yes") : QStringLiteral("No"));
    line->setTextAlignment(colOffRoad, Qt::AlignCenter);
}

void frmLorry::copyLineToFields(QTreeWidgetItem* line)
{
    txtReg->setText(line->text(colReg));
    txtIn->setText(line->text(colIn));
    txtName->setText(line->text(colName));
    chkOffRoad->setChecked(line->text(colOffRoad) == QLatin1String("Yes"));
    txtReg->setFocus();
}

void frmLorry::writeRow(db::Recordset& rs)
{
    rs["Reg"] = txtReg->text();
    rs["In"] = txtIn->text();
    rs["Name"] = txtName->text();
    rs["OffRoad"] = chkOffRoad->isChecked();
    rs["CompLink"] = 1;
}

QString frmLorry::deleteQuestion(QTreeWidgetItem* line) const
{
    return QStringLiteral("Are you sure you wish to delete Lorry with the registration, %1 ?").arg(line->text(colReg));
}

void frmLorry::afterChange()
{
    RebuildLorries2(*gDB);
}

} // namespace refdata
