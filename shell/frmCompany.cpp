/*
 * Lets the user pick which company to work in: the demonstration company (number 0) and each of
 * companies 1 to 5 that has a Company Name in the ini file, with every row holding its company
 * number as item data. Form_Load fills the list from the ini and chooses a row in advance. Select
 * copies the chosen number into gCompanyNo and accepts. Set as Default writes Application/Default
 * Company straight to the ini and redraws the Default column. ShowModal keeps the dialog as a
 * local, so it is not deleted on close.
 */
#include "shell/frmCompany.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/winapi.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace core;

namespace shell {

namespace {

constexpr const char* kYes = "Yes";
// Shown in the Default column of every row that is not the default; cmdSetDefault_Click compares
// that column against Yes, so the two texts must stay different.
constexpr const char* kNotDefault = " - ";

QString defaultCompanyText()
{
    return IniRead(QStringLiteral("Application"), QStringLiteral("Default Company"), gIniFile);
}

} // namespace

frmCompany::frmCompany(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("frmCompany");
    setWindowTitle("Select Company");
    // Kept off because ShowModal owns the dialog as a stack object, and deleting it on close would
    // free memory it does not own.
    setAttribute(Qt::WA_DeleteOnClose, false);

    lvw = new QTreeWidget(this);
    lvw->setObjectName("lvw");
    lvw->setRootIsDecorated(false);
    lvw->setColumnCount(2);
    lvw->setHeaderLabels({"Company", "Default"});
    lvw->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvw->setColumnWidth(1, ui::TwipsToPixels(1000));

    cmdSetDefault = MakeButton(this, "cmdSetDefault", "Set as &Default");
    cmdSelect = MakeButton(this, "cmdSelect", "&Select");
    cmdSelect->setDefault(true);
    cmdExit = MakeButton(this, "cmdExit", "&Close");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSetDefault);
    buttons->addStretch();
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvw);
    layout->addLayout(buttons);
    lvw->setMinimumSize(ui::TwipsToPixels(5600), ui::TwipsToPixels(3200));
    MakeFixedDialog(this);

    ui::Connect(cmdSelect, &QPushButton::clicked, this, &frmCompany::cmdSelect_Click);
    ui::Connect(cmdSetDefault, &QPushButton::clicked, this, &frmCompany::cmdSetDefault_Click);
    ui::Connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click runs the same check as Select, so it also sets gCompanyNo and closes the
    // dialog.
    ui::Connect(lvw, &QTreeWidget::itemDoubleClicked, this, &frmCompany::cmdSelect_Click);

    Form_Load();
}

frmCompany::~frmCompany() = default;

void frmCompany::ShowModal(QWidget* owner)
{
    frmCompany dlg(owner);
    ui::ExecModal(&dlg);
}

void frmCompany::Form_Load()
{
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption("Select Company"));

    // Once the default has been cleared this is -1, which matches no row, so every row shows the
    // not-default text.
    const int16_t defaultNo = SettingInt16(defaultCompanyText());
    auto add = [&](int number, const QString& name) {
        auto* item = new QTreeWidgetItem(lvw, {name, number == defaultNo ? kYes : kNotDefault});
        item->setData(0, Qt::UserRole, number);
    };
    add(0, "Demo Company");
    // Unnamed companies are left out, so the numbers can skip (for example 0, 2 and 5); a row's
    // index is not its company number.
    for (int n = 1; n <= 5; ++n) {
        const QString name = IniRead(QStringLiteral("Company %1").arg(n), "Company Name", gIniFile);
        if (!name.isEmpty())
            add(n, name);
    }
    // The company in use is chosen already (else the default one, else the first), so Enter
    // selects it.
    QTreeWidgetItem* chosen = nullptr;
    for (int16_t wanted : {gCompanyNo, defaultNo}) {
        for (int i = 0; i < lvw->topLevelItemCount() && !chosen; ++i)
            if (lvw->topLevelItem(i)->data(0, Qt::UserRole).toInt() == wanted)
                chosen = lvw->topLevelItem(i);
        if (chosen)
            break;
    }
    // With no match, for example when gCompanyNo names a company whose name was removed and no
    // default is set, the demonstration row, which is always added first, is used.
    if (!chosen)
        chosen = lvw->topLevelItem(0);
    lvw->setCurrentItem(chosen);
    lvw->setFocus();
}

void frmCompany::cmdSelect_Click()
{
    QTreeWidgetItem* item = lvw->currentItem();
    // A current item can exist without being selected, so both are needed before gCompanyNo
    // changes.
    if (!item || !item->isSelected()) {
        ui::MsgBox(QStringLiteral("Please choose a company from the list first."), ui::vbExclamation,
                   MakeCaption(QStringLiteral("Select Company")));
        lvw->setFocus();
        return;
    }
    gCompanyNo = int16_t(item->data(0, Qt::UserRole).toInt());
    accept();
}

void frmCompany::cmdSetDefault_Click()
{
    QTreeWidgetItem* item = lvw->currentItem();
    if (!item || !item->isSelected())
        return;
    // Clicking the row already marked Yes clears the default. For example, with company 3 marked,
    // clicking it writes -1 and no row shows Yes; clicking any other row writes its number and
    // marks only that row.
    const bool clearing = item->text(1).toUpper() == QLatin1String("YES");
    const QString value = clearing ? QStringLiteral("-1") : QString::number(item->data(0, Qt::UserRole).toInt());
    IniWrite(QStringLiteral("Application"), QStringLiteral("Default Company"), value, gIniFile);
    for (int i = 0; i < lvw->topLevelItemCount(); ++i)
        lvw->topLevelItem(i)->setText(1, kNotDefault);
    if (!clearing)
        item->setText(1, kYes);
}

} // namespace shell
