/*
 * Builds the button configuration dialog in code: one tab per button with a caption box, a masked
 * password box and seven action ticks, a preview button beside the tabs, and Save and Close below.
 * On opening, showStored reads the stored definition texts, keeps them in m_read and fills the
 * tabs. Tabs pairs each tab's current values with the text it was shown from, and cmdSave_Click
 * hands those pairs to SaveButtonDefs. When the save reports buttons changed elsewhere, the dialog
 * stays open and the user may take the stored definitions; any other failure shows the error and
 * also keeps the dialog open.
 */
#include "sales/frmButtons.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/recordonscreen.h"
#include "core/storedstamp.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace core;

namespace sales {

namespace {

// Gives each tab's controls a distinct object name: indexed("txtCaption", 3) is "txtCaption_3".
QString indexed(const char* name, int i) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i); }

} // namespace

frmButtons::frmButtons(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmButtons"));
    sstCFG = new QTabWidget(this);
    sstCFG->setObjectName(QStringLiteral("sstCFG"));
    cmdPvue = MakeButton(this, QStringLiteral("cmdPvue"), QString(), QStringLiteral(" Button Preview "));
    QFont preview(QStringLiteral("Arial"));
    preview.setPointSizeF(8.25);
    cmdPvue->setFont(preview);
    cmdPvue->setMinimumWidth(90);
    cmdPvue->setFocusPolicy(Qt::NoFocus);

    // Pages are added in index order, so tab i edits button i and is titled "B" followed by i + 1.
    for (int i = 0; i < kButtonCount; ++i) {
        auto* page = new QWidget(sstCFG);
        auto* grid = new QGridLayout(page);
        txtCaption[size_t(i)] = MakeTextBox(page, indexed("txtCaption", i));
        txtPwd[size_t(i)] = MakeTextBox(page, indexed("txtPwd", i), 0,
                                        QStringLiteral(" Password to use The Button Option (Blank for None)  - Case Sensitive "));
        txtPwd[size_t(i)]->setEchoMode(QLineEdit::Password);
        grid->addWidget(MakeLabel(page, QStringLiteral("Caption:")), 0, 0);
        grid->addWidget(txtCaption[size_t(i)], 0, 1);
        grid->addWidget(MakeLabel(page, QStringLiteral("Password:")), 1, 0);
        grid->addWidget(txtPwd[size_t(i)], 1, 1);
        auto* action = new QGroupBox(QStringLiteral(" Action "), page);
        auto* box = new QVBoxLayout(action);
        // Captures i and the Action group's layout by reference, so it is only used within this
        // iteration. Each call fills slot i of the given array and adds the tick to the group.
        auto check = [&](std::array<QCheckBox*, kButtonCount>& arr, const char* name, const char* caption, const QString& tip = QString()) {
            arr[size_t(i)] = MakeCheckBox(action, indexed(name, i), QString::fromLatin1(caption), tip);
            box->addWidget(arr[size_t(i)]);
        };
        check(chkClose, "chkClose", "Close");
        check(chkCancel, "chkCancel", "Cancel");
        check(chkSave, "chkSave", "Save");
        check(chkPDel, "chkPDel", "Print Del");
        check(chkPCol, "chkPCol", "Print Col");
        check(chkPTxfr, "chkPTxfr", "Print Exchange");
        check(chkClr, "chkClr", "Clear", QStringLiteral(" Clear ? Delete Sales Order "));
        grid->addWidget(action, 2, 0, 1, 2);
        sstCFG->addTab(page, QStringLiteral("B%1").arg(i + 1));
        // Only the caption boxes are filtered, so the QLineEdit cast in eventFilter only ever sees
        // caption boxes.
        txtCaption[size_t(i)]->installEventFilter(this);
    }

    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("Sa&ve"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));
    auto* top = new QHBoxLayout;
    top->addWidget(sstCFG, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(cmdPvue);
    side->addStretch(1);
    top->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(buttons);
    MakeFixedDialog(this);

    // Every tab is added before currentChanged is connected, so sstCFG_Click never runs during
    // construction.
    Form_Load();
    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    ui::Connect(sstCFG, &QTabWidget::currentChanged, this, [this] { sstCFG_Click(); });
    ui::InstallFormBehaviour(this);
}

void frmButtons::Form_Load()
{
    SetHelpTopic(QStringLiteral("frmButtons"));
    setWindowTitle(MakeCaption(QStringLiteral("Configuration: Sales Order Buttons"), true));
    showStored();
}

void frmButtons::showStored()
{
    // Indexed up to kButtonCount below, so the read is expected to return one text per button.
    const std::vector<QString> texts = ReadButtonDefTexts(*core::gDB, kButtonCount);
    for (int i = 0; i < kButtonCount; ++i) {
        const auto k = size_t(i);
        // Refreshed on each reload as well, so a later save compares against the texts shown most
        // recently.
        m_read[k] = texts[k];
        const ButtonDef d = ParseButtonDef(texts[k]);
        txtCaption[k]->setText(d.caption);
        txtPwd[k]->setText(d.password);
        chkClose[k]->setChecked(d.close);
        chkCancel[k]->setChecked(d.clearForm);
        chkSave[k]->setChecked(d.save);
        chkPDel[k]->setChecked(d.printDelivery);
        chkPCol[k]->setChecked(d.printCollection);
        chkPTxfr[k]->setChecked(d.printExchange);
        chkClr[k]->setChecked(d.clearTicket);
    }
    // The preview shows the caption of the tab in front (button 0's when the dialog opens).
    cmdPvue->setText(ParseButtonDef(texts[size_t(std::clamp(sstCFG->currentIndex(), 0, kButtonCount - 1))]).caption.trimmed());
}

// Reads every tab whether or not it was edited. The paired stored text lets the saver tell which
// buttons changed since they were read, and whether the stored copy has moved on since.
std::vector<ButtonDefOnScreen> frmButtons::Tabs() const
{
    std::vector<ButtonDefOnScreen> tabs;
    for (int i = 0; i < kButtonCount; ++i) {
        const auto k = size_t(i);
        ButtonDef d;
        d.caption = txtCaption[k]->text();
        d.password = txtPwd[k]->text();
        d.close = chkClose[k]->isChecked();
        d.clearForm = chkCancel[k]->isChecked();
        d.save = chkSave[k]->isChecked();
        d.printDelivery = chkPDel[k]->isChecked();
        d.printCollection = chkPCol[k]->isChecked();
        d.printExchange = chkPTxfr[k]->isChecked();
        d.clearTicket = chkClr[k]->isChecked();
        tabs.push_back({m_read[k], d});
    }
    return tabs;
}

void frmButtons::cmdSave_Click()
{
    const QString title = MakeCaption(QStringLiteral("Configuration: Sales Order Buttons"), true);
    QString error;
    QStringList changedElsewhere;
    bool saved = false;
    {
        ui::WaitCursor wait; // hashing a new password takes a moment
        saved = SaveButtonDefs(*core::gDB, core::gStationID, Tabs(), &error, &changedElsewhere);
    }
    if (!changedElsewhere.isEmpty()) {
        // Nothing was written: the typing stays unless the user takes the stored definitions.
        if (core::TakeStored(core::ChangedElsewhereMessage(changedElsewhere), title))
            showStored();
        return;
    }
    // The error text is only used for a failure that had no changed-elsewhere conflict.
    if (!saved) {
        ui::MsgBox(error, ui::vbExclamation, title);
        return;
    }
    // The dialog closes with acceptance only after a complete save.
    accept();
}

void frmButtons::cmdClose_Click() { reject(); }

// Shows the caption as typed, untrimmed, unlike the trimmed one shown on load. An index of -1,
// meaning no current tab, is ignored.
void frmButtons::sstCFG_Click()
{
    const int i = sstCFG->currentIndex();
    if (i >= 0 && i < kButtonCount)
        cmdPvue->setText(txtCaption[size_t(i)]->text());
}

bool frmButtons::eventFilter(QObject* watched, QEvent* event)
{
    // The preview follows a caption box when it gets and when it loses the focus.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            cmdPvue->setText(box->text());
    // The event is always passed on and never consumed, so the box keeps its normal focus
    // handling.
    return QDialog::eventFilter(watched, event);
}

// Built on the stack, so the dialog is destroyed as soon as the modal run returns.
void ShowButtonsConfig()
{
    frmButtons dlg(shell::MainWindow());
    CentreWindow(&dlg);
    ui::ExecModal(&dlg);
}

} // namespace sales
