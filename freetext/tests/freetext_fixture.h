// The set-up of the free-text order tests: the order tests' company (demonstration data, this
// station, the house reference) with a free-text order as a user fills it in, and helpers that
// add stored orders.
#pragma once

#include "core/formhelpers.h"
#include "freetext/ftorder.h"
#include "sales/tests/orders_fixture.h"
#include "ui/scripted.h"

class FreeTextTest : public OrdersTest {
protected:
    // A new order for a new customer: 100.00 net at T1 (20 %), nothing paid.
    freetext::FreeTextScreen newFreeText(const QString& cuRef = QStringLiteral("FT01"))
    {
        freetext::FreeTextScreen s;
        s.txtBCustRef = cuRef;
        s.txtBContactName = QStringLiteral("Fay Turner");
        s.txtBCompany = QStringLiteral("Turner Joinery");
        s.txtBPostCode = QStringLiteral("NB4 1FT");
        s.txtBAddress1 = QStringLiteral("9 Kiln Lane");
        s.cboBAddress2 = QStringLiteral("Westgate");
        s.cboBAddress3 = QStringLiteral("Northbridge");
        s.txtBTelephone = QStringLiteral("01632 960-777");
        s.txtBMobile = QStringLiteral("07700 900 777");
        s.txtBNotes = QStringLiteral("Leave by the gate");
        s.txtCNotes = QStringLiteral("Pays on the day");
        s.cboPCd = QStringLiteral("Free Text");
        s.txtPDesc = QStringLiteral("Sand, 2 bulk bags");
        s.txtPNTot = QStringLiteral("100.00");
        s.cboVATCd = QStringLiteral("T1");
        freetext::CalcFreeTextTotals(db(), s);
        return s;
    }

    // Saves, expecting no box; the ticket saved.
    int32_t save(freetext::FreeTextScreen& s, freetext::FreeTextState& st, bool clearAfter = false)
    {
        ui::ScriptedModals none;
        const auto r = freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), s, st, clearAfter, core::Tell);
        EXPECT_TRUE(r.saved);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        return r.ticket;
    }

    double balance(const QString& cuRef)
    {
        return number(QStringLiteral("SELECT Bal FROM Customers WHERE CuRef = ?"), {vb::Variant(cuRef)});
    }

    // A stored order row as another form left it.
    int32_t addOrder(const QString& ty, const QString& cuRef, int status, const QString& cleared, int32_t active = -1)
    {
        db().Execute(QStringLiteral("INSERT INTO So (Ty, [Date], CuRef, Status, Cleared, DDate, [CDate], InvNo, InvDate, TypesNo, DPc) "
                                    "VALUES (?, '01/02/2026', ?, ?, ?, '02/02/2026', '09/02/2026', 0, NULL, 3, 'NB1 2AB')"),
                     {vb::Variant(ty), vb::Variant(cuRef), vb::Variant(status), vb::Variant(cleared)});
        const int32_t no = int32_t(scalar(QStringLiteral("SELECT Max(SoNo) FROM So")).toLong());
        db().Execute(QStringLiteral("UPDATE So SET Active = ? WHERE SoNo = ?"), {vb::Variant(active < 0 ? no : active), vb::Variant(no)});
        db().Execute(QStringLiteral("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Qty, Net, VATCd, VATRate, VATAmt) "
                                    "VALUES (?, 1, 'S', 'Skip hire', 1, 205, 'T1', 20, 41)"),
                     {vb::Variant(no)});
        return no;
    }
};
