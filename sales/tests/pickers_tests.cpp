// The three order pickers: what they list, and what they hand back for Ok, a double click,
// Close and the window's own close box.
#include "orders_fixture.h"

#include "core/flatlist.h"
#include "sales/frmFindSO.h"
#include "sales/frmPrevAdr.h"
#include "sales/frmSO.h"
#include "testsupport/backends.h"
#include "ui/scripted.h"

#include <QCloseEvent>
#include <QPushButton>

using namespace sales;

namespace {

// Adds a helper to the order fixture that writes bare So rows straight into the table, so each
// picker reads rows whose values the test chose.
class PickersTest : public OrdersTest {
protected:
    void addOrder(int soNo, const QString& cuRef, const QString& date, int typesNo, const QString& dpc, const QString& dadr,
                  const QString& badr = QString())
    {
        // Each row gets the BName "Co <ticket>" and an Active equal to its ticket, so the find
        // test can select all its rows by the "Co " prefix; dates go in as the text the pickers
        // show.
        db().Execute("INSERT INTO So (SoNo, CuRef, [Date], TypesNo, DPc, DAdr, BAdr, BName, Active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {soNo, cuRef, date, typesNo, dpc, dadr, badr, QStringLiteral("Co %1").arg(soNo), soNo});
    }
};

using PickersTestBoth = testsupport::OnBothBackends<PickersTest>;
CV_BOTH_BACKENDS(PickersTestBoth);

// Of the five rows only 11 and 12 are listed: 13 is the ticket held in gPickedSoNo, 14 belongs to
// another customer and 15 has no customer reference. The address cell is the post code, a comma
// and DAdr, even when DAdr is empty.
TEST_P(PickersTestBoth, PreviousOrdersListAndHandBackTheChoice)
{
    addOrder(11, "ACME01", "05/01/2010", 3, "NB1 1AA", "1 High St, Northbridge");
    addOrder(12, "ACME01", "28/12/2009", 0, "NB2 2BB", "");
    addOrder(13, "ACME01", "01/01/2011", 99, "NB3 3CC", "Yard");
    addOrder(14, "O'BRIEN", "01/02/2011", 1, "NB4 4DD", "Site");
    addOrder(15, "", "01/02/2011", 1, "NB4 4DD", "cleared row");

    // Whatever gPickedSoNo holds when the picker is built is read as the ticket to leave out; the
    // pick then overwrites it.
    gPickedSoNo = 13; // the ticket on screen, left out
    frmSO picker(nullptr, "ACME01");
    EXPECT_EQ(picker.windowTitle(), "Corvane: Previous Sales Order(s) for: ACME01");
    ASSERT_EQ(picker.lvw->topLevelItemCount(), 2);
    // Descending order of the date text: the December order comes first.
    const char* rows[2][4] = {{"12", "28/12/2009", "", "NB2 2BB, "}, {"11", "05/01/2010", "6yd", "NB1 1AA, 1 High St, Northbridge"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(picker.lvw->topLevelItem(r)->text(c), rows[r][c]) << r << "," << c;
    EXPECT_EQ(picker.lvw->currentItem(), picker.lvw->topLevelItem(0));
    picker.lvw->setCurrentItem(picker.lvw->topLevelItem(1));
    // Ok hands back both the ticket and the skip text of the current row, through the two globals.
    picker.cmdOK->click();
    EXPECT_EQ(gPickedSoNo, 11);
    EXPECT_EQ(gPickedSkipText, "6yd");

    // A reference with a quote is listed like any other; a double click picks.
    gPickedSoNo = 0;
    frmSO quoted(nullptr, "O'BRIEN");
    ASSERT_EQ(quoted.lvw->topLevelItemCount(), 1);
    // Emitting the signal directly stands for a double click, which picks without Ok; TypesNo 1
    // gives "2yd".
    emit quoted.lvw->itemDoubleClicked(quoted.lvw->topLevelItem(0), 0);
    EXPECT_EQ(gPickedSoNo, 14);
    EXPECT_EQ(gPickedSkipText, "2yd");
}

// Whatever the two globals held before, each way of leaving without a choice resets them to 0 and
// the empty text.
TEST_P(PickersTestBoth, PreviousOrdersClosedAnyWayPickNothing)
{
    addOrder(11, "ACME01", "05/01/2010", 3, "NB1 1AA", "x");
    addOrder(12, "ACME01", "06/01/2010", 3, "NB1 1AA", "y");
    enum class End { Close, CloseBox, OkOnEmpty };
    for (End end : {End::Close, End::CloseBox, End::OkOnEmpty}) {
        gPickedSoNo = 12; // what the exchange button passes: the ticket on screen
        gPickedSkipText = "left over";
        // NOBODY has no orders, so Ok meets an empty list.
        frmSO picker(nullptr, end == End::OkOnEmpty ? QStringLiteral("NOBODY") : QStringLiteral("ACME01"));
        picker.show();
        if (end == End::Close)
            picker.cmdCancel->click();
        else if (end == End::CloseBox)
            picker.close();
        else
            picker.cmdOK->click();
        EXPECT_EQ(gPickedSoNo, 0) << int(end);
        EXPECT_EQ(gPickedSkipText, "") << int(end);
    }

    // Through the modal seam: the close box on the exchange picker never gives the ticket on
    // screen back as the exchanged one.
    ui::ScriptedModals modals;
    // The script stands in for the modal run of frmSO: it closes the dialog and returns 0, and
    // PickPreviousOrder, given 12 as the ticket on screen, must still return 0.
    modals.expectForm("frmSO", [](QDialog* d) {
        d->close();
        return 0;
    });
    EXPECT_EQ(PickPreviousOrder("ACME01", 12), 0);
    EXPECT_EQ(gPickedSoNo, 0);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

// The find picker lists an already opened recordset in its own order, with the caller's column as
// the first heading. Listing leaves the recordset at its end, Ok moves it onto the chosen row and
// Cancel leaves it at its end, so the caller can tell a pick from none.
TEST_P(PickersTestBoth, FoundOrdersListTheResultSetAndLeaveItOnTheChoice)
{
    addOrder(21, "ACME01", "05/01/2010", 3, "", "", "1 High St, Northbridge");
    addOrder(22, "ACME02", "5/1/2010", 3, "", "", "2 High St");
    addOrder(23, "ACME03", "", 3, "", "", "3 High St");
    auto found = db().OpenRecordset("SELECT * FROM So WHERE Left(BName, 3) = 'Co ' ORDER BY BName");
    frmFindSO picker(nullptr, *found, "BName");
    EXPECT_EQ(picker.windowTitle(), "Corvane: Find Results (Sales Orders)");
    const QStringList heads = {"BName", "Date", "Ticket", "Address"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(picker.lvw->headerText(c), heads[c]);
    ASSERT_EQ(picker.lvw->rowCount(), 3);
    EXPECT_EQ(picker.lvw->text(0, 0), "Co 21");
    // A date stored as 5/1/2010 is shown padded, and the row with no date shows an empty cell.
    EXPECT_EQ(picker.lvw->text(1, 1), "05/01/2010");
    EXPECT_EQ(picker.lvw->text(2, 1), "");
    EXPECT_EQ(picker.lvw->text(1, 2), "22");
    EXPECT_EQ(picker.lvw->text(0, 3), "1 High St, Northbridge");
    EXPECT_TRUE(found->Eof());
    picker.lvw->setCurrentRow(2);
    picker.cmdOK->click();
    ASSERT_FALSE(found->Eof());
    EXPECT_EQ((*found)["SoNo"].toLong(), 23);

    frmFindSO closed(nullptr, *found, "BName");
    closed.cmdCancel->click();
    EXPECT_TRUE(found->Eof());

    ui::ScriptedModals modals;
    modals.expectForm("frmFindSO", [](QDialog* d) {
        auto* l = d->findChild<core::FlatList*>("lvw");
        // The script finds the list by its object name and double clicks the second row, so
        // PickFoundOrder returns that row's ticket, 22.
        emit l->doubleClicked(l->rowIndex(1));
        return 0;
    });
    EXPECT_EQ(PickFoundOrder(*found, "BName"), 22);
    // SoNo 0 matches no row, so this picker is built over an empty recordset.
    auto none = db().OpenRecordset("SELECT * FROM So WHERE SoNo = 0");
    frmFindSO empty(nullptr, *none, "BName");
    EXPECT_EQ(empty.lvw->rowCount(), 0);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

// Only ACME01's three rows are listed, ordered by post code (NB1, NB5, NB9) whatever their
// insertion order; the address cell joins the non-empty lines with commas and trims the padded
// second line.
TEST_P(PickersTestBoth, PreviousAddressesListAndFillTheDeliveryFields)
{
    auto add = [this](const QString& cu, const QString& pc, const QString& l1, const QString& l2, const QString& l3) {
        db().Execute("INSERT INTO PrevAddr (CuRef, Contact, Company, AddressLn1, AddressLn2, AddressLn3, PostCode, Telephone, Fax, Mobile) "
                     "VALUES (?, 'Sam', 'Sam Ltd', ?, ?, ?, ?, '01632 1', '01632 2', '07700 3')",
                     {cu, l1, l2, l3, pc});
    };
    add("ACME01", "NB9 9ZZ", "1 Low Rd", "", "Town");
    add("ACME01", "NB1 1AA", "Plot 7", "", "");
    add("ACME01", "NB5 5EE", "2 Hill", " Upper ", "Village");
    add("OTHER", "NB0 0AA", "Elsewhere", "", "");

    frmPrevAdr picker(nullptr, "ACME01");
    EXPECT_EQ(picker.windowTitle(), "Corvane: Previous Delivery Addresses");
    ASSERT_EQ(picker.lvw->topLevelItemCount(), 3);
    const char* addresses[] = {"Plot 7", "2 Hill, Upper, Village", "1 Low Rd, Town"};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(picker.lvw->topLevelItem(r)->text(1), addresses[r]) << r;
    picker.lvw->setCurrentItem(picker.lvw->topLevelItem(1));
    picker.cmdOK->click();
    // The picked text keeps the nine fields untrimmed, each followed by a semicolon: lines one to
    // three, post code, telephone, fax, mobile, contact and company.
    EXPECT_EQ(gPickedAddress, "2 Hill; Upper ;Village;NB5 5EE;01632 1;01632 2;07700 3;Sam;Sam Ltd;");

    OrderScreen s;
    s.txtDAddress1 = "old";
    // FillDeliveryFromPicked splits that text back in the same order and overwrites each delivery
    // field, padded second line included.
    FillDeliveryFromPicked(s, gPickedAddress);
    EXPECT_EQ(s.txtDAddress1, "2 Hill");
    EXPECT_EQ(s.txtDAddress2, " Upper ");
    EXPECT_EQ(s.txtDAddress3, "Village");
    EXPECT_EQ(s.txtDPostCode, "NB5 5EE");
    EXPECT_EQ(s.txtDTelephone, "01632 1");
    EXPECT_EQ(s.txtDFax, "01632 2");
    EXPECT_EQ(s.txtDMobile, "07700 3");
    EXPECT_EQ(s.txtDContactName, "Sam");
    EXPECT_EQ(s.txtDCompany, "Sam Ltd");

    // A second use closed without a choice returns "" and leaves the fields as they are.
    ui::ScriptedModals modals;
    modals.expectForm("frmPrevAdr", [](QDialog* d) {
        d->findChild<QPushButton*>("cmdCancel")->click();
        return 0;
    });
    const OrderScreen before = s;
    FillDeliveryFromPicked(s, PickPreviousAddress("ACME01"));
    EXPECT_EQ(gPickedAddress, "");
    EXPECT_EQ(s.txtDAddress1, before.txtDAddress1);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

} // namespace
