/*
 * Moves a customer between a Customers row and the customer area of an OrderScreen and remembers
 * typed address lines in AddrHist. LoadCustomer copies a row's columns onto the screen, falls back
 * to the billing details when no delivery line is present, and adds SkipsOutText to the customer's
 * message. savecust works the other way: it opens the row by reference, returns early for a house
 * customer on file, refuses addresses too long for their columns, snapshots the row, then adds or
 * edits it and writes only the column tables that apply. The column tables pair Customers columns
 * with OrderScreen members, so WriteRecord and ChangedColumns work from one declaration.
 */
#include "sales/custonform.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/notice.h"
#include "core/records.h"
#include "core/text.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "refdata/lookups.h"
#include "ui/ui.h"
#include "vb/vb.h"

using namespace core;

namespace sales {

namespace {

QString text(db::Recordset& rs, const char* column)
{
    // Unlike textOf in the address code, this makes no special case for null.
    return rs[QLatin1String(column)].toString();
}

bool hasValue(db::Recordset& rs, const char* column)
{
    return !rs[QLatin1String(column)].Value().isNullOrEmpty();
}

QString currency(double amount)
{
    return vb::Format(amount, QStringLiteral("Currency"));
}

} // namespace

QString SkipsOutText(db::Database& d, const QString& cuRef)
{
    // Status is bound as 15; the ORDER BY lists tickets in ascending order.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM SO WHERE CuRef = ? AND Status = ? ORDER BY SoNo"),
                              {vb::Variant(cuRef), vb::Variant(15)});
    int n = 0;
    QString list;
    for (; !rs->Eof(); rs->MoveNext()) {
        QString type = refdata::GetTypeDesc(d, int32_t((*rs)["TypesNo"].toLong())).trimmed();
        // A blank type still gives " - " so each entry keeps its shape.
        if (type.isEmpty())
            type = QStringLiteral(" - ");
        list += type + QStringLiteral(", ") + (*rs)["SoNo"].toString() + QStringLiteral(" | ");
        ++n;
    }
    if (n == 0)
        return QString();
    // chop(2) removes the last "|" and the blank before it, leaving the blank before that. For
    // example, two orders give "2 Skip(s) out: Skip, 10 | Skip, 12 ".
    list.chop(2);
    return QString::number(n) + QStringLiteral(" Skip(s) out: ") + list;
}

QString LoadCustomer(db::Database& d, const OrderSettings& settings, OrderScreen& s, db::Recordset& c)
{
    s.txtBCustRef = text(c, "CuRef");
    s.txtBContactName = text(c, "BContact");
    s.txtBCompany = text(c, "BName");
    s.txtBPostCode = text(c, "BPc");
    s.lblBPostCodeDisp = s.txtBPostCode;
    // A missing address keeps what the form shows; an empty one clears the lines.
    if (!c["BAdr"].isNull()) {
        const auto lines = customers::CustomerAddressLines(c, QStringLiteral("BAdr"));
        s.txtBAddress1 = lines[0];
        s.cboBAddress2 = lines[1];
        s.cboBAddress3 = lines[2];
    }
    s.chkBIsDelAdr = c["DDAdr"].toBool();
    s.txtBTelephone = text(c, "BTel");
    s.txtBMobile = text(c, "BMob");
    s.txtBFax = text(c, "BFax");
    s.txtBEmail = text(c, "BEmail");
    s.txtBAtoZ = text(c, "BA2Z");
    // The distance labels are built from the numbers just read, so they follow the settings' unit
    // rather than any stored text.
    s.bDist = c["BDist"].toDouble();
    s.lblBSlDist = DistanceText(s.bDist, settings.distance);

    s.txtDContactName = text(c, "DContact");
    s.txtDCompany = text(c, "DName");
    s.txtDPostCode = text(c, "DPc");
    s.lblDPostCodeDisp = s.txtDPostCode;
    QString notice = text(c, "Msg");
    if (!c["DAdr"].isNull()) {
        const auto lines = customers::CustomerAddressLines(c, QStringLiteral("DAdr"));
        s.txtDAddress1 = lines[0];
        s.txtDAddress2 = lines[1];
        s.txtDAddress3 = lines[2];
    }
    s.txtDTelephone = text(c, "DTel");
    s.txtDMobile = text(c, "DMob");
    s.txtDFax = text(c, "DFax");
    s.txtDEmail = text(c, "DEmail");
    s.cboPrBand = text(c, "PrBand");
    s.txtDAtoZ = text(c, "DA2Z");
    s.dDist = c["DDist"].toDouble();
    s.lblDSlDist = DistanceText(s.dDist, settings.distance);

    const bool onHold = c["OnHold"].toBool();
    s.custOnHold = onHold;
    if (c["Account"].toBool()) {
        s.lblACType = QStringLiteral("CREDIT ACCOUNT");
        // Both tests are needed: a non-null value may still read as empty text. Anything else
        // shows "N/A".
        s.lblPCredLimit = hasValue(c, "CreditLimit") && !text(c, "CreditLimit").isEmpty()
            ? currency(vb::Val(text(c, "CreditLimit")))
            : QStringLiteral("N/A");
        // lblOnHold follows the row only for account customers; custOnHold is set either way.
        s.lblOnHold = onHold;
    } else {
        s.lblACType = QStringLiteral("CASH ACCOUNT");
        s.lblOnHold = false;
        s.lblPCredLimit = QStringLiteral(" - ");
    }
    s.lblPBalance = currency(c["Bal"].toDouble());
    s.lblPNomCode = text(c, "AcNomCode");

    const int32_t pymType = int32_t(c["PymType"].toLong());
    // Zero or a negative type leaves the payment box as it is.
    if (pymType > 0)
        s.cboPType = refdata::GetPmtTypeDesc(d, pymType);

    // No delivery address of its own: the billing details go to the delivery boxes (company,
    // e-mail and distance keep what the row gave them).
    if (s.txtDAddress1.isEmpty()) {
        s.txtDContactName = s.txtBContactName;
        s.txtDPostCode = s.txtBPostCode;
        s.lblDPostCodeDisp = s.txtDPostCode;
        s.txtDAddress1 = s.txtBAddress1;
        s.txtDAddress2 = s.cboBAddress2;
        s.txtDAddress3 = s.cboBAddress3;
        s.txtDTelephone = s.txtBTelephone;
        s.txtDMobile = s.txtBMobile;
        s.txtDFax = s.txtBFax;
        s.txtDAtoZ = s.txtBAtoZ;
    }

    const QString out = SkipsOutText(d, text(c, "CuRef"));
    if (!out.isEmpty())
        notice = notice.isEmpty() ? out : notice + QStringLiteral("; ") + out;
    // Line breaks become blanks so the notice fits one line.
    notice.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return notice;
}

void AddAddrHist(db::Database& d, int ln, const QString& value)
{
    // A line longer than the list keeps (a whole address on one line) is not offered again.
    constexpr int kHistoryLength = 100;
    // Length is measured on the untrimmed text, blanks included.
    if (value.trimmed().isEmpty() || value.size() > kHistoryLength)
        return;
    // Whether the match ignores letter case depends on the database comparison, not on this code.
    if (d.Row(QStringLiteral("SELECT Ln, [Text] FROM AddrHist WHERE Ln = ? AND [Text] = ?"),
              {vb::Variant(ln), vb::Variant(value)}))
        return;
    d.Execute(QStringLiteral("INSERT INTO AddrHist (Ln, [Text]) VALUES (?, ?)"), {vb::Variant(ln), vb::Variant(value)});
}

const core::RecordColumns<OrderScreen>& OrderCustomerBillingColumns()
{
    using S = OrderScreen;
    // Built once on first use; the member pointers are what WriteRecord and ChangedColumns read
    // and compare.
    static const core::RecordColumns<OrderScreen> columns = {
        {"BContact", &S::txtBContactName}, {"BName", &S::txtBCompany}, {"BPc", &S::txtBPostCode},
        {"BA2Z", &S::txtBAtoZ},           {"BDist", &S::bDist},        {"BNotes", &S::txtCNotes},
        {"BTel", &S::txtBTelephone},      {"BMob", &S::txtBMobile},    {"BFax", &S::txtBFax},
        {"BEmail", &S::txtBEmail},
    };
    return columns;
}

const core::RecordColumns<OrderScreen>& OrderCustomerDeliveryColumns()
{
    using S = OrderScreen;
    static const core::RecordColumns<OrderScreen> columns = {
        {"DDAdr", &S::chkBIsDelAdr},   {"DContact", &S::txtDContactName}, {"DName", &S::txtDCompany},
        {"DPc", &S::txtDPostCode},     {"DA2Z", &S::txtDAtoZ},            {"DDist", &S::dDist},
        {"DTel", &S::txtDTelephone},   {"DMob", &S::txtDMobile},          {"DFax", &S::txtDFax},
        {"DEmail", &S::txtDEmail},
    };
    return columns;
}

const std::vector<core::UnboundColumn>& OrderCustomerUnboundColumns()
{
    // Documentation only: each entry names a column this form does not bind and says why.
    static const std::vector<core::UnboundColumn> columns = {
        {"CuRef", "the reference, written when the row is added"},
        {"Created", "stamped when the row is added"},
        {"Upd", "stamped by a save that changes the row"},
        {"AcCustRef", "the reference again, when the row is added"},
        {"PymType", "the number of the payment type the form names on a new row (else cash), or that the user picked"},
        {"Account", "set for a new customer paying on account"},
        {"BAdr", "the three billing address boxes joined (WriteCustomerAddress)"},
        {"DAdr", "the three delivery address boxes joined (WriteCustomerAddress)"},
        {"BAdr1", "the billing lines as typed, kept by WriteCustomerAddress"},
        {"BAdr2", "the billing lines as typed, kept by WriteCustomerAddress"},
        {"BAdr3", "the billing lines as typed, kept by WriteCustomerAddress"},
        {"DAdr1", "the delivery lines as typed, kept by WriteCustomerAddress"},
        {"DAdr2", "the delivery lines as typed, kept by WriteCustomerAddress"},
        {"DAdr3", "the delivery lines as typed, kept by WriteCustomerAddress"},
        {"BPcFind", "the search copy of BPc, kept by KeepSearchCopies"},
        {"BTelFind", "the search copy of BTel, kept by KeepSearchCopies"},
        {"BMobFind", "the search copy of BMob, kept by KeepSearchCopies"},
        {"CustomersNo", "the row's counter"},
        {"CustomerRef", "an older copy of the reference, mended by the repairs alone"},
        {"PriceBand", "an older copy of the price band that nothing reads"},
        {"PrBand", "the customer form's: an order's band is the order's own"},
        {"AcType", "the account type the order forms keep"},
        {"AcNomCode", "the customer form's"},
        {"OnHold", "the customer form's"},
        {"CreditLimit", "the customer form's"},
        {"Bal", "the balance, kept by the order saves and payments"},
        {"VATCode", "the customer form's"},
        {"UseWB", "the customer form's"},
        {"PremiseLic", "the customer form's"},
        {"Msg", "the customer form's"},
        {"TxfrID", "the transfer station's ID the weighbridge keeps"},
        {"LastSO", "the last order, kept by the order save"},
        {"DiffDel", "the customer form's"},
        {"SmLorry", "the customer form's"},
    };
    return columns;
}

void RefuseLongAddress(db::Database& d, const QString& table, const QString& column, const QString& caption,
                       const QString& line1, const QString& line2, const QString& line3)
{
    // A result above zero is the column size that was exceeded; zero or less means the lines fit.
    const int size = customers::AddressOverflow(d, table, column, line1, line2, line3);
    if (size > 0)
        throw core::Refused({QStringLiteral("%1 is too long: at most %2 characters in all !\r\nDetails NOT Saved !").arg(caption).arg(size),
                             ui::vbExclamation, QStringLiteral("Sales Orders")});
}

void savecust(db::Database& d, const OrderSettings& settings, OrderScreen& s, bool typePicked, const OrderScreen* shown)
{
    // One stamp serves Created, Upd and StampIfChanged, so a new row's three times agree.
    const QString stamp = vb::FormatDate(vb::Now(), QStringLiteral("dd/MM/yyyy hh:mm"));
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Customers WHERE CuRef = ?"), {vb::Variant(s.txtBCustRef)});
    const bool added = rs->Eof();
    // A customer added takes every detail on the form; one on file only those the user changed
    // since it came onto the form: an older order's details never replace the customer's.
    const OrderScreen* before = added ? nullptr : shown;
    auto changedLine = [&](const QString OrderScreen::* line) { return !before || s.*line != before->*line; };
    auto rememberLines = [&] {
        if (changedLine(&OrderScreen::cboBAddress2))
            AddAddrHist(d, 2, s.cboBAddress2);
        if (changedLine(&OrderScreen::cboBAddress3))
            AddAddrHist(d, 3, s.cboBAddress3);
    };
    // The house customer stands for every cash sale: its row keeps its own details rather than
    // taking those of whichever cash customer was saved last.
    const bool house = s.txtBCustRef.compare(settings.houseAccount, Qt::CaseInsensitive) == 0;
    // A house customer not on file falls through and is added like any other.
    if (!added && house) {
        // Only the reference as stored is copied back before the early return; no column is
        // written.
        s.txtBCustRef = (*rs)["CuRef"].toString();
        rememberLines();
        return;
    }
    // The default delivery address changes only when asked ("Default" ticked) or when the
    // customer is new, so one order to another site does not replace it.
    const bool delivery = added || s.chkDDefault;
    // Both checks run before AddNew or Edit, so a refusal leaves the recordset unedited.
    RefuseLongAddress(d, QStringLiteral("Customers"), QStringLiteral("BAdr"), QStringLiteral("Billing Address"), s.txtBAddress1,
                      s.cboBAddress2, s.cboBAddress3);
    if (delivery)
        RefuseLongAddress(d, QStringLiteral("Customers"), QStringLiteral("DAdr"), QStringLiteral("Delivery Address"), s.txtDAddress1,
                          s.txtDAddress2, s.txtDAddress3);
    // The snapshot is taken before the edit so StampIfChanged can compare it with the row after
    // Update.
    const customers::CustomerBeforeSave stored(d, added ? vb::Variant() : (*rs)["CustomersNo"].Value());
    if (added) {
        rs->AddNew();
        (*rs)["CuRef"] = vb::Variant(s.txtBCustRef);
        (*rs)["Created"] = vb::Variant(stamp);
        (*rs)["AcCustRef"] = vb::Variant(s.txtBCustRef);
        (*rs)["PymType"] = vb::Variant(int64_t(refdata::GetPmtTypeNo(d, QStringLiteral("Cash"))));
        (*rs)["Upd"] = vb::Variant(stamp);
    } else {
        rs->Edit();
    }

    // A customer takes the order's payment type as its usual one when it is added, and after
    // that only when the user picks one: a type the form put there itself (an order's stored
    // "Not Known", the default) leaves the customer's as it is.
    const int16_t pymType = int16_t(refdata::GetPmtTypeNo(d, s.cboPType));
    if (pymType > 0 && (added || typePicked)) {
        (*rs)["PymType"] = vb::Variant(int(pymType));
        // Account is set only on a new row whose type number is 4; an existing row's Account is
        // never touched here.
        if (added && pymType == 4)
            (*rs)["Account"] = vb::Variant(true);
    }

    auto changed = [&](const core::RecordColumns<OrderScreen>& columns) {
        return before ? core::ChangedColumns(s, *before, columns) : columns;
    };
    // written is kept because the search copies below follow exactly these columns.
    core::RecordColumns<OrderScreen> written = changed(OrderCustomerBillingColumns());
    core::WriteRecord(*rs, s, written);
    if (changedLine(&OrderScreen::txtBAddress1) || changedLine(&OrderScreen::cboBAddress2) || changedLine(&OrderScreen::cboBAddress3))
        customers::WriteCustomerAddress(*rs, QStringLiteral("BAdr"), {s.txtBAddress1, s.cboBAddress2, s.cboBAddress3}, false);
    if (delivery) {
        // Asked for, the whole delivery address on the form is the default.
        core::WriteRecord(*rs, s, OrderCustomerDeliveryColumns());
        customers::WriteCustomerAddress(*rs, QStringLiteral("DAdr"), {s.txtDAddress1, s.txtDAddress2, s.txtDAddress3}, false);
    }
    // A search copy follows its column: written with it, left with it.
    if (before) {
        // Only the written billing columns get their search copies refreshed; the others keep
        // theirs.
        for (const auto& c : written)
            customers::KeepSearchCopy(*rs, QLatin1String(c.column));
    } else {
        customers::KeepSearchCopies(*rs);
    }
    // Read back before Update so the caller sees the reference as the row holds it.
    s.txtBCustRef = (*rs)["CuRef"].toString();
    rs->Update();
    rs->Close();
    // Saved as it was stored, the customer keeps its time stamp too.
    stored.StampIfChanged(stamp);

    // AddAddrHist runs last, after the row is closed, and only for lines that changed.
    rememberLines();
}

} // namespace sales
