// The skip, waste and price lines of the order form: each handler reads the order on screen,
// runs its routine and shows the result.
#include "sales/frmBilling.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "sales/formevents.h"
#include "sales/indicators.h"
#include "sales/pricing.h"
#include "sales/schedule.h"
#include "sales/wastelines.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "weighbridge/waste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace sales {

// Wires the skip, waste and price lines to their handlers. Most handlers read the whole order with
// ReadScreen, change it in a sales routine and write it back with ShowScreen, so the widgets are
// the only state between calls.
void frmBilling::ConnectRulesLines()
{
    ui::Connect(cboSType, &QComboBox::activated, this, [this] { cboSType_Click(); });
    OnFieldLeave(chkSOnRoad, [this] { chkSOnRoad_LostFocus(); });
    ui::Connect(chkSOnRoad, &QCheckBox::clicked, this, [this] { chkSOnRoad_LostFocus(); });
    ui::Connect(cboSDispSite, &QComboBox::activated, this, [this] { cboSDispSite_Click(); });
    OnFieldLeave(cboSDispSite, [this] {
        // An empty disposal site clears the licence number label when the field is left.
        if (cboSDispSite->currentText().isEmpty())
            lblLicenseNo->clear();
    });
    ui::Connect(cboTareW, &QComboBox::activated, this, [this] { cboTareW_Click(); });
    // Only an editable combo has a line edit. textEdited fires on the user's typing but not on
    // setText, so filling the tare list from code does not hide the search.
    if (cboTareW->lineEdit())
        ui::Connect(cboTareW->lineEdit(), &QLineEdit::textEdited, this, [this] { HideWasteSearch(); });
    OnFieldLeave(cboTareW, [this] { SplitWasteWeights(); });
    ui::Connect(cboSColLorry, &QComboBox::activated, this, [this] { cboSColLorry_Click(); });
    // Every key release in the collection lorry reloads the tare list, arrow keys included, so the
    // list follows the lorry shown even without a pick from the drop-down.
    OnFormEvent(cboSColLorry, QEvent::KeyRelease, [this](QEvent*) { cboSColLorry_Click(); });

    // Weights and shares: every change splits the waste again; leaving checks what was typed.
    for (QLineEdit* box : {txtSLaidenWeight, txtSTareWeight}) {
        // textEdited is not emitted when ShowScreen rewrites these boxes, so re-splitting does not
        // set itself off again.
        ui::Connect(box, &QLineEdit::textEdited, this, [this] { SplitWasteWeights(); });
        OnFieldLeave(box, [this, box] { RefuseInput(box, WeightInputProblem(box->text())); });
    }
    for (QLineEdit* box : {txtSW2Per, txtSW3Per}) {
        ui::Connect(box, &QLineEdit::textEdited, this, [this] { SplitWasteWeights(); });
        OnFieldLeave(box, [this, box] {
            // A true result from RefuseInput stops the handler, so a refused share is never split.
            if (!RefuseInput(box, PercentInputProblem(box->text())))
                SplitWasteWeights();
        });
        OnFieldEnter(box, [this] { HideWasteSearch(); });
    }

    // The line index is captured by value, so each combo, line edit and picture keeps its own
    // index.
    for (int i = 0; i < kWasteLines; ++i) {
        QComboBox* c = cboSW[size_t(i)];
        ui::Connect(c, &QComboBox::activated, this, [this, i] { ShowWasteCode(i); });
        if (c->lineEdit())
            ui::Connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, i] { ShowWasteCode(i); });
        OnFieldEnter(c, [this, i] {
            HideWasteSearch();
            lblFieldHelp->setText(i == 0 ? txtWDesc->text() : cboSW[size_t(i)]->toolTip());
        });
        OnFormEvent(picEAN[size_t(i)], QEvent::MouseButtonRelease, [this, i](QEvent*) { picEAN_Click(i); });
    }
    for (QWidget* w : std::initializer_list<QWidget*>{cboSType, chkSDelSmlLorry, chkSOnRoad, static_cast<QWidget*>(txtBNotes), txtSFreeText, txtSSrNo})
        OnFieldEnter(w, [this] { HideWasteSearch(); });
    ui::Connect(txtSTWDesc, &QLineEdit::textChanged, this, [this] { HideWasteSearch(); });
    OnFormEvent(lblSSkipInfo, QEvent::MouseButtonRelease, [this](QEvent*) { HideWasteSearch(); });

    // The waste search: the list follows the words as they are typed, the box keeping the focus;
    // Esc closes it.
    OnFieldEnter(txtSWFind, [this] {
        lblFieldHelp->setText(QStringLiteral("EEC: Enter List of Words Separated by a Space to Find EEC Waste Codes"));
        txtSWFind->selectAll();
    });
    // The timer is owned by the search box and is deleted with it. Each edit restarts the single
    // 250 ms shot, so typing "oil paint" quickly runs one search once typing pauses, not one per
    // key.
    auto* typing = new QTimer(txtSWFind);
    typing->setObjectName(QStringLiteral("tmrWasteFind"));
    typing->setSingleShot(true);
    typing->setInterval(250);
    ui::Connect(typing, &QTimer::timeout, this, [this] {
        // Blank or whitespace-only text hides the list instead of searching.
        if (txtSWFind->text().trimmed().isEmpty()) {
            lvwFind->hide();
            return;
        }
        // Typing goes on in the box.
        weighbridge::FindWaste(*core::gDB, this, txtSWFind->text(), false);
        // Columns 0, 1, 2 and 4 are fitted to their contents; column 3 keeps its width.
        for (int c : {0, 1, 2, 4})
            lvwFind->resizeColumnToContents(c);
    });
    ui::Connect(txtSWFind, &QLineEdit::textEdited, typing, qOverload<>(&QTimer::start));
    OnFormEvent(txtSWFind, QEvent::KeyRelease, [this, typing](QEvent* e) {
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            // The pending shot is stopped so that a search queued before Esc cannot show the list
            // again.
            typing->stop();
            txtSWFind->clear();
            lvwFind->hide();
        }
    });
    ui::Connect(lvwFind, &QTreeWidget::itemClicked, this, [this] { lvwFind_Click(); });
    ui::Connect(lvwFind, &QTreeWidget::itemActivated, this, [this] { lvwFind_Click(); });
    OnFormEvent(lvwFind, QEvent::KeyRelease, [this](QEvent* e) {
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            lvwFind->hide();
            txtSWFind->clear();
            // Focus goes back to the search box so the user can type new words.
            txtSWFind->setFocus();
        }
    });
    OnFieldLeave(lvwFind, [this] { HideWasteSearch(); });

    // Price lines.
    for (int i = 0; i < kPriceLines; ++i) {
        QComboBox* c = cboPCd[size_t(i)];
        ui::Connect(c, &QComboBox::activated, this, [this, i] { cboPCd_Change(i); });
        if (c->lineEdit())
            ui::Connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, i] { cboPCd_Change(i); });
        QLineEdit* net = txtPNet[size_t(i)];
        OnFieldLeave(net, [this, i] { txtPNet_LostFocus(i); });
        // The VAT and total boxes are only checked and reformatted; the net box runs the full
        // price-line routine instead.
        for (QLineEdit* box : {txtPVAT[size_t(i)], txtPTot[size_t(i)]}) {
            OnFieldLeave(box, [this, box] {
                // An empty box is left as it is, and a refused entry stops before the amount is
                // rewritten.
                if (box->text().isEmpty() || RefuseInput(box, PriceLineInputProblem(box->text())))
                    return;
                core::NumberBox amount = AmountOf(box->text());
                ReformatAmount(amount);
                box->setText(core::BoxText(amount, kAmountBox));
            });
        }
    }
    ui::Connect(cmdSUpdate, &QPushButton::clicked, this, [this] { LoadSkipStock(); });
}

void frmBilling::cboSType_Click()
{
    OrderScreen s = ReadScreen();
    const SkipTypeApplied r = sales::cboSType_Click(*core::gDB, m_settings, s, state);
    ShowScreen(s);
    // The schedule frame changes only when the skip type was found; otherwise it stays as it was.
    if (r.found)
        EnableScheduleFrame(r.scheduleEnabled);
    // The first row of the skip list whose first column matches the type, ignoring case, becomes
    // current. If no row matches, the selection is left alone.
    for (int i = 0; i < lvwSSkip->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvwSSkip->topLevelItem(i);
        if (item->text(0).compare(s.cboSType, Qt::CaseInsensitive) == 0) {
            lvwSSkip->setCurrentItem(item);
            break;
        }
    }
    ShowAccountStatus();
}

void frmBilling::chkSOnRoad_LostFocus()
{
    OrderScreen s = ReadScreen();
    sales::chkSOnRoad_LostFocus(m_settings, s);
    ShowScreen(s);
    EnableOnRoadPermit();
    ShowAccountStatus();
}

void frmBilling::cboSDispSite_Click()
{
    OrderScreen s = ReadScreen();
    sales::cboSDispSite_Click(*core::gDB, s);
    ShowScreen(s);
}

void frmBilling::cboTareW_Click()
{
    OrderScreen s = ReadScreen();
    sales::cboTareW_Click(*core::gDB, s);
    ShowScreen(s);
    txtSTareWeight->setCursorPosition(0);
}

void frmBilling::cboSColLorry_Click()
{
    // The tare list is rebuilt for the lorry with nothing chosen, and an editable combo's text is
    // emptied, so a tare from the previous lorry cannot remain.
    cboTareW->clear();
    cboTareW->addItems(sales::cboSColLorry_Click(*core::gDB, cboSColLorry->currentText()));
    cboTareW->setCurrentIndex(-1);
    if (cboTareW->isEditable())
        cboTareW->setEditText(QString());
}

void frmBilling::SplitWasteWeights()
{
    OrderScreen s = ReadScreen();
    sales::SplitWasteWeights(s);
    ShowScreen(s);
}

// The note picture of a waste line's code, shown or hidden.
static void showWasteNote(QLabel* pic, const WasteCodeShown& r)
{
    // A note picture path shows the picture and stores the note ID in the "tag" property, which
    // picEAN_Click reads. With no picture the tag is emptied, so a click on the label does
    // nothing.
    if (!r.notePicture.isEmpty()) {
        pic->setPixmap(QPixmap(r.notePicture));
        pic->setProperty("tag", r.noteID);
        pic->setToolTip(QStringLiteral("Click to view associated Note '") + r.noteID + QLatin1Char('\''));
        pic->show();
    } else {
        pic->clear();
        pic->setProperty("tag", QString());
        pic->setToolTip(QString());
        pic->hide();
    }
}

static QString wasteTip(const WasteCodeShown& r)
{
    // A found code's tip is padded with a space on each side.
    return r.found ? QLatin1Char(' ') + r.tip + QLatin1Char(' ') : r.tip;
}

void frmBilling::ShowWasteCode(int index)
{
    OrderScreen s = ReadScreen();
    const WasteCodeShown r = sales::ShowWasteCode(*core::gDB, s, index);
    ShowScreen(s);
    if (index > 0)
        cboSW[size_t(index)]->setToolTip(wasteTip(r));
    showWasteNote(picEAN[size_t(index)], r);
}

void frmBilling::ShowStoredMarks()
{
    const OrderScreen s = ReadScreen();
    for (size_t i = 0; i < size_t(kWasteLines); ++i) {
        // Each line is looked up on its own copy of the screen, and the copy is never shown, so
        // the lookups change only the pictures and tooltips.
        OrderScreen looked = s;
        const WasteCodeShown r = sales::ShowWasteCode(*core::gDB, looked, int(i));
        showWasteNote(picEAN[i], r);
        if (i > 0)
            cboSW[i]->setToolTip(s.wasteDesc[i].isEmpty() ? wasteTip(r) : QLatin1Char(' ') + s.wasteDesc[i] + QLatin1Char(' '));
    }
    // The refresh also hides the hazard label and whitens the paid amount's background.
    txtWDesc->setToolTip(s.wasteDesc[0].isEmpty() ? QStringLiteral(" Waste Type Description ") : s.wasteDesc[0]);
    lblHazWaste->hide();
    QPalette plain = txtPPaidAmount->palette();
    plain.setColor(QPalette::Base, Qt::white);
    txtPPaidAmount->setPalette(plain);
}

void frmBilling::lvwFind_Click()
{
    QTreeWidgetItem* item = lvwFind->currentItem();
    // With no current row the search just closes.
    if (!item) {
        HideWasteSearch();
        return;
    }
    OrderScreen s = ReadScreen();
    // Columns 1 to 3 of the picked row are handed over. A negative line means the code was not
    // taken, and the hazard label is then hidden.
    const WastePick p = TakeWasteCode(*core::gDB, s, item->text(1), item->text(2), item->text(3));
    if (p.line < 0) {
        lblHazWaste->hide();
        HideWasteSearch();
        return;
    }
    ShowScreen(s);
    ShowWasteCode(p.line);
    if (p.line == 0) {
        if (p.hazardous)
            txtWDesc->setToolTip(QStringLiteral(" HAZARDOUS Waste "));
    } else {
        cboSW[size_t(p.line)]->setToolTip(p.tip);
    }
    lblHazWaste->setVisible(p.hazardous);
    HideWasteSearch();
}

void frmBilling::picEAN_Click(int index)
{
    // The tag is lowercased into the page anchor, so a tag "N12" opens eaw_doc.html#note_n12.
    const QString tag = picEAN[size_t(index)]->property("tag").toString();
    if (!tag.isEmpty())
        core::ShowHelp(QStringLiteral("eaw_doc.html#note_") + tag.toLower(), true, false, QString());
}

void frmBilling::cboPCd_Change(int index)
{
    OrderScreen s = ReadScreen();
    sales::cboPCd_Change(m_settings, s, index);
    ShowScreen(s);
    ShowAccountStatus();
}

void frmBilling::txtPNet_LostFocus(int index)
{
    QLineEdit* box = txtPNet[size_t(index)];
    // An empty or refused net amount leaves the line's totals as they were.
    if (box->text().isEmpty() || RefuseInput(box, PriceLineInputProblem(box->text())))
        return;
    OrderScreen s = ReadScreen();
    sales::txtPNet_LostFocus(m_settings, s, index);
    ShowScreen(s);
    ShowAccountStatus();
}

void frmBilling::CalcOrderTotals()
{
    // The totals are worked out again from the whole screen, and the account status is refreshed
    // afterwards.
    OrderScreen s = ReadScreen();
    sales::CalcOrderTotals(m_settings, s);
    ShowScreen(s);
    ShowAccountStatus();
}

} // namespace sales
