/*
 * Lists customers in a tick-box list, where each tick writes that customer's Account flag straight
 * to the database. The checked radio button picks the view. ListAccountCustomers hands an
 * AccountListing to a ListFill, which asks it for rows in batches and reports progress to the
 * count label. The listing lives only while the fill runs, which is what Filling reports and what
 * Esc cuts short.
 */
#include "customers/frmAccount.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/flatlist.h"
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

    lvw = new FlatList(this);
    lvw->setObjectName(QStringLiteral("lvw"));
    lvw->setTickColumn(colTick);
    lvw->setHeaderLabels({QString(), QStringLiteral("Ref"), QStringLiteral("Company"), QStringLiteral("Contact"),
                          QStringLiteral("Address")});
    // Widths are in twips, one per column in Column order, converted to pixels for the screen.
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
    // The first view is set before the first listing and the buttons are wired after it, so the
    // form opens on the customers on account.
    optOnAcc->setChecked(true);
    ListAccountCustomers();

    for (QRadioButton* o : {optOnAcc, optNonAcc, optBoth})
        ui::Connect(o, &QRadioButton::clicked, this, [this] { ListAccountCustomers(); });
    ui::Connect(lvw, &FlatList::rowTicked, this, &frmAccount::ticked);
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { CloseForm(this); });
}

frmAccount::~frmAccount() = default;

void frmAccount::ListAccountCustomers()
{
    const AccountView view = optNonAcc->isChecked() ? AccountView::NonAccount
                             : optBoth->isChecked() ? AccountView::Both
                                                    : AccountView::OnAccount;
    // The running fill is stopped before the listing it reads is replaced, because its batch
    // function holds a raw pointer into that listing.
    m_fill->stop();
    m_listing = std::make_unique<AccountListing>(*gDB, view);
    auto next = [reading = m_listing.get(), n = 0](int rows) mutable {
        std::vector<FlatRow> items;
        // The counter labels the rows "1c", "2c" and so on in the order they are read; the
        // customer number goes along as the row data that ticked reads back.
        for (const AccountLine& l : reading->next(size_t(rows)))
            items.push_back({{QString(), l.cuRef, l.company, l.contact, l.address}, QStringLiteral("%1c").arg(++n), l.customersNo, l.account});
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
        // Esc during a fill stops it and goes no further; any other key, or Esc once the list is
        // complete, goes to the default handling.
        if (e->key() == Qt::Key_Escape && m_listing) {
            m_fill->stop();
            m_listing.reset();
            return;
        }
        QWidget::keyPressEvent(e);
    });
}

void frmAccount::ticked(int row)
{
    // The row's own customer number, so a reference that two rows share ticks the one shown.
    SetCustomerAccount(*gDB, lvw->rowData(row).toInt(), lvw->isTicked(row));
}

void ShowAccountForm()
{
    auto* form = new frmAccount;
    // Without a main MDI area, the form opens as a window of its own.
    if (QMdiArea* area = MainMdiArea())
        area->addSubWindow(form);
    form->show();
}

} // namespace customers
