#include "refdata/frmWTxfr.h"

#include "core/dbhelpers.h"
#include "core/dialogs.h"
#include "core/globals.h"
#include "db/db.h"
#include "refdata/listforms.h"
#include "vb/vb.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace refdata {

namespace {

QComboBox* combo(QWidget* parent, const char* name, const QString& tip)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setToolTip(tip);
    return c;
}

QLineEdit* box(QWidget* parent, const char* name, const QString& tip, bool grey)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(tip);
    if (grey) {
        e->setReadOnly(true);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        e->setPalette(p);
    }
    return e;
}

} // namespace

frmWTxfr::frmWTxfr(QWidget* parent) : QWidget(parent)
{
    cboTicket = combo(this, "cboTicket", QStringLiteral(" Waste Transfer Ticket Number "));
    txtSDelDt = box(this, "txtSDelDt", QString(), false);
    cmdDelDtL = new QPushButton(QStringLiteral("&D"), this);
    cmdDelDtL->setObjectName(QStringLiteral("cmdDelDtL"));
    cboWaste = combo(this, "cboWaste", QStringLiteral(" Waste Type Reference "));
    txtWasteDesc = new QPlainTextEdit(this);
    txtWasteDesc->setObjectName(QStringLiteral("txtWasteDesc"));
    txtWasteDesc->setToolTip(QStringLiteral(" Waste Type Description "));
    txtWasteDesc->setReadOnly(true);
    txtWasteDesc->setMaximumHeight(txtWasteDesc->fontMetrics().lineSpacing() * 3 + 12);
    {
        QPalette p = txtWasteDesc->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        txtWasteDesc->setPalette(p);
    }
    cboStn = combo(this, "cboStn", QStringLiteral(" Waste Transfer Station "));
    txtStn = box(this, "txtStn", QString(), true);
    cboLorry = combo(this, "cboLorry", QStringLiteral(" Lorry Reference "));
    txtLDesc = box(this, "txtLDesc", QStringLiteral(" Lorry Description "), true);
    cboTWeight = combo(this, "cboTWeight", QString());
    txtTWDesc = box(this, "txtTWDesc", QString(), true);
    txtTWeight = box(this, "txtTWeight", QStringLiteral(" Tare Weight in Kg "), true);
    txtLWeight = box(this, "txtLWeight", QStringLiteral(" Laden Weight in Kg "), false);
    txtRate = box(this, "txtRate", QStringLiteral(" Charge Rate / 1000 Kg"), false);
    txtWasteWeight = box(this, "txtWasteWeight", QString(), true);
    txtNettAmt = box(this, "txtNettAmt", QStringLiteral(" Nett Waste Tipping Charge "), true);
    txtVATAmt = box(this, "txtVATAmt", QStringLiteral(" VAT Amount "), true);
    txtTotal = box(this, "txtTotal", QStringLiteral(" Total Amount tobe Paid "), true);
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(QStringLiteral("C&lose"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* grid = new QGridLayout;
    int row = 0;
    auto label = [this, grid](int r, const QString& text) { grid->addWidget(new QLabel(text, this), r, 0); };
    label(row, QStringLiteral("Ticket:"));
    grid->addWidget(cboTicket, row++, 1);
    label(row, QStringLiteral("Date:"));
    grid->addWidget(txtSDelDt, row, 1);
    grid->addWidget(cmdDelDtL, row++, 2);
    label(row, QStringLiteral("Waste:"));
    grid->addWidget(cboWaste, row++, 1);
    grid->addWidget(txtWasteDesc, row++, 1, 1, 3);
    label(row, QStringLiteral("Txfr Stn:"));
    grid->addWidget(cboStn, row, 1);
    grid->addWidget(txtStn, row++, 2, 1, 2);
    label(row, QStringLiteral("Lorry:"));
    grid->addWidget(cboLorry, row, 1);
    grid->addWidget(txtLDesc, row++, 2, 1, 2);
    label(row, QStringLiteral("Tare Wt:"));
    grid->addWidget(cboTWeight, row, 1);
    grid->addWidget(txtTWDesc, row, 2);
    grid->addWidget(txtTWeight, row++, 3);
    label(row, QStringLiteral("Laden Weight:"));
    grid->addWidget(txtLWeight, row++, 1);
    label(row, QStringLiteral("Charge Rate:"));
    grid->addWidget(txtRate, row++, 1);
    label(row, QStringLiteral("Waste Weight:"));
    grid->addWidget(txtWasteWeight, row++, 1);
    label(row, QStringLiteral("Nett:"));
    grid->addWidget(txtNettAmt, row++, 1);
    label(row, QStringLiteral("VAT:"));
    grid->addWidget(txtVATAmt, row++, 1);
    label(row, QStringLiteral("Total:"));
    grid->addWidget(txtTotal, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, row, 0, 1, 4);
    setLayout(grid);

    OpenRefForm(this, QStringLiteral("frmWTxfr"), QStringLiteral("Waste Transfer Out"));

    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM WasteList ORDER BY ID"));
        FillComboFromRecordset(cboWaste, rs.get(), QStringLiteral("ID"), QString(), QString(), false);
    }
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM WTS ORDER BY ID"));
        FillComboFromRecordset(cboStn, rs.get(), QStringLiteral("WTSTNRef"), QString(), QString(), false);
    }
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries ORDER BY LorriesNo"));
        FillComboFromRecordset(cboLorry, rs.get(), QStringLiteral("Reg"), QString(), QStringLiteral("LorriesNo"), false);
    }
    {
        auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM TareWeights ORDER BY ID"));
        FillComboFromRecordset(cboTWeight, rs.get(), QStringLiteral("Ref"), QString(), QString(), false);
    }
    for (QComboBox* c : {cboTicket, cboWaste, cboStn, cboLorry, cboTWeight})
        c->setCurrentIndex(-1);

    connect(cmdDelDtL, &QPushButton::clicked, this, [this] { pickDate(); });
    connect(cboWaste, &QComboBox::activated, this, [this](int i) { showWaste(LeadingWhole(cboWaste->itemText(i))); });
    connect(cboStn, &QComboBox::activated, this, [this](int i) { showStation(cboStn->itemText(i)); });
    OnLostFocus(cboStn, [this] {
        if (!cboStn->currentText().isEmpty())
            showStation(cboStn->currentText());
    });
    connect(cboLorry, &QComboBox::activated, this, [this](int i) { showLorryByNumber(cboLorry->itemData(i).toInt()); });
    OnLostFocus(cboLorry, [this] {
        if (!cboLorry->currentText().isEmpty())
            showLorryByReg(cboLorry->currentText());
    });
    connect(cboTWeight, &QComboBox::activated, this, [this](int i) { showTareWeight(cboTWeight->itemText(i)); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmWTxfr::pickDate()
{
    const auto serial = vb::ParseDate(txtSDelDt->text());
    const QDate start = serial ? vb::SerialToDate(*serial) : QDate::currentDate();
    txtSDelDt->setText(frmDtLu::GetDate(this, start));
}

void frmWTxfr::showWaste(int id)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM WasteList WHERE ID = ?"), {vb::Variant(id)});
    if (!rs->Eof())
        txtWasteDesc->setPlainText(ColumnText(*rs, "Desc"));
}

void frmWTxfr::showStation(const QString& ref)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM WTS WHERE WTSTNRef = ? ORDER BY ID"), {vb::Variant(ref)});
    if (!rs->Eof())
        txtStn->setText(ColumnText(*rs, "Description"));
}

void frmWTxfr::showLorryByNumber(int lorriesNo)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries WHERE LorriesNo = ?"), {vb::Variant(lorriesNo)});
    if (!rs->Eof())
        txtLDesc->setText(ColumnText(*rs, "Name"));
}

void frmWTxfr::showLorryByReg(const QString& reg)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Lorries WHERE Reg = ? ORDER BY LorriesNo"),
                                 {vb::Variant(reg)});
    if (!rs->Eof())
        txtLDesc->setText(ColumnText(*rs, "Name"));
}

void frmWTxfr::showTareWeight(const QString& ref)
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM TareWeights WHERE Ref = ? ORDER BY ID"), {vb::Variant(ref)});
    if (!rs->Eof()) {
        txtTWDesc->setText(ColumnText(*rs, "Desc"));
        txtTWeight->setText(ColumnText(*rs, "Weight"));
    }
}

} // namespace refdata
