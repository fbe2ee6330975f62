#include "customers/frmAccount.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "customers/custdata.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace core;

namespace customers {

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
    // One line a row: the view need not measure every row as the list fills.
    lvw->setUniformRowHeights(true);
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

    m_fill = new core::ListFill(lvw);
    optOnAcc->setChecked(true);
    ListAccountCustomers();

    for (QRadioButton* o : {optOnAcc, optNonAcc, optBoth})
        ui::Connect(o, &QRadioButton::clicked, this, [this] { ListAccountCustomers(); });
    ui::Connect(lvw, &QTreeWidget::itemChanged, this, &frmAccount::ticked);
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { CloseForm(this); });
}

frmAccount::~frmAccount() = default;

void frmAccount::ListAccountCustomers()
{
    const AccountView view = optNonAcc->isChecked() ? AccountView::NonAccount
                             : optBoth->isChecked() ? AccountView::Both
                                                    : AccountView::OnAccount;
    m_fill->stop();
    m_listing = std::make_unique<AccountListing>(*gDB, view);
    // The items are made outside the list, so their ticks raise no itemChanged.
    auto next = [reading = m_listing.get(), n = 0](int rows) mutable {
        QList<QTreeWidgetItem*> items;
        for (const AccountLine& l : reading->next(size_t(rows))) {
            auto* line = new QTreeWidgetItem;
            ++n;
            line->setData(colTick, Qt::UserRole, QStringLiteral("%1c").arg(n));
            line->setData(colRef, Qt::UserRole, l.customersNo);
            line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
            line->setCheckState(colTick, l.account ? Qt::Checked : Qt::Unchecked);
            line->setText(colRef, l.cuRef);
            line->setText(colCompany, l.company);
            line->setText(colContact, l.contact);
            line->setText(colAddress, l.address);
            items << line;
        }
        return items;
    };
    m_fill->start(next, [this, fitted = false](long listed, bool done) mutable {
        lblCount->setText(QStringLiteral("Records: %1").arg(listed));
        // The first rows decide the column widths, so the list reads well while it fills.
        if (!fitted || done)
            FitColumns(lvw);
        fitted = true;
        if (done)
            m_listing.reset();
    });
}

void frmAccount::keyPressEvent(QKeyEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        if (e->key() == Qt::Key_Escape && m_listing) {
            m_fill->stop();
            m_listing.reset();
            return;
        }
        QWidget::keyPressEvent(e);
    });
}

void frmAccount::ticked(QTreeWidgetItem* line, int column)
{
    if (column != colTick)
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
