#include "refdata/frmProds.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordform.h"
#include "core/globals.h"
#include "db/db.h"
#include "db/transaction.h"
#include "refdata/listforms.h"
#include "refdata/refrecords.h"
#include "refdata/vat.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace core;

namespace refdata {

frmProds::frmProds(QWidget* owner) : QDialog(owner)
{
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cost Price"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("VAT Cd"), this), 0, 3);
    for (int i = 0; i < kLines; ++i) {
        const QString code = i < 9 ? QString::number(i + 1) : QStringLiteral("A");
        grid->addWidget(MakeLabel(this, code + QStringLiteral(":")), i + 1, 0);
        txtDesc[i] = MakeTextBox(this, QStringLiteral("txtDesc_%1").arg(i), 50);
        txtDesc[i]->setMinimumWidth(ui::TwipsToPixels(4600));
        txtCost[i] = MakeNumberBox(this, QStringLiteral("txtCost_%1").arg(i));
        cboVCd[i] = MakeComboBox(this, QStringLiteral("cboVCd_%1").arg(i), QString(), 10);
        grid->addWidget(txtDesc[i], i + 1, 1);
        grid->addWidget(txtCost[i], i + 1, 2);
        grid->addWidget(cboVCd[i], i + 1, 3);
        grid->setColumnStretch(1, 1);

        QLineEdit* cost = txtCost[i];
        // Select the whole price on entry (after the click that gave the focus has placed the caret).
        OnGotFocus(cost, [cost] { QTimer::singleShot(0, cost, [cost] { cost->selectAll(); }); });
        // Leaving a price shows it as the money it is read as; text that is no amount stays
        // as typed, for Save to refuse.
        OnLostFocus(cost, [cost] {
            if (const std::optional<double> v = BoxNumber(cost->text(), FieldKind::Money))
                cost->setText(vb::Format(*v, QStringLiteral("###,###.00")));
        });
    }
    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdHelp, cmdSave, cmdClose})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    MakeFixedDialog(this);

    OpenRefForm(this, QStringLiteral("frmProds"), QStringLiteral("Common Products List"));
    for (QComboBox* c : cboVCd) {
        FillVATCombo(*gDB, c, QStringLiteral("VATCode"));
        c->setCurrentIndex(-1);
    }
    for (int i = 0; i < kLines; ++i) {
        const QString code = i < 9 ? QString::number(i + 1) : QStringLiteral("A");
        m_lines[size_t(i)] = std::make_unique<core::RecordForm<Product>>(this, ProductColumns(), FormLine{i, code});
        m_lines[size_t(i)]->LimitToColumns(*gDB, QStringLiteral("Prods"));
    }
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Prods ORDER BY ID"));
    for (int i = 0; i < kLines && !rs->Eof(); ++i, rs->MoveNext())
        m_lines[size_t(i)]->Show(ReadRecord(*rs, ProductColumns()));

    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
}

void frmProds::save()
{
    for (const auto& line : m_lines)
        if (!line->Check(QStringLiteral("Common Products List")))
            return;
    // The ten lines are one list: all of it is stored or none.
    db::Transaction tx(*gDB);
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Prods ORDER BY ID"));
    for (int i = 0; i < kLines && !rs->Eof(); ++i, rs->MoveNext()) {
        Product product = ReadRecord(*rs, ProductColumns());
        m_lines[size_t(i)]->Read(product);
        rs->Edit();
        WriteRecord(*rs, product, ProductColumns());
        rs->Update();
    }
    tx.Commit();
    accept();
}

} // namespace refdata
