/*
 * Builds a small modal picker of every invoice, newest first, showing number, date, account and
 * address, and hands back the number picked. The constructor lays out the list and starts a
 * ListFill that adds rows while the picker stays responsive; done stops that fill however the
 * dialog closes. GetInvoice runs the dialog modally and returns m_chosen, which Select sets from
 * the first column of the highlighted row and Cancel resets to 0.
 */
#include "invoicing/frmInvLUp.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "core/listfill.h"
#include "core/text.h"
#include "db/db.h"
#include "invoicing/invoice.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <cmath>

namespace invoicing {

frmInvLUp::frmInvLUp(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmInvLUp"));
    setWindowTitle(QStringLiteral("Invoices"));
    lvw = new core::FlatList(this);
    lvw->setObjectName(QStringLiteral("lvw"));
    lvw->setHeaderLabels({QStringLiteral("Inv No."), QStringLiteral("Date"), QStringLiteral("A/C"), QStringLiteral("Address")});
    cmdSelect = core::MakeButton(this, QStringLiteral("cmdSelect"), QStringLiteral("Select"));
    cmdCancel = core::MakeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("C&ancel"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(lvw, 0, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->addWidget(cmdSelect, 1, 1);
    grid->addWidget(cmdCancel, 1, 2);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    resize(ui::TwipsToPixels(7000), ui::TwipsToPixels(4500));

    ui::Connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_chosen = 0;
        reject();
    });

    // Form_Load: the first rows at once, the rest while the picker answers; closing stops them.
    ui::WaitCursor wait;
    m_fill = new core::ListFill(lvw);
    core::FillList<InvoiceHeadline>(
        *m_fill, InvoicesNewestFirst(*core::gDB),
        [](const InvoiceHeadline& h) {
            // A stored date that is none is shown as it is stored.
            const auto serial = h.date.trimmed().isEmpty() ? std::nullopt : vb::ParseDate(h.date);
            // A date that vb::ParseDate cannot read also leaves serial empty, so that text too is
            // shown exactly as stored.
            return core::FlatRow{{h.number, serial ? vb::FormatDate(*serial, QStringLiteral("dd/MM/yyyy")) : h.date, h.acRef,
                                  core::ProperCaseAddress(h.address1 + QStringLiteral(", ") + h.address2)},
                                 h.number + QStringLiteral("I")};
        },
        [this, fitted = false](long listed, bool done) mutable {
            // The first rows set the column widths, so the list reads well while it fills.
            if (!fitted || done)
                core::FitColumns(lvw);
            // fitted turns true at the first call with rows, so widths are fitted on every call
            // until then and once more at the end; for calls with listed 0, 50, 120 and then done,
            // the fits happen at 0, 50 and done.
            fitted = fitted || listed > 0;
        });
}

bool frmInvLUp::filling() const
{
    return m_fill->filling();
}

void frmInvLUp::done(int r)
{
    // Stopping the fill first keeps it from adding rows to a list whose dialog has already
    // finished.
    m_fill->stop();
    QDialog::done(r);
}

void frmInvLUp::cmdSelect_Click()
{
    const int row = lvw->currentRow();
    // With no current row, or one that is not selected, the picker stays open and nothing is
    // chosen.
    if (row < 0 || !lvw->isRowSelected(row))
        return;
    // The cell text goes through vb::Val and is rounded to the nearest whole number before the
    // cast.
    m_chosen = int32_t(std::nearbyint(vb::Val(lvw->text(row, 0))));
    accept();
}

int32_t frmInvLUp::GetInvoice(QWidget* owner)
{
    // The form lives on this stack frame, so its choice is read before GetInvoice returns and the
    // form is destroyed.
    frmInvLUp form(owner);
    core::CentreWindow(&form);
    ui::ExecModal(&form);
    return form.chosen();
}

} // namespace invoicing
