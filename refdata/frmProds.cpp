#include "refdata/frmProds.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "db/db.h"
#include "refdata/listforms.h"
#include "refdata/vat.h"
#include "vb/vb.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace refdata {

double frmProds::PriceOf(const QString& text)
{
    QString plain = text;
    plain.remove(QLatin1Char(','));
    return LeadingNumber(plain);
}

frmProds::frmProds(QWidget* owner) : QDialog(owner)
{
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cost Price"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("VAT Cd"), this), 0, 3);
    for (int i = 0; i < kLines; ++i) {
        const QString code = i < 9 ? QString::number(i + 1) : QStringLiteral("A");
        grid->addWidget(new QLabel(code + QStringLiteral(":"), this), i + 1, 0);
        txtDesc[i] = new QLineEdit(this);
        txtDesc[i]->setObjectName(QStringLiteral("txtDesc_%1").arg(i));
        txtDesc[i]->setMaxLength(50);
        txtCost[i] = new QLineEdit(this);
        txtCost[i]->setObjectName(QStringLiteral("txtCost_%1").arg(i));
        txtCost[i]->setAlignment(Qt::AlignRight);
        cboVCd[i] = new QComboBox(this);
        cboVCd[i]->setObjectName(QStringLiteral("cboVCd_%1").arg(i));
        cboVCd[i]->setEditable(true);
        cboVCd[i]->setInsertPolicy(QComboBox::NoInsert);
        cboVCd[i]->lineEdit()->setMaxLength(10);
        grid->addWidget(txtDesc[i], i + 1, 1);
        grid->addWidget(txtCost[i], i + 1, 2);
        grid->addWidget(cboVCd[i], i + 1, 3);
        grid->setColumnStretch(1, 1);

        QLineEdit* cost = txtCost[i];
        // Select the whole price on entry (after the click that gave the focus has placed the caret).
        OnGotFocus(cost, [cost] { QTimer::singleShot(0, cost, [cost] { cost->selectAll(); }); });
        OnLostFocus(cost, [cost] {
            cost->setText(vb::Format(LeadingNumber(cost->text()), QStringLiteral("###,###.00")));
        });
    }
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(QStringLiteral("C&lose"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdHelp, cmdSave, cmdClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);

    OpenRefForm(this, QStringLiteral("frmProds"), QStringLiteral("Common Products List"));
    for (QComboBox* c : cboVCd) {
        FillVATCombo(c, QStringLiteral("VATCode"));
        c->setCurrentIndex(-1);
    }
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Prods ORDER BY ID"));
    for (int i = 0; i < kLines && !rs->Eof(); ++i, rs->MoveNext()) {
        txtDesc[i]->setText((*rs)["Desc"].toString());
        const double cost = (*rs)["Cost"].toDouble();
        txtCost[i]->setText(cost == 0 ? QString() : vb::Format(cost, QStringLiteral("#.00")));
        cboVCd[i]->setEditText((*rs)["VATCd"].toString());
    }

    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
}

void frmProds::save()
{
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Prods ORDER BY ID"));
    for (int i = 0; i < kLines && !rs->Eof(); ++i, rs->MoveNext()) {
        rs->Edit();
        (*rs)["Desc"] = txtDesc[i]->text();
        (*rs)["Cost"] = PriceOf(txtCost[i]->text());
        (*rs)["VATCd"] = cboVCd[i]->currentText();
        rs->Update();
    }
    accept();
}

} // namespace refdata
