#include "refdata/frmSkipsTypes.h"

#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "refdata/vat.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace refdata {

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 0, bool right = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (right)
        e->setAlignment(Qt::AlignRight);
    return e;
}

void greyBox(QLineEdit* e)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    e->setPalette(p);
}

} // namespace

frmSkipsTypes::frmSkipsTypes(QWidget* owner)
    : ListForm(owner, QStringLiteral("frmSkipsTypes"), QStringLiteral("Types"), QStringLiteral("TypesNo"))
{
    lvw->setColumnCount(colCount);
    lvw->setHeaderLabels({QStringLiteral("Short Desc."), QStringLiteral("Description"), QStringLiteral("Cost (£)"),
                          QStringLiteral("In Yard"), QStringLiteral("On Road"), QStringLiteral("Off Road"),
                          QStringLiteral("DelCol"), QStringLiteral("CostB"), QStringLiteral("CostC"),
                          QStringLiteral("VATCode"), QStringLiteral("HirePrd"), QStringLiteral("TippChrgID"),
                          QStringLiteral("TippChrgRef")});
    const int widths[] = {1100, 1750, 900, 900, 900, 900, 800};
    for (int c = 0; c < colCount; ++c) {
        if (c < colCostB)
            lvw->setColumnWidth(c, ui::TwipsToPixels(widths[c]));
        else
            lvw->setColumnHidden(c, true);
    }

    txtSDesc = lineEdit(this, "txtSDesc", 50);
    txtDesc = lineEdit(this, "txtDesc", 50);
    fraBands = new QGroupBox(QStringLiteral(" Hire Charge by Price Band "), this);
    fraBands->setObjectName(QStringLiteral("fraBands"));
    lblA = new QLabel(QStringLiteral("A"), fraBands);
    lblA->setObjectName(QStringLiteral("lblA"));
    lblB = new QLabel(QStringLiteral("B"), fraBands);
    lblB->setObjectName(QStringLiteral("lblB"));
    lblC = new QLabel(QStringLiteral("C"), fraBands);
    lblC->setObjectName(QStringLiteral("lblC"));
    txtCost = lineEdit(fraBands, "txtCost", 0, true);
    txtCostB = lineEdit(fraBands, "txtCostB", 0, true);
    txtCostC = lineEdit(fraBands, "txtCostC", 0, true);
    txtInYard = lineEdit(this, "txtInYard", 0, true);
    txtOnRoad = lineEdit(this, "txtOnRoad", 0, true);
    txtOffRoad = lineEdit(this, "txtOffRoad", 0, true);
    txtTotalSkips = lineEdit(this, "txtTotalSkips", 0, true);
    txtTotalSkips->setReadOnly(true);
    txtTotalSkips->setFocusPolicy(Qt::NoFocus);
    greyBox(txtTotalSkips);
    txtHireDays = lineEdit(this, "txtHireDays", 3, true);
    chkDelCol = new QCheckBox(this);
    chkDelCol->setObjectName(QStringLiteral("chkDelCol"));
    cboVATCode = new QComboBox(this);
    cboVATCode->setObjectName(QStringLiteral("cboVATCode"));
    cboVATCode->setEditable(true);
    cboVATCode->setInsertPolicy(QComboBox::NoInsert);
    cboVATCode->lineEdit()->setMaxLength(10);
    lblVRate = new QLabel(this);
    lblVRate->setObjectName(QStringLiteral("lblVRate"));
    cboTippChrg = new QComboBox(this);
    cboTippChrg->setObjectName(QStringLiteral("cboTippChrg"));
    cboTippChrg->setEditable(true);
    cboTippChrg->setInsertPolicy(QComboBox::NoInsert);
    cboTippChrg->setToolTip(QStringLiteral(" Select additional tipping charges, if any "));
    cboTippChrg->setMaximumWidth(ui::TwipsToPixels(2000));

    cmdNew = RefButton(this, "cmdNew", QStringLiteral("&Modify"));
    cmdDelete = RefButton(this, "cmdDelete", QStringLiteral("&Delete"));
    cmdSave = RefButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdCancel = RefButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdClose = RefButton(this, "cmdClose", QStringLiteral("C&lose"));
    cmdHelp = RefButton(this, "cmdHelp", QStringLiteral("&Help"));

    auto* bands = new QGridLayout(fraBands);
    bands->addWidget(lblA, 0, 0, Qt::AlignHCenter);
    bands->addWidget(lblB, 0, 1, Qt::AlignHCenter);
    bands->addWidget(lblC, 0, 2, Qt::AlignHCenter);
    bands->addWidget(txtCost, 1, 0);
    bands->addWidget(txtCostB, 1, 1);
    bands->addWidget(txtCostC, 1, 2);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Short:"), this), 0, 0);
    grid->addWidget(txtSDesc, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Full:"), this), 1, 0);
    grid->addWidget(txtDesc, 1, 1, 1, 3);
    grid->addWidget(fraBands, 2, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("In Yard:"), this), 0, 4);
    grid->addWidget(txtInYard, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("On Rd:"), this), 1, 4);
    grid->addWidget(txtOnRoad, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Off Rd:"), this), 2, 4);
    grid->addWidget(txtOffRoad, 2, 5);
    grid->addWidget(txtTotalSkips, 3, 5);
    grid->addWidget(new QLabel(QStringLiteral("Hire Period:"), this), 0, 6);
    grid->addWidget(txtHireDays, 0, 7);
    grid->addWidget(new QLabel(QStringLiteral("Del + Col:"), this), 1, 6);
    grid->addWidget(chkDelCol, 1, 7);
    grid->addWidget(new QLabel(QStringLiteral("VAT Code:"), this), 2, 6);
    grid->addWidget(cboVATCode, 2, 7);
    grid->addWidget(lblVRate, 2, 8);
    grid->addWidget(new QLabel(QStringLiteral("Tipping Charge"), this), 3, 6);
    grid->addWidget(cboTippChrg, 3, 7, 1, 2);

    layOut(grid, {cmdNew, cmdDelete, cmdSave, cmdCancel, cmdClose, cmdHelp});

    OpenRefForm(this, QStringLiteral("frmSkipsTypes"), QStringLiteral("Skip Types"));

    // Band B and C prices only where the firm uses price bands.
    const bool bands3 = LeadingWhole(GetOpt(QStringLiteral("#Global"), QStringLiteral("PriceBands"))) != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{lblB, lblC, txtCostB, txtCostC})
        w->setEnabled(bands3);
    if (!bands3) {
        greyBox(txtCostB);
        greyBox(txtCostC);
    }

    FillVATCombo(cboVATCode, QStringLiteral("VATCode"));
    cboVATCode->setCurrentIndex(-1);
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM TippChrg ORDER BY Ref"));
        for (; !rs->Eof(); rs->MoveNext())
            cboTippChrg->addItem((*rs)["Ref"].toString() + vb::Space(50) + QStringLiteral(";") +
                                 (*rs)["ID"].toString());
        cboTippChrg->setCurrentIndex(-1);
    }
    fillList(QStringLiteral("SELECT * FROM Types ORDER BY TypesNo"));
    if (QTreeWidgetItem* first = lvw->topLevelItem(0))
        lvw->setCurrentItem(first);

    for (QLineEdit* e : {txtInYard, txtOnRoad, txtOffRoad})
        OnLostFocus(e, [this] { showTotal(); });
    connect(cboVATCode, &QComboBox::activated, this, [this] { showRate(); });
    OnLostFocus(cboVATCode, [this] { showRate(); });
    connect(cboTippChrg, &QComboBox::activated, this, [this] { caretToStart(); });

    wireButtons(cmdNew, cmdSave, cmdDelete, cmdCancel, cmdClose);
}

void frmSkipsTypes::fillLineFromRow(QTreeWidgetItem* line, db::Recordset& rs)
{
    const QString cost = rs["Cost"].isNull() ? QString() : vb::Format(rs["Cost"].toDouble(), QStringLiteral("0.00"));
    const QString texts[colCount] = {
        ColumnText(rs, "Desc"), ColumnText(rs, "Description"), cost,
        ColumnText(rs, "InYard"), ColumnText(rs, "OnRoad"), ColumnText(rs, "OffRoad"), ColumnText(rs, "DelCol"),
        ColumnText(rs, "CostB"), ColumnText(rs, "CostC"), ColumnText(rs, "VATCode"), ColumnText(rs, "HirePrd"),
        ColumnText(rs, "TippChrgID"), ColumnText(rs, "TippChrgRef")};
    for (int c = 0; c < colCount; ++c)
        line->setText(c, texts[c]);
    for (int c : {colCost, colInYard, colOnRoad, colOffRoad})
        line->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

void frmSkipsTypes::fillLineAfterSave(QTreeWidgetItem* line, db::Recordset&, bool isNew)
{
    // The line shows the fields as typed; only a new line shows the short name as stored.
    const Tariff t = tariff();
    line->setText(colDesc, isNew ? vb::Left(txtSDesc->text(), 10) : txtSDesc->text());
    line->setText(colDescription, txtDesc->text());
    line->setText(colCost, txtCost->text());
    line->setText(colInYard, txtInYard->text());
    line->setText(colOnRoad, txtOnRoad->text());
    line->setText(colOffRoad, txtOffRoad->text());
    line->setText(colDelCol, chkDelCol->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    line->setText(colCostB, txtCostB->text());
    line->setText(colCostC, txtCostC->text());
    line->setText(colVATCode, cboVATCode->currentText());
    line->setText(colHirePrd, txtHireDays->text());
    line->setText(colTippChrgID, QString::number(t.id));
    if (t.hasRef)
        line->setText(colTippChrgRef, t.ref);
    for (int c : {colCost, colInYard, colOnRoad, colOffRoad})
        line->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

void frmSkipsTypes::copyLineToFields(QTreeWidgetItem* line)
{
    txtSDesc->setText(line->text(colDesc));
    txtDesc->setText(line->text(colDescription));
    txtCost->setText(line->text(colCost));
    txtInYard->setText(line->text(colInYard));
    txtOnRoad->setText(line->text(colOnRoad));
    txtOffRoad->setText(line->text(colOffRoad));
    txtCostB->setText(line->text(colCostB));
    txtCostC->setText(line->text(colCostC));
    txtHireDays->setText(line->text(colHirePrd));
    cboVATCode->setEditText(line->text(colVATCode));
    showTotal();
    showRate();
    cboTippChrg->setEditText(line->text(colTippChrgRef) + vb::Space(30) + QStringLiteral(";") +
                             line->text(colTippChrgID));
    const QString dc = line->text(colDelCol);
    chkDelCol->setChecked(dc.isEmpty() || dc == QLatin1String("1") || dc == QLatin1String("Y"));
    cboTippChrg->setFocus();
    caretToStart();
    txtSDesc->setFocus();
}

frmSkipsTypes::Tariff frmSkipsTypes::tariff() const
{
    Tariff t;
    const QString text = cboTippChrg->currentText();
    const int semi = text.indexOf(QLatin1Char(';'));
    if (semi >= 0) {
        t.id = LeadingWhole(text.mid(semi + 1));
        t.hasRef = true;
        t.ref = vb::Trim(text.left(semi));
    } else {
        t.id = LeadingWhole(text);
    }
    return t;
}

void frmSkipsTypes::writeRow(db::Recordset& rs)
{
    const Tariff t = tariff();
    rs["Desc"] = vb::Left(txtSDesc->text(), 10);
    rs["Description"] = vb::Left(txtDesc->text(), 50);
    rs["Cost"] = LeadingNumber(txtCost->text());
    rs["CostB"] = LeadingNumber(txtCostB->text());
    rs["CostC"] = LeadingNumber(txtCostC->text());
    rs["InYard"] = LeadingNumber(txtInYard->text());
    rs["OnRoad"] = LeadingNumber(txtOnRoad->text());
    rs["OffRoad"] = LeadingNumber(txtOffRoad->text());
    rs["Stock"] = LeadingNumber(txtTotalSkips->text());
    // The column holds days as a number: an empty or non-numeric period is stored as 0.
    rs["HirePrd"] = LeadingWhole(txtHireDays->text());
    rs["DelCol"] = chkDelCol->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    rs["VATCode"] = vb::Left(cboVATCode->currentText(), 10);
    rs["TippChrgID"] = t.id;
    if (t.hasRef)
        rs["TippChrgRef"] = vb::Left(t.ref, 50);
}

QString frmSkipsTypes::deleteQuestion(QTreeWidgetItem* line) const
{
    return QStringLiteral("Are you sure you wish to delete Skip Type, %1 ?").arg(line->text(colDesc));
}

void frmSkipsTypes::showTotal()
{
    const double total = LeadingNumber(txtInYard->text()) + LeadingNumber(txtOnRoad->text()) +
                         LeadingNumber(txtOffRoad->text());
    txtTotalSkips->setText(vb::CStr(total));
}

void frmSkipsTypes::showRate()
{
    lblVRate->setText(vb::CStr(VATRateOf(cboVATCode->currentText())) + QStringLiteral(" %"));
}

void frmSkipsTypes::caretToStart()
{
    if (QLineEdit* e = cboTippChrg->lineEdit())
        e->setCursorPosition(0);
}

} // namespace refdata
