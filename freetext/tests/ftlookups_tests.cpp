// The free-text order look-ups on a fresh demonstration company: the customer found by each
// search field (one hit, several through the picker, none), the last order duplicated, a ticket
// entered, the exchanged order checked and the postcode's distance.
#include "freetext/ftlookups.h"
#include "freetext/tests/freetext_fixture.h"

#include "core/flatlist.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "customers/mapref.h"
#include "testsupport/backends.h"

#include <QDialog>
#include <QPushButton>

using namespace freetext;

using FreeTextLookupsBoth = testsupport::OnBothBackends<FreeTextTest>;
// Runs each TEST_P below on both of the backends that OnBothBackends sets up.
CV_BOTH_BACKENDS(FreeTextLookupsBoth);

TEST_P(FreeTextLookupsBoth, FindSearchesTheFirstFilledFieldByItsStart)
{
    // A customer whose company name has a quote and an "&", and whose telephone is also stored as
    // bare digits in BTelFind, for the quote and digit cases below.
    db().Execute("INSERT INTO Customers (CuRef, Account, BContact, BName, BTel, BTelFind) "
                 "VALUES ('GRANT1', True, 'Gregory Grant', 'O''Brien & Sons', '01632 111', '01632111')");
    using S = FreeTextScreen;
    const struct {
        const char* name;
        // A pointer to the one screen field a case types into. All other fields stay empty, so
        // that field is the first filled one.
        QString S::*field;
        const char* typed;
        const char* found;
    } cases[] = {
        {"reference by its start", &S::txtBCustRef, "OAK", "OAKWOOD"},
        {"reference in small letters", &S::txtBCustRef, "jonesr", "JONESR"},
        {"contact", &S::txtBContactName, "Lucy G", "OAKWOOD"},
        {"company with a quote", &S::txtBCompany, "O'Brien", "GRANT1"},
        {"postcode without its blank", &S::txtBPostCode, "nb1 2ab", "ACME01"},
        {"address line", &S::txtBAddress1, "Hill Farm", "HILLF01"},
        {"telephone by its digits", &S::txtBTelephone, "(01632) 960-345", "HILLF01"},
        {"mobile by its digits", &S::txtBMobile, "07700 900 456", "JONESR"},
        {"nothing like it", &S::txtBContactName, "Zebedee", ""},
        {"a quote that matches nothing", &S::txtBCustRef, "X' OR '1'='1", ""},
    };
    for (const auto& c : cases) {
        FreeTextScreen s;
        // Writes the typed text into the chosen field through the member pointer.
        s.*(c.field) = QString::fromLatin1(c.typed);
        FreeTextState st;
        ui::ScriptedModals none;
        const FindResult r = FindFreeTextCustomer(db(), LoadedFreeTextSettings(), s, st);
        EXPECT_TRUE(none.ok()) << c.name << none.report().toStdString();
        EXPECT_TRUE(r.searched) << c.name;
        const QString found = QString::fromLatin1(c.found);
        EXPECT_EQ(r.found, !found.isEmpty()) << c.name;
        if (found.isEmpty()) {
            // A miss gives the "Not Found !" notice and marks the customer as new.
            EXPECT_EQ(r.notice, "Not Found !") << c.name;
            EXPECT_TRUE(st.newCustomer) << c.name;
        } else {
            // A hit writes the customer's reference back into the screen.
            EXPECT_EQ(s.txtBCustRef, found) << c.name;
            EXPECT_FALSE(st.newCustomer) << c.name;
        }
    }
    FreeTextScreen empty;
    FreeTextState st;
    // With every field empty there is nothing to search, and searched stays false.
    EXPECT_FALSE(FindFreeTextCustomer(db(), LoadedFreeTextSettings(), empty, st).searched);
}

TEST_P(FreeTextLookupsBoth, SeveralHitsGoToThePickerAndALaterMissEmptiesTheForm)
{
    FreeTextScreen s;
    // "NB" begins the postcodes of four customers, so the picker opens instead of one customer
    // being filled in.
    s.txtBPostCode = QStringLiteral("NB");
    FreeTextState st;
    ui::ScriptedModals modals;
    // The picker is run by script: it must list four rows, the row whose first column matches is
    // made current, and OK is clicked.
    modals.expectForm(QStringLiteral("frmFind"), [](QDialog* d) {
        auto* l = d->findChild<core::FlatList*>(QStringLiteral("lvw"));
        EXPECT_EQ(l->rowCount(), 4);
        for (int i = 0; i < l->rowCount(); ++i)
            if (l->text(i, 0) == QStringLiteral("NB95HF"))
                l->setCurrentRow(i);
        d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        return 1;
    });
    FindResult r = FindFreeTextCustomer(db(), LoadedFreeTextSettings(), s, st);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(s.txtBCustRef, "HILLF01");
    EXPECT_EQ(s.txtBContactName, "Mary Hill");
    // foundSeveral records that the hit came through the picker, which the later miss relies on.
    EXPECT_TRUE(st.foundSeveral);

    // Closed without a choice: the form stays as it was, still counting as found.
    FreeTextScreen t = s;
    t.txtBCustRef.clear();
    t.txtBContactName.clear();
    t.txtBCompany.clear();
    t.txtBPostCode = QStringLiteral("NB");
    modals.expectForm(QStringLiteral("frmFind"), [](QDialog* d) {
        d->reject();
        return 0;
    });
    const FreeTextScreen before = t;
    r = FindFreeTextCustomer(db(), LoadedFreeTextSettings(), t, st);
    EXPECT_TRUE(r.found);
    // Rejecting the picker changes no field and still reports found.
    EXPECT_EQ(t, before);

    // The next miss while those picker rows are open empties the form.
    t.txtBPostCode = QStringLiteral("ZZ9");
    r = FindFreeTextCustomer(db(), LoadedFreeTextSettings(), t, st);
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(r.formCleared);
    // The emptied form holds "HOUSE" as its reference and an empty postcode, and foundSeveral is
    // reset for the next search.
    EXPECT_EQ(t.txtBCustRef, "HOUSE");
    EXPECT_EQ(t.txtBPostCode, "");
    EXPECT_FALSE(st.foundSeveral);
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
}

TEST_P(FreeTextLookupsBoth, DuplicateLastOrderCopiesItWithoutItsTicket)
{
    FreeTextScreen s = newFreeText();
    FreeTextState st;
    // Saves a first order for FT01, which becomes that customer's last order.
    const int32_t ticket = save(s, st);

    FreeTextScreen fresh;
    fresh.txtBCustRef = QStringLiteral("FT01");
    FreeTextState freshState;
    // A screen holding only the reference takes the last order's description and total, but not
    // its ticket.
    EXPECT_EQ(DuplicateLastOrder(db(), LoadedFreeTextSettings(), fresh, freshState), Duplicate::Duplicated);
    EXPECT_EQ(fresh.txtBTicket, "");
    EXPECT_EQ(fresh.txtPDesc, "Sand, 2 bulk bags");
    EXPECT_EQ(fresh.txtGTotal, "120.00");
    fresh.txtBUpd = s.txtBUpd;
    freshState.newCustomer = false;
    // Saving the copy makes a second order with a higher ticket, so FT01's balance becomes 2 ×
    // 120.00 = 240.
    EXPECT_GT(save(fresh, freshState), ticket);
    EXPECT_EQ(balance("FT01"), 240.0);

    FreeTextScreen none;
    none.txtBCustRef = QStringLiteral("JONESR"); // LastSO 0
    EXPECT_EQ(DuplicateLastOrder(db(), LoadedFreeTextSettings(), none, freshState), Duplicate::NotFound);
    // A LastSO naming a ticket that no row has gives Gone rather than NotFound.
    db().Execute("UPDATE Customers SET LastSO = 99999 WHERE CuRef = 'JONESR'");
    EXPECT_EQ(DuplicateLastOrder(db(), LoadedFreeTextSettings(), none, freshState), Duplicate::Gone);
}

TEST_P(FreeTextLookupsBoth, DuplicatingOverALoadedOrderSavesANewTicketAndLeavesTheLoadedOneAlone)
{
    FreeTextScreen s = newFreeText();
    SetFreeTextPaid(s, true);
    FreeTextState st;
    // The paid order is saved and its whole row kept as name=value text, so the test can later
    // show that nothing in it changed.
    const int32_t paid = save(s, st);
    ASSERT_GT(paid, 0);
    auto row = [this](int32_t ticket) {
        QStringList cells;
        auto rs = db().OpenRecordset("SELECT * FROM So WHERE SoNo = ?", {ticket});
        for (int i = 0; i < rs->Fields().Count(); ++i)
            cells << rs->Fields()[i].Name() + "=" + (*rs)[i].toString();
        return cells.join("; ");
    };
    const QString stored = row(paid);
    const double before = balance("FT01");

    // The paid order is on the form, entered by its ticket; it is its customer's last order.
    FreeTextScreen shown;
    shown.txtBTicket = QString::number(paid);
    FreeTextState shownState;
    ASSERT_EQ(EnterTicket(db(), LoadedFreeTextSettings(), shown, shownState), TicketEntry::Loaded);
    ASSERT_TRUE(shown.chkPPaid);
    // Duplicating over the loaded order clears its ticket and its paid flag, so the save below
    // makes a new unpaid ticket.
    EXPECT_EQ(DuplicateLastOrder(db(), LoadedFreeTextSettings(), shown, shownState), Duplicate::Duplicated);
    EXPECT_EQ(shown.txtBTicket, "");
    EXPECT_FALSE(shown.chkPPaid);
    EXPECT_EQ(shown.txtPDesc, "Sand, 2 bulk bags");
    const int32_t copy = save(shown, shownState);
    EXPECT_GT(copy, paid);
    // Every column of the paid order's row is as it was.
    EXPECT_EQ(row(paid), stored);
    // The copy is stored with PmtStatus 5 and adds its 120.00 to FT01's balance.
    EXPECT_EQ(number("SELECT PmtStatus FROM So WHERE SoNo = ?", {copy}), 5);
    EXPECT_DOUBLE_EQ(balance("FT01"), before + 120.0);
}

TEST_P(FreeTextLookupsBoth, TicketEntryLoadsAFreeTextOrderAndRefusesASkipOrder)
{
    const int32_t skip = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" "));
    const int32_t untyped = addOrder(QString(), QStringLiteral("ACME01"), 0, QStringLiteral(" "));
    // This order gets no type at all and a contact, so the test can tell when it has been loaded.
    db().Execute("UPDATE So SET Ty = NULL, BContact = 'Someone' WHERE SoNo = ?", {vb::Variant(untyped)});

    // An empty, zero, unknown or non-numeric ticket leaves the whole screen unchanged.
    for (const char* typed : {"", "0", "99999", "abc"}) {
        FreeTextScreen s = newFreeText();
        s.txtBTicket = QString::fromLatin1(typed);
        const FreeTextScreen before = s;
        FreeTextState st;
        EXPECT_EQ(EnterTicket(db(), LoadedFreeTextSettings(), s, st), TicketEntry::Unchanged) << typed;
        EXPECT_EQ(s, before) << typed;
    }

    FreeTextScreen s = newFreeText();
    s.txtBTicket = QString::number(untyped);
    FreeTextState st;
    // An order with no type loads as a free-text order and fills its contact and reference.
    EXPECT_EQ(EnterTicket(db(), LoadedFreeTextSettings(), s, st), TicketEntry::Loaded);
    EXPECT_EQ(s.txtBContactName, "Someone");
    EXPECT_EQ(s.txtBCustRef, "ACME01");
    EXPECT_FALSE(st.newCustomer);

    s.txtBTicket = QString::number(skip);
    ui::ScriptedModals modals;
    // The one expected message comes from core::Tell below; EnterTicket itself only returns
    // OtherKind.
    modals.expectMsg(QStringLiteral("Ticket %1 is Sales Order, please use the Sales Order option from the 'Windows' Menu.").arg(skip),
                     ui::vbOK, QStringLiteral("Corvane"));
    EXPECT_EQ(EnterTicket(db(), LoadedFreeTextSettings(), s, st), TicketEntry::OtherKind);
    core::Tell(SalesOrderTicket(skip)); // as the form does
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    // The refused ticket resets the screen to its new-order values, with reference HOUSE.
    EXPECT_EQ(s.txtBTicket, "");
    EXPECT_EQ(s.txtBContactName, "");
    EXPECT_EQ(s.txtBCustRef, "HOUSE");

    // A ticket typed with a separator is the whole ticket, as the order form reads its box.
    db().Execute("UPDATE So SET SoNo = 1234 WHERE SoNo = ?", {vb::Variant(untyped)});
    FreeTextScreen typed = newFreeText();
    typed.txtBTicket = QStringLiteral("1,234");
    EXPECT_EQ(EnterTicket(db(), LoadedFreeTextSettings(), typed, st), TicketEntry::Loaded);
    EXPECT_EQ(typed.txtBContactName, "Someone");
}

TEST_P(FreeTextLookupsBoth, ExchangeCheckNamesTheSkipAndADifferentDeliveryPostcode)
{
    const int32_t other = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" ")); // DPc NB1 2AB
    const int32_t same = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" "));
    // Ticket "same" gets delivery postcode NB4 1FT and type 5. The table expects no notice and
    // "12yd" for it, so that postcode matches the new order's postcode.
    db().Execute("UPDATE So SET DPc = 'NB4 1FT', TypesNo = 5 WHERE SoNo = ?", {vb::Variant(same)});
    const int32_t noPostcode = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" "));
    // A null delivery postcode leaves nothing to compare, and no notice is expected.
    db().Execute("UPDATE So SET DPc = NULL WHERE SoNo = ?", {vb::Variant(noPostcode)});
    // For each typed exchange ticket: whether it was checked and found, the skip copied from it,
    // and the second notice.
    const struct {
        QString typed;
        bool checked, found;
        const char* skip;
        const char* notice2;
    } cases[] = {
        {QString(), false, false, "", ""},
        {QString::number(other), true, true, "6yd", "Exchange Delivery Address Different !"},
        {QString::number(same), true, true, "12yd", ""},
        {QString::number(noPostcode), true, true, "6yd", ""},
        {QStringLiteral("99999"), true, false, "", ""},
        // Read as the save stores it, a whole number or none: no SQL, and no ticket it begins with.
        {QString::number(same) + QStringLiteral(" OR 1=1"), true, false, "", ""},
        {QStringLiteral("X' OR '1'='1"), true, false, "", ""},
    };
    for (const auto& c : cases) {
        FreeTextScreen s = newFreeText();
        s.txtBExchSO = c.typed;
        // The exchanged ticket's skip goes into txtBSkip, which stays empty when nothing is found.
        const ExchangeResult r = CheckExchangeTicket(db(), s);
        EXPECT_EQ(r.checked, c.checked) << c.typed.toStdString();
        EXPECT_EQ(r.found, c.found) << c.typed.toStdString();
        EXPECT_EQ(s.txtBSkip, c.skip) << c.typed.toStdString();
        EXPECT_EQ(r.notice2, c.notice2) << c.typed.toStdString();
    }
}

TEST_P(FreeTextLookupsBoth, PreviousOrdersOfAReferenceThatIsNoCustomerShowNoPicker)
{
    // Nothing is expected, so any dialog opened would make ok() fail.
    ui::ScriptedModals none;
    // A reference that matches no customer returns -1 without opening the picker.
    EXPECT_EQ(PickCustomerOrder(db(), QStringLiteral("NOBODY")), -1);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
}

TEST_P(FreeTextLookupsBoth, AnEmptyOrUnknownPostcodeLeavesNoDistanceBehind)
{
    core::gMapFile.clear(); // no map database: nothing is placed
    // An empty and an unknown postcode both clear the earlier distance, the distance text and the
    // map reference.
    for (const char* typed : {"", "zz9 9zz"}) {
        FreeTextScreen s;
        s.txtBPostCode = QString::fromLatin1(typed);
        s.lblBPostCodeDisp = QStringLiteral("NB1 2AB");
        s.txtBAtoZ = QStringLiteral("NB 12 C3");
        s.bDist = 14.5;
        // true means a look-up was made; the postcode is upper-cased and copied to the display
        // label.
        EXPECT_TRUE(LookUpPostcode(s, LoadedFreeTextSettings())) << typed;
        EXPECT_EQ(s.txtBPostCode, QString::fromLatin1(typed).toUpper());
        EXPECT_EQ(s.lblBPostCodeDisp, s.txtBPostCode);
        EXPECT_EQ(s.bDist, 0.0) << typed;
        EXPECT_EQ(s.lblBSlDist, "") << typed;
        EXPECT_EQ(s.txtBAtoZ, "") << typed;
    }
    // Unchanged since the last look-up: nothing looked up again.
    FreeTextScreen s;
    // In small letters it upper-cases to the displayed "NB1 2AB", so it counts as unchanged and
    // LookUpPostcode returns false.
    s.txtBPostCode = QStringLiteral("nb1 2ab");
    s.lblBPostCodeDisp = QStringLiteral("NB1 2AB");
    s.txtBAtoZ = QStringLiteral("kept");
    EXPECT_FALSE(LookUpPostcode(s, LoadedFreeTextSettings()));
    EXPECT_EQ(s.txtBPostCode, "NB1 2AB");
    // The map reference is kept, since no look-up ran.
    EXPECT_EQ(s.txtBAtoZ, "kept");
}
