/*
 * Edits one tipping tariff at a time in a fixed dialog. The constructor builds the header boxes,
 * the document frame and three charge bands, binds them to Tariff and TariffBand columns through
 * m_fields and m_bands, and gives cboID, the save and change watching to m_shown. A tariff reaches
 * the screen by number (lookUpNumber) or by reference (pickReference), and both end in LoadTariff,
 * which keeps the stored stamp and makes the shown values the unchanged baseline. New and Clear
 * empty the screen, and each handler that replaces it first asks m_shown->MayReplace. Save reads
 * the screen with screenTariff, checks it, writes through SaveTariff and clears on success.
 */
#include "weighbridge/frmTippChrg.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "core/ticketbox.h"
#include "db/db.h"
#include "refdata/listforms.h"
#include "refdata/lookups.h"
#include "refdata/vat.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"
#include "weighbridge/waste.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace core;

namespace weighbridge {

namespace {

// Patterns vb::Format applies when a box is left: band weights as whole kilograms with thousands
// separators, band money with two decimals and separators, and the document charge with two
// decimals and no separator.
const QString kKgPattern = QStringLiteral("#,###");
const QString kMoneyPattern = QStringLiteral("#,###.00");
const QString kShownPattern = QStringLiteral("#.00");

// The widths of the TippChrg text columns the boxes edit.
constexpr int kRefWidth = 20;
constexpr int kEECWidth = 10;
// QPlainTextEdit takes no maximum length, so the textChanged handler on txtMatDesc cuts the
// description to this width by hand.
constexpr int kDescWidth = 255;
constexpr int kVATCodeWidth = 10;
constexpr int kDDescWidth = 100;

// Every comma is stripped before vb::Val reads the text, because a thousands separator would
// otherwise end the number: "12,500" reads as 12500, not 12.
double boxNumber(const QString& text) { return vb::Val(QString(text).remove(QLatin1Char(','))); }

// The centred box used for the document charge and for every band value; 0 is passed as its width
// argument, unlike the text boxes sized by their column.
QLineEdit* bandBox(QWidget* parent, const QString& name, const QString& tip)
{
    QLineEdit* box = MakeTextBox(parent, name, 0, tip);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

} // namespace

QString TidyNumberBox(const QString& text, const QString& pattern)
{
    // The zero test reads the raw text, commas and all, while the formatting reads it with commas
    // removed: "0,500" tests as 0 and empties the box, though read whole it would be 500, while
    // "1,250" with "#,###" comes back as "1,250".
    if (vb::Val(text) == 0)
        return QString();
    return vb::Format(boxNumber(text), pattern);
}

// The bindings are made only once every bound box exists, and the handlers are connected after the
// VAT and tariff lists are filled, so filling those lists runs none of them.
frmTippChrg::frmTippChrg(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTippChrg"));
    SetHelpTopic(QStringLiteral("frmTippChrg"));
    setWindowTitle(MakeCaption(QStringLiteral("Tipping Charges")));

    cboID = MakeComboBox(this, QStringLiteral("cboID"), QStringLiteral(" Tipping Charge Number "), 5);
    cboRef = MakeComboBox(this, QStringLiteral("cboRef"), QStringLiteral(" Tipping Charge Reference "), kRefWidth);
    txtSWFind = MakeTextBox(this, QStringLiteral("txtSWFind"), 0,
                            QStringLiteral(" Enter one or more words and the spacebar for lookup "));
    // Enter stays in the finder box, where eventFilter runs the word search on it, instead of
    // moving on as the form behaviour installed at the end of the constructor does for other
    // boxes.
    txtSWFind->setProperty("enterMovesOn", false);
    txtMatCode = MakeTextBox(this, QStringLiteral("txtMatCode"), kEECWidth, QStringLiteral(" EEC Waste Code "));
    txtMatDesc = new QPlainTextEdit(this);
    txtMatDesc->setObjectName(QStringLiteral("txtMatDesc"));
    txtMatDesc->setToolTip(QStringLiteral(" Waste Description "));
    // Enter stays inside the memo, and Tab leaves it instead of typing a tab character.
    txtMatDesc->setProperty("enterMovesOn", false);
    txtMatDesc->setTabChangesFocus(true);
    txtMatDesc->setFixedHeight(ui::TwipsToPixels(900));
    // A fixed red-on-yellow "Hazardous" banner that never takes focus; it shows only when the
    // waste picked or looked up is flagged hazardous, and ClearControls is told to skip it by name
    // so its text survives every clear.
    txtHaz = MakeTextBox(this, QStringLiteral("txtHaz"));
    txtHaz->setText(QStringLiteral("Hazardous"));
    txtHaz->setReadOnly(true);
    txtHaz->setFocusPolicy(Qt::NoFocus);
    txtHaz->setStyleSheet(QStringLiteral("color: red; background-color: #FFFFC0;"));
    txtHaz->hide();

    // The EEC finder list, hidden until needed; pickWaste reads column 1 as the code, column 2 as
    // the hazard flag and column 3 as the description. The event filter places it over the form
    // each time it is shown.
    lvwFind = new QTreeWidget(this);
    lvwFind->setObjectName(QStringLiteral("lvwFind"));
    lvwFind->setHeaderLabels({QStringLiteral("No"), QStringLiteral("EEC Codes"), QStringLiteral("Haz"),
                              QStringLiteral("Description"), QStringLiteral("NoteID")});
    lvwFind->setRootIsDecorated(false);
    lvwFind->setToolTip(QStringLiteral(" Press Esc to Close or Click to Select "));
    lvwFind->hide();
    lvwFind->installEventFilter(this);

    auto* fraDoc = new QGroupBox(QStringLiteral(" Document "), this);
    fraDoc->setObjectName(QStringLiteral("fraDoc"));
    txtDocNet = bandBox(fraDoc, QStringLiteral("txtDocNet"), QStringLiteral(" Nett charge amount for any documentation "));
    cboDCVATCd = MakeComboBox(fraDoc, QStringLiteral("cboDCVATCd"),
                              QStringLiteral(" Default VAT Code for Waste Document Charges "), kVATCodeWidth);
    txtDVRate = MakeShowBox(fraDoc, QStringLiteral("txtDVRate"), QStringLiteral(" Documentation charge VAT Rate "));
    txtDDesc = MakeTextBox(fraDoc, QStringLiteral("txtDDesc"), kDDescWidth, QStringLiteral(" Document Description "));

    auto* fraWaste = new QGroupBox(QStringLiteral(" Waste Charges "), this);
    fraWaste->setObjectName(QStringLiteral("fraWaste"));
    cboVATCd = MakeComboBox(fraWaste, QStringLiteral("cboVATCd"), QStringLiteral(" VAT Code for Waste Costs / Charges "),
                            kVATCodeWidth);
    txtVRate = MakeShowBox(fraWaste, QStringLiteral("txtVRate"));

    const char* letters[] = {"A", "B", "C"};
    // One row of five boxes per band, named with the band letter; each array is indexed 0 to 2 for
    // A to C, the same order as m_bands.
    for (int b = 0; b < 3; ++b) {
        const QString l = QString::fromLatin1(letters[b]);
        txtMinChrg[size_t(b)] = bandBox(fraWaste, "txtS" + l + "MinChrg", QStringLiteral(" Minimum charge (0 = no minimum charge) "));
        txtRoundD[size_t(b)] = bandBox(fraWaste, "txtS" + l + "RoundD",
                                       QStringLiteral(" If weight is this number of Kgs above a Tonne, Round it Down to nearest Tonne (0 = No rounding down) "));
        txtIncr[size_t(b)] = bandBox(fraWaste, "txtS" + l + "Incr", QStringLiteral(" Weight changes in increments of this number of Kgs (1) "));
        txtRoundU[size_t(b)] = bandBox(fraWaste, "txtS" + l + "RoundU",
                                       QStringLiteral(" If a weight is above this number of Kgs, Round it Up to next Tonne (0 = no rounding up) "));
        txtProRata[size_t(b)] = bandBox(fraWaste, "txtS" + l + "ProRata",
                                        QStringLiteral(" Additional pro rata charge / 1000 Kg to be added to the minimum charge "));
    }
    // Bands B and C keep their labels as members because those labels are disabled with their
    // boxes when the firm has no price bands.
    lblSB = MakeLabel(fraWaste, QStringLiteral("Band B:"), QStringLiteral("lblSB"));
    lblSC = MakeLabel(fraWaste, QStringLiteral("Band C:"), QStringLiteral("lblSC"));

    lblDisp = MakeLabel(this, QString(), QStringLiteral("lblDisp"));
    lblDisp->setStyleSheet(QStringLiteral("color: blue;"));
    // lblDisp carries progress and refusal messages; space is reserved for the longest one so the
    // layout does not jump when a message appears.
    ReserveLabelSpace(lblDisp, {QStringLiteral("Creating a New Record . . .")});

    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), QStringLiteral("  Save Details   "));
    cmdNew = MakeButton(this, QStringLiteral("cmdNew"), QStringLiteral("&New"),
                        QStringLiteral("  Create a New Tipping Charge Record "));
    cmdClear = MakeButton(this, QStringLiteral("cmdClear"), QStringLiteral("&Clear"), QStringLiteral("  Clear All Details on Screen "));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"),
                          QStringLiteral(" Close the form without saving "));

    // m_fields binds the tariff's own boxes and each m_bands entry the boxes of one band, chosen
    // by its index, so screenTariff and LoadTariff move a whole Tariff with its bands array in one
    // pass.
    m_fields = std::make_unique<RecordForm<Tariff>>(this, TariffColumns());
    for (size_t b = 0; b < m_bands.size(); ++b)
        m_bands[b] = std::make_unique<RecordForm<TariffBand>>(this, TariffBandColumns(int(b)));

    // ---- Layout -------------------------------------------------------------------------------
    auto* top = new QGridLayout;
    top->addWidget(MakeLabel(this, QStringLiteral("No:")), 0, 0);
    top->addWidget(cboID, 0, 1);
    top->addWidget(MakeLabel(this, QStringLiteral("Ref:")), 0, 2);
    top->addWidget(cboRef, 0, 3);
    top->addWidget(MakeSearchedLabel(this, QStringLiteral("EEC Find:"), false), 1, 0);
    top->addWidget(txtSWFind, 1, 1, 1, 4);
    top->addWidget(MakeLabel(this, QStringLiteral("EEC Code:")), 2, 0);
    top->addWidget(txtMatCode, 2, 1);
    top->addWidget(txtHaz, 2, 3);
    top->addWidget(txtMatDesc, 3, 0, 1, 5);
    top->setColumnStretch(4, 1);
    cboID->setFixedWidth(ui::TwipsToPixels(1200));
    cboRef->setFixedWidth(ui::TwipsToPixels(2400));
    txtMatCode->setFixedWidth(ui::TwipsToPixels(1200));

    auto* doc = new QGridLayout(fraDoc);
    doc->addWidget(MakeLabel(fraDoc, QStringLiteral("Charge:")), 0, 0);
    doc->addWidget(txtDocNet, 0, 1);
    doc->addWidget(MakeLabel(fraDoc, QStringLiteral("VAT Code:")), 0, 2);
    doc->addWidget(cboDCVATCd, 0, 3);
    doc->addWidget(txtDVRate, 0, 4);
    doc->addWidget(MakeLabel(fraDoc, QStringLiteral("Desc:")), 1, 0);
    doc->addWidget(txtDDesc, 1, 1, 1, 4);

    auto* waste = new QGridLayout(fraWaste);
    waste->addWidget(MakeLabel(fraWaste, QStringLiteral("VAT Code:")), 0, 0);
    waste->addWidget(cboVATCd, 0, 1);
    waste->addWidget(txtVRate, 0, 2);
    // Headings sit on row 1 over columns 1 to 5, and band b takes row b + 2, so band A is row 2
    // and band C row 4, under the VAT code row.
    const char* headings[] = {"Min Chrg", "Round Dn", "Wt Incr", "Round Up", "Pro Rata Chrg"};
    for (int c = 0; c < 5; ++c)
        waste->addWidget(MakeLabel(fraWaste, QString::fromLatin1(headings[c])), 1, c + 1, Qt::AlignHCenter);
    QLabel* bandLabels[] = {MakeLabel(fraWaste, QStringLiteral("Band A:"), QStringLiteral("lblSA")), lblSB, lblSC};
    for (int b = 0; b < 3; ++b) {
        waste->addWidget(bandLabels[b], b + 2, 0);
        waste->addWidget(txtMinChrg[size_t(b)], b + 2, 1);
        waste->addWidget(txtRoundD[size_t(b)], b + 2, 2);
        waste->addWidget(txtIncr[size_t(b)], b + 2, 3);
        waste->addWidget(txtRoundU[size_t(b)], b + 2, 4);
        waste->addWidget(txtProRata[size_t(b)], b + 2, 5);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    for (QPushButton* b : {cmdSave, cmdNew, cmdClear, cmdClose})
        buttons->addWidget(b);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(fraDoc);
    lay->addWidget(fraWaste);
    lay->addWidget(lblDisp);
    lay->addLayout(buttons);

    // ---- Opening ------------------------------------------------------------------------------
    for (QComboBox* c : {cboVATCd, cboDCVATCd}) {
        // The VAT combos start with nothing chosen, so the rate boxes stay empty until a code is
        // picked or a loaded tariff sets one.
        refdata::FillVATCombo(*gDB, c, QStringLiteral("VATCode"));
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // fillLists puts back whatever text the number box held; at opening that text is emptied again
    // so no number shows.
    fillLists();
    cboID->setCurrentIndex(-1);
    cboID->setEditText(QString());

    // Bands B and C only where the firm prices by band; their values still load and save.
    const bool bands = refdata::LeadingWhole(GetOpt(QStringLiteral("#Global"), QStringLiteral("PriceBands"))) != 0;
    QList<QWidget*> bc = {lblSB, lblSC};
    for (int b = 1; b < 3; ++b)
        bc << txtMinChrg[size_t(b)] << txtRoundD[size_t(b)] << txtIncr[size_t(b)] << txtRoundU[size_t(b)]
           << txtProRata[size_t(b)];
    for (QWidget* w : bc) {
        w->setEnabled(bands);
        // Only the line edits are greyed; the two labels are just disabled.
        if (!bands && qobject_cast<QLineEdit*>(w))
            MakeGrey(w);
    }

    // A reference typed is read as typed (the number box's rule sees to its own): no completion
    // puts another tariff's into it.
    cboRef->setCompleter(nullptr);

    // m_shown judges unsaved typing by comparing the values() snapshot taken at Remember or
    // RememberNew with the screen's current one.
    m_shown = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the tariff on screen"), QStringLiteral("Tipping Charges"), QStringLiteral("Tariff Number"), QStringLiteral("tariff")},
        [this] { return values(); });
    KeyRule number;
    // Read as every ticket box is.
    number.read = [](const QString& text) { return TicketBoxKey(text); };
    number.refusal = QStringLiteral("Tariff Number must be a whole number !");
    // A number counts as stored only when LoadTariff finds a tariff for it.
    number.stored = [](const QString& key) { return weighbridge::LoadTariff(*gDB, key.toInt()).has_value(); };
    number.emptyIsNew = true;
    // A new tariff is numbered by its save: a number typed with none on screen names another.
    number.newTakesNoKey = true;
    // A number left or picked in cboID goes to lookUpNumber, which loads it only when it exists
    // and the user agrees.
    m_shown->SetKeyBox(cboID, number, [this](const QString& key) { lookUpNumber(key); });
    m_shown->SetSave([this] { return save(); });
    // Each reference box bound by m_fields is watched by m_shown under its caption.
    for (const CheckedBox& b : m_fields->References())
        m_shown->WatchReference(b.control, b.caption);

    // ---- Handlers -----------------------------------------------------------------------------
    ui::Connect(cboRef, &QComboBox::activated, this, [this](int index) { pickReference(index); });
    // textEdited fires only on the user's typing, not on setEditText or a list pick, so m_refTyped
    // keeps the text the box had before the list changed it.
    ui::Connect(cboRef->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { m_refTyped = text; });
    // Each rate box follows its code through refdata::VATRateOf, including when a loaded tariff
    // sets the code.
    ui::Connect(cboVATCd, &QComboBox::currentTextChanged, this,
                [this](const QString& code) { txtVRate->setText(vb::CStr(refdata::VATRateOf(code))); });
    ui::Connect(cboDCVATCd, &QComboBox::currentTextChanged, this,
                [this](const QString& code) { txtDVRate->setText(vb::CStr(refdata::VATRateOf(code))); });
    ui::Connect(txtMatDesc, &QPlainTextEdit::textChanged, this, [this] {
        // The description column's width.
        const QString text = txtMatDesc->toPlainText();
        // Cutting with setPlainText raises textChanged again, but the text then fits, so the
        // handler stops after one cut: pasting 300 characters keeps the first 255.
        if (text.size() > kDescWidth)
            txtMatDesc->setPlainText(text.left(kDescWidth));
    });

    // The finder's keys and leaving the code box are both handled in eventFilter.
    txtSWFind->installEventFilter(this);
    ui::Connect(lvwFind, &QTreeWidget::itemClicked, this, [this] { pickWaste(); });
    txtMatCode->installEventFilter(this);

    // Leaving an amount or weight box tidies it in its pattern.
    txtDocNet->setProperty("tidyPattern", kShownPattern);
    for (int b = 0; b < 3; ++b) {
        for (QLineEdit* box : {txtRoundD[size_t(b)], txtIncr[size_t(b)], txtRoundU[size_t(b)]})
            box->setProperty("tidyPattern", kKgPattern);
        for (QLineEdit* box : {txtMinChrg[size_t(b)], txtProRata[size_t(b)]})
            box->setProperty("tidyPattern", kMoneyPattern);
    }
    // The filter goes only on boxes that were given a pattern, so this runs after every pattern is
    // set.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box->property("tidyPattern").isValid())
            box->installEventFilter(this);

    ui::Connect(cmdNew, &QPushButton::clicked, this, [this] {
        // New and Clear ask first when the screen holds unsaved typing; a refusal leaves
        // everything as it is.
        if (m_shown->MayReplace(QStringLiteral("start a new tariff")))
            newTariff();
    });
    // Save runs straight away; save itself asks m_shown->Target what, if anything, to write.
    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] {
        if (m_shown->MayReplace(QStringLiteral("clear the screen")))
            clear();
    });
    // Closing asks when typing is not saved (the record on screen watches the form's close).
    ui::Connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });

    ui::InstallFormBehaviour(this);
    MakeFixedDialog(this);
}

void frmTippChrg::fillLists()
{
    // Both lists are rebuilt from the table, and each box gets back its text with no entry
    // selected, so a refill does not change what the user sees. cboRef items carry the tariff
    // number as data, which pickReference reads.
    const QString id = cboID->currentText();
    cboID->clear();
    cboID->addItems(TariffNumbers(*gDB));
    cboID->setCurrentIndex(-1);
    cboID->setEditText(id);

    const QString ref = cboRef->currentText();
    cboRef->clear();
    for (const TariffRef& t : TariffRefs(*gDB))
        cboRef->addItem(t.ref, int(t.id));
    cboRef->setCurrentIndex(-1);
    cboRef->setEditText(ref);
}

frmTippChrg::~frmTippChrg()
{
    // The controls outlive this part of the form, and deleting the one with the focus raises its
    // leave: no handler of the form may run from here on.
    m_shown.reset();
    // Removing the filters stops eventFilter from seeing the focus changes the deletions cause,
    // and disconnect drops every connection from that child to this form.
    for (QObject* o : findChildren<QObject*>()) {
        o->removeEventFilter(this);
        disconnect(o, nullptr, this, nullptr);
    }
}

QStringList frmTippChrg::values() const
{
    // The tariff's values first, then those of band A, B and C in order, so a change in any band
    // shows as a difference between snapshots.
    QStringList v = m_fields->Values({cboID});
    for (const auto& band : m_bands)
        v += band->Values();
    return v;
}

void frmTippChrg::LoadTariff(int32_t id)
{
    const auto t = weighbridge::LoadTariff(*gDB, id);
    // A missing number returns before the screen is touched.
    if (!t)
        return;
    // The stamp is kept for the save, which uses it to avoid writing over a newer stored tariff.
    m_stamp = t->stamp;
    cboID->setEditText(QString::number(t->id));
    m_fields->Show(*t);
    for (size_t b = 0; b < m_bands.size(); ++b)
        m_bands[b]->Show(t->bands[b]);
    // The reference now shown belongs to this tariff; pickReference puts it back after a pick that
    // is refused.
    m_refTyped = cboRef->currentText();
    // The number box is locked so a shown tariff's number cannot be retyped; clear unlocks it.
    cboID->setEnabled(false);
    // Remember comes last, after every box is filled, so the baseline is exactly what the screen
    // shows.
    m_shown->Remember();
}

void frmTippChrg::lookUpNumber(const QString& key)
{
    // A number no tariff has loads nothing, so it replaces nothing.
    const int32_t id = key.toInt();
    // The tariff is read once to see that it exists before the user is asked, and again inside
    // LoadTariff.
    if (!weighbridge::LoadTariff(*gDB, id) || !m_shown->MayReplace(QStringLiteral("load tariff %1").arg(id)))
        return;
    lblDisp->clear();
    LoadTariff(id);
}

void frmTippChrg::pickReference(int index)
{
    // A negative index picks nothing and gives id 0, which loads no tariff.
    const int32_t id = index >= 0 ? cboRef->itemData(index).toInt() : 0;
    // The pick put the entry's reference into the box: what was typed there is the tariff's own
    // until the user agrees to load another.
    cboRef->setEditText(m_refTyped);
    // The box matches a reference typed to its entry as the focus leaves it: that is no pick; nor
    // is the entry of the tariff on screen.
    if (!RecordOnScreen::IsPick(cboRef) || QString::number(id) == m_shown->ShownKey())
        return;
    if (!weighbridge::LoadTariff(*gDB, id) || !m_shown->MayReplace(QStringLiteral("load tariff %1").arg(id)))
        return;
    LoadTariff(id);
    // The reference box is locked too once a tariff is chosen by reference; clear unlocks both
    // boxes.
    cboRef->setEnabled(false);
}

Tariff frmTippChrg::screenTariff() const
{
    // Only the bound columns are read here; save fills in the id and stamp itself.
    Tariff t;
    m_fields->Read(t);
    for (size_t b = 0; b < m_bands.size(); ++b)
        m_bands[b]->Read(t.bands[b]);
    return t;
}

void frmTippChrg::newTariff()
{
    ClearControls(this, QStringLiteral("txtHaz"));
    txtMatDesc->clear();
    txtHaz->hide();
    txtVRate->clear();
    txtDVRate->clear();
    lblDisp->setText(QStringLiteral("Creating a New Record . . ."));
    // The tariff is added by its Save, which numbers it.
    m_stamp.clear();
    m_refTyped.clear();
    cboID->setEditText(QString());
    cboID->setEnabled(false);
    cboRef->setEnabled(true);
    lblDisp->setText(QStringLiteral("New Record"));
    // RememberNew makes the emptied screen the baseline, so New alone counts as no typing.
    m_shown->RememberNew();
}

bool frmTippChrg::save()
{
    // save returns true only when the tariff was written, and SetSave hands this result to
    // m_shown; every refusal keeps the typing, with a reason in lblDisp or an empty label.
    lblDisp->setText(QStringLiteral("Saving . . ."));
    Tariff t = screenTariff();
    for (const TariffBand& band : t.bands) {
        // Each band's three kilogram values must lie from -kMaxTariffKg - 1 to kMaxTariffKg; the
        // first value outside stops the save before anything is written.
        for (int32_t kg : {band.roundD, band.wtIncr, band.roundU}) {
            if (kg < -kMaxTariffKg - 1 || kg > kMaxTariffKg) {
                lblDisp->setText(QStringLiteral("Round Dn, Wt Incr and Round Up hold at most 32,767 Kg !"));
                return false;
            }
        }
    }
    // A reference or code is stored as typed and looked up by it: no look-alike of another.
    if (!m_fields->CheckReferences(QStringLiteral("Tipping Charges"))) {
        lblDisp->clear();
        return false;
    }
    // The tariff on screen is written, or a new one numbered by the table: never another.
    const RecordOnScreen::SaveAs as = m_shown->Target();
    if (as == RecordOnScreen::SaveAs::Nothing) {
        lblDisp->clear();
        return false;
    }
    // Neither a tariff picked nor New pressed: the number box is still open and empty.
    if (as == RecordOnScreen::SaveAs::Shown && m_shown->ShownKey().isEmpty() && cboID->isEnabled()) {
        lblDisp->setText(QStringLiteral("Choose a tariff or press New before saving !"));
        return false;
    }
    // An id of 0 asks SaveTariff for a new tariff numbered by the table.
    t.id = as == RecordOnScreen::SaveAs::Shown ? m_shown->ShownKey().toInt() : 0;
    t.stamp = m_stamp;
    TariffSave saved = SaveTariff(*gDB, gStationID, t);
    // On Gone, and only when the user agrees through StoreAgain, the same values are saved once
    // more as a new tariff with id 0.
    if (saved.outcome == TariffSaved::Gone && m_shown->StoreAgain(m_shown->ShownKey())) {
        t.id = 0;
        saved = SaveTariff(*gDB, gStationID, t);
    }
    if (saved.outcome != TariffSaved::Saved) {
        // Nothing was written: what was typed stays unless the user takes the tariff as stored.
        lblDisp->clear();
        // Only on Changed, and only when the user takes the stored version, is the tariff reloaded
        // from the table; otherwise the screen keeps what was typed.
        if (saved.outcome == TariffSaved::Changed &&
            m_shown->TakeStored(ChangedElsewhereMessage(QStringLiteral("Tariff %1").arg(saved.id))))
            LoadTariff(saved.id);
        return false;
    }
    // The lists are refilled before clearing so a new tariff's number and reference appear; the
    // message is set after clear, which empties lblDisp.
    fillLists();
    clear();
    lblDisp->setText(QStringLiteral("Details Saved"));
    return true;
}

void frmTippChrg::clear()
{
    ClearControls(this, QStringLiteral("txtHaz"));
    txtMatDesc->clear();
    txtHaz->hide();
    lblDisp->clear();
    txtVRate->clear();
    txtDVRate->clear();
    m_stamp.clear();
    m_refTyped.clear();
    // Unlike newTariff, both the number and the reference boxes are unlocked and focus returns to
    // the number, so the next step is choosing a tariff.
    cboID->setEnabled(true);
    cboRef->setEnabled(true);
    m_shown->RememberNew();
    cboID->setFocus();
}

void frmTippChrg::pickWaste()
{
    // With no current row the list is just hidden and the finder emptied.
    if (QTreeWidgetItem* item = lvwFind->currentItem()) {
        txtMatCode->setText(item->text(1));
        txtMatDesc->setPlainText(item->text(3));
        txtHaz->setVisible(item->text(2).toUpper() == QLatin1String("Y"));
    }
    lvwFind->hide();
    txtSWFind->clear();
}

void frmTippChrg::lookUpWasteCode()
{
    // The description is filled from the code only while it is empty, so a description that was
    // typed or picked is kept.
    if (!txtMatDesc->toPlainText().isEmpty())
        return;
    const QString waste = refdata::GetWasteDesc(*gDB, txtMatCode->text());
    if (waste.isEmpty())
        return;
    // GetWasteDesc returns a flag character before the text: a leading 'Y' shows the banner, and
    // the rest is the description.
    txtHaz->setVisible(waste.startsWith(QLatin1Char('Y')));
    txtMatDesc->setPlainText(waste.mid(1));
}

void frmTippChrg::placeFindList()
{
    // Over the middle of the form, above the other controls.
    const QRect r = rect();
    // Eight tenths wide and half high, centred: a 600 by 400 form gets the list at (60, 100), 480
    // by 200, and raise keeps it over the other controls.
    lvwFind->setGeometry(r.width() / 10, r.height() / 4, r.width() * 8 / 10, r.height() / 2);
    lvwFind->raise();
}

bool frmTippChrg::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        if (watched == lvwFind && event->type() == QEvent::Show) {
            placeFindList();
        } else if (watched == txtMatCode && event->type() == QEvent::FocusOut) {
            lookUpWasteCode();
        } else if (event->type() == QEvent::FocusOut && watched->property("tidyPattern").isValid()) {
            auto* box = static_cast<QLineEdit*>(watched);
            box->setText(TidyNumberBox(box->text(), box->property("tidyPattern").toString()));
        } else if (watched == txtSWFind) {
            if (event->type() == QEvent::KeyPress) {
                auto* ke = static_cast<QKeyEvent*>(event);
                // Enter with words in the finder runs the search and is consumed, so the form
                // behaviour does not act on it as well; an empty finder lets Enter through.
                if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && !txtSWFind->text().isEmpty()) {
                    FindWaste(*gDB, this, txtSWFind->text());
                    return true;
                }
            } else if (event->type() == QEvent::KeyRelease) {
                auto* ke = static_cast<QKeyEvent*>(event);
                // Space is handled on release, after the space is already in the text; Escape
                // empties the finder and hides the list.
                if (ke->key() == Qt::Key_Space) {
                    FindWaste(*gDB, this, txtSWFind->text());
                } else if (ke->key() == Qt::Key_Escape) {
                    txtSWFind->clear();
                    lvwFind->hide();
                }
            }
        }
        return QDialog::eventFilter(watched, event);
    });
}

} // namespace weighbridge
