/*
 * Edits the Types table of skip types as a ListForm keyed on TypesNo. Besides the bound boxes, it
 * totals the three stock counts and shows the rate of the chosen VAT code. Its tipping-charge
 * combo holds a reference padded with spaces, a ";" and an ID, which tariff() parses. checkOthers
 * refuses a save it cannot parse, otherValues adds the box to the comparison of values, and
 * complete writes the stock total and tariff into the SkipType before it is stored. shown
 * refreshes these displays after a record appears.
 */
#include "refdata/frmSkipsTypes.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/ticketbox.h"
#include "db/db.h"
#include "refdata/products.h"
#include "refdata/vat.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace core;

namespace refdata {

frmSkipsTypes::frmSkipsTypes(QWidget* owner) : frmSkipsTypes(owner, *gDB) {}

frmSkipsTypes::frmSkipsTypes(QWidget* owner, db::Database& d)
    : ListForm(owner, d, QStringLiteral("frmSkipsTypes"), QStringLiteral("Types"), QStringLiteral("TypesNo"))
{
    const Qt::Alignment right = Qt::AlignRight;
    // deleteQuestion takes the skip type's name from this list through colDesc.
    setListColumns({{QStringLiteral("Short Desc."), QStringLiteral("Desc")},
                    {QStringLiteral("Description"), QStringLiteral("Description")},
                    {QStringLiteral("Cost (£)"), QStringLiteral("Cost"), false, right},
                    {QStringLiteral("In Yard"), QStringLiteral("InYard"), false, right},
                    {QStringLiteral("On Road"), QStringLiteral("OnRoad"), false, right},
                    {QStringLiteral("Off Road"), QStringLiteral("OffRoad"), false, right},
                    {QStringLiteral("DelCol"), QStringLiteral("DelCol")},
                    {QStringLiteral("CostB"), QStringLiteral("CostB"), true},
                    {QStringLiteral("CostC"), QStringLiteral("CostC"), true},
                    {QStringLiteral("VATCode"), QStringLiteral("VATCode"), true},
                    {QStringLiteral("HirePrd"), QStringLiteral("HirePrd"), true},
                    {QStringLiteral("TippChrgID"), QStringLiteral("TippChrgID"), true},
                    {QStringLiteral("TippChrgRef"), QStringLiteral("TippChrgRef"), true}});

    txtSDesc = MakeTextBox(this, QStringLiteral("txtSDesc"), 50);
    txtDesc = MakeTextBox(this, QStringLiteral("txtDesc"), 50);
    fraBands = new QGroupBox(QStringLiteral(" Hire Charge by Price Band "), this);
    fraBands->setObjectName(QStringLiteral("fraBands"));
    lblA = MakeLabel(fraBands, QStringLiteral("A"), QStringLiteral("lblA"));
    lblB = MakeLabel(fraBands, QStringLiteral("B"), QStringLiteral("lblB"));
    lblC = MakeLabel(fraBands, QStringLiteral("C"), QStringLiteral("lblC"));
    txtCost = MakeNumberBox(fraBands, QStringLiteral("txtCost"));
    txtCostB = MakeNumberBox(fraBands, QStringLiteral("txtCostB"));
    txtCostC = MakeNumberBox(fraBands, QStringLiteral("txtCostC"));
    txtInYard = MakeNumberBox(this, QStringLiteral("txtInYard"));
    txtOnRoad = MakeNumberBox(this, QStringLiteral("txtOnRoad"));
    txtOffRoad = MakeNumberBox(this, QStringLiteral("txtOffRoad"));
    // The total is for display only: it takes no focus, and showTotal fills it.
    txtTotalSkips = MakeShowBox(this, QStringLiteral("txtTotalSkips"));
    txtTotalSkips->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtTotalSkips->setFocusPolicy(Qt::NoFocus);
    txtHireDays = MakeNumberBox(this, QStringLiteral("txtHireDays"));
    // At most three characters, so a hire period tops out at 999 days.
    txtHireDays->setMaxLength(3);
    chkDelCol = MakeCheckBox(this, QStringLiteral("chkDelCol"));
    cboVATCode = MakeComboBox(this, QStringLiteral("cboVATCode"), QString(), 10);
    lblVRate = MakeLabel(this, QString(), QStringLiteral("lblVRate"));
    // Room for the widest rate, so the row keeps its layout when a rate shows.
    ReserveLabelSpace(lblVRate, {QStringLiteral("100.00 %")});
    cboTippChrg = MakeComboBox(this, QStringLiteral("cboTippChrg"), QStringLiteral(" Select additional tipping charges, if any "));
    cboTippChrg->setMaximumWidth(ui::TwipsToPixels(2000));

    cmdNew = MakeButton(this, QStringLiteral("cmdNew"), QStringLiteral("&Modify"));
    cmdDelete = MakeButton(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = MakeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));
    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));

    // The first hook finishes a SkipType built from the boxes with the stock total and the tariff;
    // the second refreshes the total, rate and tariff text once a record is shown.
    bindRecord<SkipType>(
        SkipTypeColumns(), [this](SkipType& t) { complete(t); }, [this](const SkipType& t) { shown(t); });

    auto* bands = new QGridLayout(fraBands);
    bands->addWidget(lblA, 0, 0, Qt::AlignHCenter);
    bands->addWidget(lblB, 0, 1, Qt::AlignHCenter);
    bands->addWidget(lblC, 0, 2, Qt::AlignHCenter);
    bands->addWidget(txtCost, 1, 0);
    bands->addWidget(txtCostB, 1, 1);
    bands->addWidget(txtCostC, 1, 2);

    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel(this, QStringLiteral("Short:")), 0, 0);
    grid->addWidget(txtSDesc, 0, 1);
    grid->addWidget(MakeLabel(this, QStringLiteral("Full:")), 1, 0);
    grid->addWidget(txtDesc, 1, 1, 1, 3);
    grid->addWidget(fraBands, 2, 0, 1, 4);
    grid->addWidget(MakeLabel(this, QStringLiteral("In Yard:")), 0, 4);
    grid->addWidget(txtInYard, 0, 5);
    grid->addWidget(MakeLabel(this, QStringLiteral("On Rd:")), 1, 4);
    grid->addWidget(txtOnRoad, 1, 5);
    grid->addWidget(MakeLabel(this, QStringLiteral("Off Rd:")), 2, 4);
    grid->addWidget(txtOffRoad, 2, 5);
    grid->addWidget(txtTotalSkips, 3, 5);
    grid->addWidget(MakeLabel(this, QStringLiteral("Hire Period:")), 0, 6);
    grid->addWidget(txtHireDays, 0, 7);
    grid->addWidget(MakeLabel(this, QStringLiteral("Del + Col:")), 1, 6);
    grid->addWidget(chkDelCol, 1, 7);
    grid->addWidget(MakeLabel(this, QStringLiteral("VAT Code:")), 2, 6);
    grid->addWidget(cboVATCode, 2, 7);
    grid->addWidget(lblVRate, 2, 8);
    grid->addWidget(MakeLabel(this, QStringLiteral("Tipping Charge")), 3, 6);
    grid->addWidget(cboTippChrg, 3, 7, 1, 2);

    layOut(grid, {cmdNew, cmdDelete, cmdSave, cmdCancel, cmdClose, cmdHelp});

    OpenRefForm(this, QStringLiteral("frmSkipsTypes"), QStringLiteral("Skip Types"));

    // Band B and C prices only where the firm uses price bands.
    const bool bands3 = LeadingWhole(GetOpt(QStringLiteral("#Global"), QStringLiteral("PriceBands"))) != 0;
    // The option's leading whole number decides: 3 enables bands B and C, and 0 disables and greys
    // them.
    for (QWidget* w : std::initializer_list<QWidget*>{lblB, lblC, txtCostB, txtCostC})
        w->setEnabled(bands3);
    if (!bands3) {
        MakeGrey(txtCostB);
        MakeGrey(txtCostC);
    }

    FillVATCombo(*gDB, cboVATCode, QStringLiteral("VATCode"));
    cboVATCode->setCurrentIndex(-1);
    {
        // Each entry reads Ref, fifty spaces, ";" and ID, e.g. "SKIP" plus padding plus ";7";
        // tariff() splits at the first ";" and trims the reference.
        auto rs = database().OpenRecordset(QStringLiteral("SELECT * FROM TippChrg ORDER BY Ref"));
        for (; !rs->Eof(); rs->MoveNext())
            cboTippChrg->addItem((*rs)["Ref"].toString() + vb::Space(50) + QStringLiteral(";") +
                                 (*rs)["ID"].toString());
        cboTippChrg->setCurrentIndex(-1);
    }
    fillList(QStringLiteral("SELECT * FROM Types ORDER BY TypesNo"));
    // Unlike the other reference forms, this one makes the first skip type current when the list
    // fills.
    if (QTreeWidgetItem* first = lvw->topLevelItem(0))
        lvw->setCurrentItem(first);

    // Leaving any of the three counts recomputes the total.
    for (QLineEdit* e : {txtInYard, txtOnRoad, txtOffRoad})
        OnLostFocus(e, [this] { showTotal(); });
    // The rate follows both a pick from the list and a code typed and then left.
    ui::Connect(cboVATCode, &QComboBox::activated, this, [this] { showRate(); });
    OnLostFocus(cboVATCode, [this] { showRate(); });
    // A pick moves the caret to the start, so the reference, not the padding, is in view.
    ui::Connect(cboTippChrg, &QComboBox::activated, this, [this] { caretToStart(); });

    wireButtons(cmdNew, cmdSave, cmdDelete, cmdCancel, cmdClose);
}

void frmSkipsTypes::shown(const SkipType& type)
{
    showTotal();
    showRate();
    // The shown text uses thirty spaces where list entries use fifty; tariff() trims the
    // reference, so both parse alike.
    cboTippChrg->setEditText(type.tippChrgRef + vb::Space(30) + QStringLiteral(";") + QString::number(type.tippChrgID));
    cboTippChrg->setFocus();
    caretToStart();
}

void frmSkipsTypes::focusFirstField()
{
    txtSDesc->setFocus();
}

std::optional<frmSkipsTypes::Tariff> frmSkipsTypes::tariff() const
{
    Tariff t;
    const QString text = cboTippChrg->currentText();
    const int semi = text.indexOf(QLatin1Char(';'));
    // The ID is read as every box that names a record reads it: a whole number or nothing (0,
    // the ID of no tariff, as a row without one shows it).
    const QString id = semi >= 0 ? text.mid(semi + 1) : text;
    // A lone "0" is taken as ID 0 before WholeTicketNumber is asked; "SKIP   ;7" gives ID 7 and
    // ref "SKIP", "12" gives ID 12 with no ref, and "abc" gives nothing.
    const std::optional<int32_t> n = id.trimmed() == QLatin1String("0") ? std::optional<int32_t>(0) : WholeTicketNumber(id);
    if (!n)
        return std::nullopt;
    t.id = *n;
    if (semi >= 0) {
        t.hasRef = true;
        t.ref = vb::Trim(text.left(semi));
        // A reference with look-alike characters makes the whole box unreadable, as an unreadable
        // ID does.
        if (HasLookAlikeCharacters(t.ref))
            return std::nullopt;
    }
    return t;
}

bool frmSkipsTypes::checkOthers() const
{
    if (tariff())
        return true;
    // The refusal names the look-alike characters when the part before ";" has them, and otherwise
    // the ID that is not a whole number.
    const int semi = cboTippChrg->currentText().indexOf(QLatin1Char(';'));
    const bool lookAlike = semi >= 0 && HasLookAlikeCharacters(cboTippChrg->currentText().left(semi));
    ui::MsgBox(lookAlike ? LookAlikeRefusal(QStringLiteral("Tipping Charge")) : NotAWholeNumber(QStringLiteral("Tipping Charge")),
               ui::vbExclamation, AppTitle() + QStringLiteral(": ") + subject());
    cboTippChrg->setFocus();
    return false;
}

QStringList frmSkipsTypes::otherValues() const
{
    // The tariff box as a save reads it: its ID, and its reference when it holds a ";"; text that
    // names no tariff counts as itself.
    const std::optional<Tariff> t = tariff();
    // Text that does not parse is compared as typed, with an empty second value. A parsed box
    // without ";" yields ";" as its reference, so "7" ({"7", ";"}) and " ;7" ({"7", ""}) count as
    // different.
    if (!t)
        return {cboTippChrg->currentText(), QString()};
    return {QString::number(t->id), t->hasRef ? t->ref : QStringLiteral(";")};
}

void frmSkipsTypes::complete(SkipType& type)
{
    // The stock is the three counts as stored.
    showTotal();
    type.stock = LeadingWhole(txtTotalSkips->text());
    // Save has checked the box.
    const Tariff t = tariff().value_or(Tariff{});
    type.tippChrgID = t.id;
    // Without a ";", the record's tippChrgRef is left as it was; only the ID is replaced.
    if (t.hasRef)
        type.tippChrgRef = t.ref;
}

QString frmSkipsTypes::deleteQuestion(QTreeWidgetItem* line) const
{
    // For a type listed as 6 Yard, the question reads "Are you sure you wish to delete Skip Type,
    // 6 Yard ?".
    return QStringLiteral("Are you sure you wish to delete Skip Type, %1 ?").arg(line->text(colDesc));
}

void frmSkipsTypes::showTotal()
{
    double total = 0;
    for (QLineEdit* e : {txtInYard, txtOnRoad, txtOffRoad})
        total += vb::CLng(BoxNumber(e->text(), FieldKind::Whole).value_or(0));
    txtTotalSkips->setText(vb::CStr(total));
}

void frmSkipsTypes::showRate()
{
    // Shows the rate of the code in the box followed by " %", so a rate of 20 shows as "20 %".
    lblVRate->setText(vb::CStr(VATRateOf(cboVATCode->currentText())) + QStringLiteral(" %"));
}

void frmSkipsTypes::caretToStart()
{
    // Only an editable combo has a line edit; otherwise there is no caret to move.
    if (QLineEdit* e = cboTippChrg->lineEdit())
        e->setCursorPosition(0);
}

} // namespace refdata
