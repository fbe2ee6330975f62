#include "customers/frmAccount.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "customers/custdata.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace core;

namespace customers {

namespace {

} // namespace

frmAccount::frmAccount(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAccount"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Customer on Account")));
    setAttribute(Qt::WA_DeleteOnClose);

    optOnAcc = new QRadioButton(QStringLiteral("On Account"), this);
    optOnAcc->setObjectName(QStringLiteral("optOnAcc"));
    optNonAcc = new QRadioButton(QStringLiteral("Non  Account"), this);
    optNonAcc->setObjectName(QStringLiteral("optNonAcc"));
    optBoth = new QRadioButton(QStringLiteral("Both"), this);
    optBoth->setObjectName(QStringLiteral("optBoth"));

    lvw = new QTreeWidget(this);
    lvw->setObjectName(QStringLiteral("lvw"));
    lvw->setRootIsDecorated(false);
    lvw->setColumnCount(colCount);
    lvw->setHeaderLabels({QString(), QStringLiteral("Ref"), QStringLiteral("Company"), QStringLiteral("Contact"),
                          QStringLiteral("Address")});
    const int widths[] = {400, 1400, 3000, 2400, 5000};
    for (int c = 0; c < colCount; ++c)
        lvw->setColumnWidth(c, ui::TwipsToPixels(widths[c]));
    lvw->setMinimumSize(ui::TwipsToPixels(12500), ui::TwipsToPixels(5000));

    lblCount = MakeLabel(this, QString(), QStringLiteral("lblCount"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));

    auto* views = new QHBoxLayout;
    views->addWidget(optOnAcc);
    views->addWidget(optNonAcc);
    views->addWidget(optBoth);
    views->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblCount);
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(views);
    layout->addWidget(lvw);
    layout->addLayout(bottom);

    optOnAcc->setChecked(true);
    ListAccountCustomers();

    for (QRadioButton* o : {optOnAcc, optNonAcc, optBoth})
        ui::Connect(o, &QRadioButton::clicked, this, [this] { ListAccountCustomers(); });
    ui::Connect(lvw, &QTreeWidget::itemChanged, this, &frmAccount::ticked);
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { CloseForm(this); });
}

void frmAccount::ListAccountCustomers()
{
    const AccountView view = optNonAcc->isChecked() ? AccountView::NonAccount
                             : optBoth->isChecked() ? AccountView::Both
                                                    : AccountView::OnAccount;
    m_filling = true;
    lvw->clear();
    const std::vector<AccountLine> lines = customers::ListAccountCustomers(*gDB, view);
    int n = 0;
    for (const AccountLine& l : lines) {
        auto* line = new QTreeWidgetItem(lvw);
        ++n;
        line->setData(colTick, Qt::UserRole, QStringLiteral("%1c").arg(n));
        line->setData(colRef, Qt::UserRole, l.customersNo);
        line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
        line->setCheckState(colTick, l.account ? Qt::Checked : Qt::Unchecked);
        line->setText(colRef, l.cuRef);
        line->setText(colCompany, l.company);
        line->setText(colContact, l.contact);
        line->setText(colAddress, l.address);
    }
    lblCount->setText(QStringLiteral("Records: %1").arg(n));
    FitColumns(lvw);
    m_filling = false;
}

void frmAccount::ticked(QTreeWidgetItem* line, int column)
{
    if (m_filling || column != colTick)
        return;
    // The row's own customer number, so a reference that two rows share ticks the one shown.
    SetCustomerAccount(*gDB, line->data(colRef, Qt::UserRole).toInt(), line->checkState(colTick) == Qt::Checked);
}

void ShowAccountForm()
{
    auto* form = new frmAccount;
    if (QMdiArea* area = MainMdiArea())
        area->addSubWindow(form);
    form->show();
}

} // namespace customers
