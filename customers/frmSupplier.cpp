/*
 * A modal dialog that looks up, edits and saves supplier records. m_fields moves a SupplierDetails
 * between the bound controls, and m_shown tracks what is on screen: it calls lookUp when the
 * reference box names another supplier and uses SaveSupplier as its save action. Lookup, Find and
 * Clear all pass through mayReplace before replacing what is shown. showSupplier records the
 * supplier number and stamp, and SaveSupplier uses them to choose between update and insert, then
 * clears the form and reloads the reference list. ShowSupplierForm runs the dialog modally over
 * the main window.
 */
#include "customers/frmSupplier.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/globals.h"
#include "core/recordform.h"
#include "core/settings.h"
#include "core/text.h"
#include "customers/frmFind.h"
#include "customers/formsave.h"
#include "db/db.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace core;

namespace customers {

frmSupplier::frmSupplier(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSupplier"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Suppliers")));

    // Each control's width comes from SupplierFieldWidth, looked up by its object name.
    const auto width = [](const char* control) { return SupplierFieldWidth(QLatin1String(control)); };

    cboSuppRef = MakeComboBox(this, QStringLiteral("cboSuppRef"), QString(), width("cboSuppRef"));

    fraBilling = new QGroupBox(QStringLiteral(" Billing "), this);
    fraBilling->setObjectName(QStringLiteral("fraBilling"));
    txtBContact = MakeTextBox(fraBilling, QStringLiteral("txtBContact"), width("txtBContact"));
    txtBCompany = MakeTextBox(fraBilling, QStringLiteral("txtBCompany"), width("txtBCompany"));
    txtBAdr1 = MakeTextBox(fraBilling, QStringLiteral("txtBAdr1"), width("txtBAdr1"));
    txtBAdr2 = MakeTextBox(fraBilling, QStringLiteral("txtBAdr2"), width("txtBAdr2"));
    txtBAdr3 = MakeTextBox(fraBilling, QStringLiteral("txtBAdr3"), width("txtBAdr3"));
    txtBPc = MakeTextBox(fraBilling, QStringLiteral("txtBPc"), width("txtBPc"));
    txtBTel = MakeTextBox(fraBilling, QStringLiteral("txtBTel"), width("txtBTel"));
    txtBFax = MakeTextBox(fraBilling, QStringLiteral("txtBFax"), width("txtBFax"));
    txtBMob = MakeTextBox(fraBilling, QStringLiteral("txtBMob"), width("txtBMob"));

    txtLimit = MakeTextBox(this, QStringLiteral("txtLimit"), width("txtLimit"), QStringLiteral(" Credit Limit "));
    // Display only; showSupplier fills it through SupplierBalanceText.
    txtBal = MakeShowBox(this, QStringLiteral("txtBal"), QStringLiteral(" Turnover to Date "));
    txtBal->setAlignment(Qt::AlignHCenter);
    txtMsg = new QPlainTextEdit(this);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    // Tab leaves the message box instead of inserting a tab character.
    txtMsg->setTabChangesFocus(true);
    txtMsg->setMaximumHeight(ui::TwipsToPixels(900));
    txtTxfrID = MakeTextBox(this, QStringLiteral("txtTxfrID"), width("txtTxfrID"));
    lblPrBand = MakeLabel(this, QStringLiteral("Price Band:"));
    lblPrBand->setObjectName(QStringLiteral("lblPrBand"));
    cboPrBand = MakeComboBox(this, QStringLiteral("cboPrBand"));
    cboPrBand->setEditable(false);

    cmdFind = MakeButton(this, QStringLiteral("cmdFind"), QStringLiteral("&Find"));
    cmdOkay = MakeButton(this, QStringLiteral("cmdOkay"), QStringLiteral("&Save"));
    cmdClear = MakeButton(this, QStringLiteral("cmdClear"), QStringLiteral("Cl&ear"));
    cmdCancel = MakeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("C&lose"));
    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));

    auto* bill = new QGridLayout(fraBilling);
    int r = 0;
    // The searched labels mark the fields FindSupplier reads. Fax is not searched, so it gets a
    // plain label.
    bill->addWidget(MakeSearchedLabel(fraBilling, QStringLiteral("Contact:"), false), r, 0);
    bill->addWidget(txtBContact, r++, 1);
    bill->addWidget(MakeSearchedLabel(fraBilling, QStringLiteral("Company:"), false), r, 0);
    bill->addWidget(txtBCompany, r++, 1);
    bill->addWidget(MakeSearchedLabel(fraBilling, QStringLiteral("Address:"), false), r, 0);
    bill->addWidget(txtBAdr1, r++, 1);
    bill->addWidget(txtBAdr2, r++, 1);
    bill->addWidget(txtBAdr3, r++, 1);
    bill->addWidget(MakeSearchedLabel(fraBilling, QStringLiteral("Post Code:"), false), r, 0);
    bill->addWidget(txtBPc, r++, 1);
    bill->addWidget(MakeSearchedLabel(fraBilling, QStringLiteral("Tel:"), false), r, 0);
    bill->addWidget(txtBTel, r++, 1);
    bill->addWidget(MakeLabel(fraBilling, QStringLiteral("Fax:")), r, 0);
    bill->addWidget(txtBFax, r++, 1);
    bill->addWidget(MakeSearchedLabel(fraBilling, QStringLiteral("Mobile:"), false), r, 0);
    bill->addWidget(txtBMob, r++, 1);

    auto* grid = new QGridLayout;
    r = 0;
    grid->addWidget(MakeSearchedLabel(this, QStringLiteral("Ref:"), false), r, 0);
    grid->addWidget(cboSuppRef, r, 1);
    grid->addWidget(cmdFind, r++, 2);
    grid->addWidget(fraBilling, r++, 0, 1, 3);
    grid->addWidget(MakeLabel(this, QStringLiteral("Limit:")), r, 0);
    grid->addWidget(txtLimit, r, 1);
    grid->addWidget(txtBal, r++, 2);
    grid->addWidget(MakeLabel(this, QStringLiteral("Message:")), r, 0);
    grid->addWidget(txtMsg, r++, 1, 1, 2);
    grid->addWidget(MakeLabel(this, QStringLiteral("Waste Txfr:")), r, 0);
    grid->addWidget(txtTxfrID, r++, 1);
    grid->addWidget(lblPrBand, r, 0);
    grid->addWidget(cboPrBand, r++, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdOkay, cmdClear, cmdCancel, cmdHelp})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // m_fields is created only after every control exists, because SupplierColumns binds them.
    MakeFixedDialog(this);
    CentreWindow(this);
    m_fields = std::make_unique<RecordForm<SupplierDetails>>(this, SupplierColumns());

    // ---- opening ----
    cboPrBand->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    cboPrBand->setCurrentIndex(0);
    // The PriceBands option is parsed with Val and rounded, and any nonzero value enables bands.
    // Without bands the combo stays on "A" and is greyed.
    const bool bands = qRound(vb::Val(GetOpt(QStringLiteral("#Global"), QStringLiteral("PriceBands")))) != 0;
    lblPrBand->setEnabled(bands);
    cboPrBand->setEnabled(bands);
    if (!bands)
        MakeGrey(cboPrBand);
    // The startup list passes true, and the reload after a save passes false.
    cboSuppRef->addItems(ListSupplierRefs(*gDB, true));
    // No reference is selected and the edit text is empty, so the dialog opens blank.
    cboSuppRef->setCurrentIndex(-1);
    cboSuppRef->setEditText(QString());
    // What a save stores: the bound fields (the reference names the supplier).
    m_shown = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the supplier on screen"), QStringLiteral("Suppliers"), QStringLiteral("Reference"), QStringLiteral("supplier")},
        [this] { return m_fields->Values(); });
    // A reference counts as existing when LoadSupplier finds a supplier for it.
    const KeyRule rule = ReferenceRule([](const QString& ref) { return LoadSupplier(*gDB, ref).has_value(); });
    // lookUp is called when the key box names a different supplier.
    m_shown->SetKeyBox(cboSuppRef, rule, [this](const QString& ref) { lookUp(ref); });
    m_shown->SetSave([this] { return SaveSupplier(); });

    // ---- events ----
    ui::InstallFormBehaviour(this);
    // Enter does not move on from these controls.
    for (QWidget* w : std::initializer_list<QWidget*>{txtLimit, txtTxfrID, cboPrBand, txtBal})
        w->setProperty("enterMovesOn", false);
    // The filter watches the searched fields: the postcode is uppercased when it loses focus, and
    // F3 starts a Find from any of them.
    for (QWidget* w : std::initializer_list<QWidget*>{cboSuppRef, txtBContact, txtBCompany, txtBAdr1, txtBPc,
                                                      txtBTel, txtBMob})
        w->installEventFilter(this);

    ui::Connect(cmdFind, &QPushButton::clicked, this, [this] { FindSupplier(); });
    ui::Connect(cmdOkay, &QPushButton::clicked, this, [this] { SaveSupplier(); });
    // Clear asks first, because it replaces the supplier on screen.
    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] {
        if (mayReplace(QStringLiteral("clear the form")))
            ClearSupplier();
    });
    // Closed as the close box closes it, so unsaved changes are asked about.
    ui::Connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
}

bool frmSupplier::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        // Focus lost to a popup, such as the combo's drop-down, is ignored, so the postcode is not
        // uppercased halfway through editing.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            if (watched == txtBPc)
                txtBPc->setText(txtBPc->text().toUpper());
        } else if (event->type() == QEvent::KeyRelease) {
            // Esc has closed the dialog when it was pressed, asking first about changes.
            const int key = ui::VbKeyCode(static_cast<QKeyEvent*>(event));
            // F3 is consumed here, so it never reaches the watched control.
            if (key == ui::vbKeyF3) {
                HandleSupplierKey(key);
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    });
}

// The Esc branch closes through close() as Close does, so the close handling asks about changes.
void frmSupplier::HandleSupplierKey(int keyCode)
{
    if (keyCode == ui::vbKeyF3)
        FindSupplier();
    else if (keyCode == ui::vbKeyEscape)
        close();
}

// The reference box left (or picked) naming another supplier than the one on screen. A
// reference no supplier has changes nothing: after Clear, this is how a new reference is
// entered, and over a stored supplier its Save asks first.
void frmSupplier::lookUp(const QString& ref)
{
    // The box is set to the reference first, so it shows the name that was chosen even when
    // nothing loads.
    cboSuppRef->setEditText(ref);
    if (!LoadSupplier(*gDB, ref)) {
        // On a new, unsaved form, an unknown reference is remembered as m_newRef without asking,
        // because nothing on screen is replaced.
        if (IsNewRecord())
            m_newRef = ref;
        return;
    }
    if (!mayReplace(QStringLiteral("load supplier %1").arg(ref)))
        return;
    // Read after the question, which another station's save may outlast.
    if (const auto s = LoadSupplier(*gDB, ref))
        showSupplier(*s);
}

// The gate of every path that replaces the supplier on screen.
bool frmSupplier::mayReplace(const QString& load)
{
    return MayReplace(*m_shown, cboSuppRef, m_newRef, load);
}

void frmSupplier::showSupplier(const SupplierDetails& s)
{
    // The number and stamp are what SaveSupplier uses to update this supplier rather than insert
    // one. m_newRef is cleared because a stored supplier is now shown.
    m_shownNo = s.supplierNo;
    m_loadedStamp = s.stamp;
    m_newRef.clear();
    m_fields->Show(s);
    txtBal->setText(SupplierBalanceText(s.bal));
    // The baseline is taken after every field is set, so the loaded values count as unchanged.
    m_shown->Remember();
}

void frmSupplier::FindSupplier()
{
    const QString subject = gAppTitle + QStringLiteral(": Suppliers");
    // A reference the key rule rejects stops the search with a message.
    if (!m_shown->BoxKey()) {
        ui::MsgBox(LookAlikeRefusal(QStringLiteral("Reference")), ui::vbExclamation, subject);
        return;
    }
    // The order must match SupplierSearch's field index, because search->field picks from this
    // list below.
    const std::vector<QWidget*> fields = {cboSuppRef, txtBContact, txtBCompany, txtBPc, txtBAdr1, txtBTel, txtBMob};
    QStringList texts;
    for (QWidget* w : fields)
        texts << (w == cboSuppRef ? cboSuppRef->currentText() : static_cast<QLineEdit*>(w)->text());
    const auto search = SupplierSearch(texts);
    if (!search)
        return;
    auto rs = OpenSearch(*gDB, *search);
    // No hits gives a message, one hit loads directly, and more than one hit lets the user pick;
    // cancelling the pick stops.
    const long hits = rs->RecordCount();
    if (hits == 0) {
        ui::MsgBox(QStringLiteral("Not Found !"), ui::vbInformation, subject);
        return;
    }
    if (hits > 1 && !PickFindResult(*rs, search->header, frmFind::Rows::Suppliers))
        return;
    const SupplierDetails found = ReadSupplier(*rs);
    // When only the search text was typed, there is nothing to lose and no question is asked.
    if (OnlySearchTyped(*m_shown, fields[size_t(search->field)]) || mayReplace(QStringLiteral("load supplier %1").arg(found.supplierRef)))
        showSupplier(found);
}

bool frmSupplier::SaveSupplier()
{
    const QString subject = gAppTitle + QStringLiteral(": Suppliers");
    const RecordOnScreen::SaveAs as = m_shown->Target();
    // Nothing to save gives false, and the dialog stays as it is.
    if (as == RecordOnScreen::SaveAs::Nothing)
        return false;
    SupplierDetails s = m_fields->Read();
    s.supplierRef = m_shown->BoxKey().value_or(QString());
    // A save is new when m_shown targets a new record or no stored supplier is shown; m_shownNo is
    // 0 after Clear.
    const bool isNew = as == RecordOnScreen::SaveAs::New || m_shownNo == 0;
    s.supplierNo = isNew ? 0 : m_shownNo;
    // The stamp of the version loaded goes with the save, so the store can detect a change made
    // elsewhere.
    s.stamp = m_loadedStamp;
    const SaveResult r = customers::SaveSupplier(*gDB, gStationID, s, isNew);
    // asNew retries as an insert, and reload shows the stored supplier. SettleSave chooses between
    // them from the result r.
    const auto asNew = [&] {
        s.supplierNo = 0;
        return customers::SaveSupplier(*gDB, gStationID, s, true);
    };
    const auto reload = [&] {
        if (const auto stored = LoadSupplier(*gDB, s.supplierRef))
            showSupplier(*stored);
    };
    // Unless SettleSave accepts the result, the form keeps what was typed.
    if (!SettleSave(*m_shown, r, s.supplierRef, subject, asNew, reload))
        return false;
    // After a successful save the form is cleared and the reference list is rebuilt so it includes
    // any new reference.
    ClearSupplier();
    // The list as the database gives it, without sorting.
    cboSuppRef->clear();
    cboSuppRef->addItems(ListSupplierRefs(*gDB, false));
    cboSuppRef->setCurrentIndex(-1);
    cboSuppRef->setEditText(QString());
    cboSuppRef->setFocus();
    return true;
}

void frmSupplier::ClearSupplier()
{
    // Every line edit is cleared except those owned by a combo, such as a combo's own editor; the
    // reference box is reset on its own below.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget()))
            e->clear();
    txtMsg->clear();
    cboSuppRef->setEditText(QString());
    m_shownNo = 0;
    m_loadedStamp.clear();
    m_newRef.clear();
    cboSuppRef->setFocus();
    // The price band goes back to "A", and RememberNew then makes the blank form the new baseline.
    cboPrBand->setCurrentIndex(0);
    m_shown->RememberNew();
}

// The dialog lives on the stack; ExecModal blocks until it closes, and it is destroyed on return.
void ShowSupplierForm()
{
    frmSupplier form(shell::MainWindow());
    ui::ExecModal(&form);
}

} // namespace customers
