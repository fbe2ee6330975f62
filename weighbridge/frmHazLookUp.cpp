/*
 * Builds a modal hazard picker: one checkable line per hazard from HazardList, with its code in
 * column 1 and its key stored as user data on column 0. Save gathers the ticked codes into
 * m_result and accepts, while Close clears m_result and rejects. StartUp runs the dialog and maps
 * m_result back to the caller's text. It uses a marker value so that saving with nothing ticked
 * can be told apart from closing.
 */
#include "weighbridge/frmHazLookUp.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "db/db.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "weighbridge/ticketlist.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace core;

namespace weighbridge {

namespace {
// Saving with nothing ticked: StartUp turns it into "".
const QString kCleared = QStringLiteral("CLEAR");
} // namespace

frmHazLookUp::frmHazLookUp(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmHazLookUp"));
    setWindowTitle(QStringLiteral("Hazards"));
    Label1 = MakeLabel(this, QStringLiteral("Please select 1 or more hazards"), QStringLiteral("Label1"));
    lvwHazards = new QTreeWidget(this);
    lvwHazards->setObjectName(QStringLiteral("lvwHazards"));
    lvwHazards->setHeaderLabels({QString(), QStringLiteral("Code"), QStringLiteral("Description")});
    lvwHazards->setRootIsDecorated(false);
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));

    for (const Hazard& h : HazardList(*gDB)) {
        auto* item = new QTreeWidgetItem(lvwHazards, {QString(), h.code, h.description});
        // Each line carries its hazard's key as data, but Save reads only the text of the Code
        // column.
        item->setData(0, Qt::UserRole, h.key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    FitColumns(lvwHazards);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(lvwHazards);
    lay->addLayout(buttons);

    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] {
        QStringList codes;
        // Read in list order: ticking lines whose codes are A and C gives "A, C".
        for (int i = 0; i < lvwHazards->topLevelItemCount(); ++i)
            if (lvwHazards->topLevelItem(i)->checkState(0) == Qt::Checked)
                codes << lvwHazards->topLevelItem(i)->text(1);
        // Nothing ticked stores the marker, because an empty m_result already means closed without
        // saving.
        m_result = codes.isEmpty() ? kCleared : codes.join(QStringLiteral(", "));
        accept();
    });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] {
        m_result.clear();
        reject();
    });
    MakeFixedDialog(this);
}

QString frmHazLookUp::StartUp(const QString& selected, QWidget* owner)
{
    frmHazLookUp form(owner);
    form.m_result.clear();
    // Centred only when it has an owner.
    if (owner)
        CentreWindow(&form);
    ui::ExecModal(&form);
    QString result = form.m_result;
    // Closing leaves result empty, which gives back the caller's selected text unchanged.
    if (!selected.isEmpty() && result.isEmpty())
        result = selected;
    // Checked after the fallback, so a save with nothing ticked returns "" even when selected held
    // codes.
    if (result == kCleared)
        result.clear();
    return result;
}

} // namespace weighbridge
