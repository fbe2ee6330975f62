// Customer and supplier rows: the address lines kept in one column, the search copies of the
// postcode and telephone columns, the searches every customer and supplier finder runs, the
// values the two maintenance forms load and save, new customer numbers, deleting a customer
// and the account flag.
//
// The routines that read or write rows work in the database they are given; the forms pass the
// program's company.
//
// Every typed text reaches the database as a bound value, so a reference such as
// O'Brien & Sons is looked up and stored like any other.
#pragma once

#include "core/records.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Database;
class Recordset;
}

namespace customers {

// ---- Addresses ---------------------------------------------------------------------------------

// One rule for every address kept as one text (customers, suppliers, orders), for every form
// and routine that shows it on lines or stores lines as one text: the lines that are not empty,
// joined with ", ". SplitAddress is its exact inverse for any number of lines: the stored text
// cut at ", ", a piece that would be empty kept with its neighbour and every piece past the
// last line but one on the last line, so JoinAddressLines(SplitAddress(text, n)) gives text back
// unchanged and nothing is dropped ("Flat 2, 10 High St, Anytown, Kent" on three lines shows
// "Anytown, Kent" on line 3). Nothing is trimmed: a text loaded and saved unchanged is stored
// byte for byte as it was.
QString JoinAddressLines(const QStringList& lines);
QString JoinAddressLines(const QString& line1, const QString& line2, const QString& line3);
QStringList SplitAddress(const QString& address, int count);
// The three lines of the address boxes of the forms.
std::array<QString, 3> SplitAddress(const QString& address);
// The characters the address column of the table holds, when the three lines joined are more
// than that; 0 when they fit. A box holds one line, so a form checks the whole before a save.
int AddressOverflow(db::Database& d, const QString& table, const QString& column, const QString& line1,
                    const QString& line2, const QString& line3);

// A customer's address (column "BAdr" or "DAdr") on the three lines of the forms. The text
// alone cannot tell a line typed with ", " in it from two lines, so where the split of the text
// would show other lines than were typed, the customer saves keep the typed lines beside it in
// <column>1 .. <column>3; they are shown as long as they still join to the text, and the
// text's own split otherwise.
std::array<QString, 3> CustomerAddressLines(db::Recordset& rs, const QString& column);
// Writes the address text joined from lines onto the current row, with the lines kept beside it
// as CustomerAddressLines reads them: written only where a reload would not show these lines
// again (a line that does not fit its column keeps none, the text still holds it all) or where
// an address changed from lines that no longer join to it, so a save with nothing changed
// writes them as they were. The customer form's lines are the customer's own (ownLines); an
// order form shows an order's lines, so its save changes the kept lines only when it changes
// the text.
void WriteCustomerAddress(db::Recordset& rs, const QString& column, const std::array<QString, 3>& lines,
                          bool ownLines);

// ---- Search copies -----------------------------------------------------------------------------

// A postcode's search copy: every space removed.
QString PostcodeSearchCopy(const QString& postcode);
// A telephone or mobile number's search copy: its digits alone, in order.
QString PhoneSearchCopy(const QString& number);

// Writes the search copies of the row being added or edited from the values it is about to
// store: BPcFind, BTelFind, BMobFind (Customers, and the order rows that carry them), PcFind,
// TelFind, MobFind (Suppliers).
// Every writer of a searched column calls it just before Update. A recordset that holds a
// searched column but not its copy is a programming fault (std::logic_error): the copy could
// not be kept in step.
void KeepSearchCopies(db::Recordset& rs);
// The same for one column just written (nothing for a column without a search copy).
void KeepSearchCopy(db::Recordset& rs, const QString& column);

// ---- Searches ----------------------------------------------------------------------------------

enum class SearchRule { AsTyped,
                        Postcode,
                        Digits };

struct SearchField {
    QString column; // the column compared
    QString header; // the picker's heading for it (as the callers have always named it)
    SearchRule rule;
};

struct Search {
    QString table; // "Customers" or "Suppliers"
    QString column;
    QString header;
    QString value; // the typed text under the field's rule
    QString orderBy; // the column the rows come in order of
    int field = 0; // the position of the text searched among the texts given
};

// Reference, contact, company, postcode, address line 1, telephone, mobile, e-mail.
const std::vector<SearchField>& CustomerSearchFields();
// Reference, contact, company, postcode, address line 1, telephone, mobile.
const std::vector<SearchField>& SupplierSearchFields();

// The search of the first non-empty text (texts in the order of the fields); nullopt when all
// are empty.
std::optional<Search> CustomerSearch(const QStringList& texts);
std::optional<Search> SupplierSearch(const QStringList& texts);

// The rows of the company database given whose column starts with the value (letter case
// ignored), in the search's order.
std::unique_ptr<db::Recordset> OpenSearch(db::Database& d, const Search& search);

// ---- Customers ---------------------------------------------------------------------------------

// What the customer form shows and saves of a row (the addresses as their three lines).
struct CustomerDetails {
    int32_t customersNo = 0;
    QString cuRef;
    QString bContact, bName;
    std::array<QString, 3> bAdr;
    QString bPc, bTel, bFax, bMob, bEmail;
    QString dContact, dName;
    std::array<QString, 3> dAdr;
    QString dPc, dTel, dFax, dMob, dEmail;
    bool smLorry = false, diffDel = false, onHold = false, useWB = false, account = false;
    QString acCustRef, acNomCode, creditLimit, prBand, vatCode, premiseLic, msg;
    int32_t pymType = 0;
    double bal = 0; // shown only
    QString created, upd; // shown only
    QString stamp; // CustomerStamp of the row as read; the save compares it with the stored row
};

// The one declaration of a customer: the column each field is read from and written to and the
// control of the customer form that shows it. The payment type is shown by its description and
// the balance and time stamps as the form words them, at the form's edge.
const core::RecordColumns<CustomerDetails>& CustomerDetailsColumns();
// The columns of Customers the declaration leaves out, each with the reason.
const std::vector<core::UnboundColumn>& CustomerUnboundColumns();

// A fingerprint of the columns the customer form edits, as read into c: the balance, the last
// order and the time stamps play no part, so orders saved for the customer meanwhile do not
// count as a change.
QString CustomerStamp(const CustomerDetails& c);

// The entry limit of a customer form box by its control ("txtBContact" 50, "cboCustRef" 10, an
// address line 255 ...), as CustomerDetailsColumns declares it: what the box takes and a save
// accepts; 0 for a box without one.
int CustomerFieldWidth(const QString& control);

// The current row of a Customers recordset (every column).
CustomerDetails ReadCustomer(db::Recordset& rs);
// The first row with the reference; nullopt when none has it, and for a reference with
// invisible or full-width characters (core::HasLookAlikeCharacters), which a server's compare
// would match to another reference where a file's would not.
std::optional<CustomerDetails> LoadCustomer(db::Database& d, const QString& cuRef);

// The first field whose text does not fit its column, as a message naming the field; "" when
// every field fits. An empty reference, and one with look-alike characters, are refused too.
QString CheckCustomer(const CustomerDetails& c);

enum class SaveOutcome { Saved,
                         Refused,
                         Changed, // another station changed the row since it was read: nothing written
                         Taken, // the reference is another row's: nothing written
                         Gone }; // no row is stored as loaded under the reference: nothing written
struct SaveResult {
    SaveOutcome outcome;
    QString message; // why it was refused or changed; Taken and Gone are worded by the form
};

// A row of a table as stored before a save, so that its time stamp column is stamped only when
// the save changes the row (a Null and "" being one value). A Null key is a row being added:
// nothing to stamp.
class RowBeforeSave {
public:
    RowBeforeSave(db::Database& d, const QString& table, const QString& keyColumn, const vb::Variant& key);
    // Sets the column to stamp when the row no longer holds what it held before.
    void StampIfChanged(const QString& column, const QString& stamp) const;

private:
    QString stored() const;
    db::Database& m_db;
    QString m_table, m_keyColumn;
    vb::Variant m_key;
    QString m_before;
};

// A customer's row before a save: its Upd is the stamp.
class CustomerBeforeSave : public RowBeforeSave {
public:
    CustomerBeforeSave(db::Database& d, const vb::Variant& customersNo)
        : RowBeforeSave(d, QStringLiteral("Customers"), QStringLiteral("CustomersNo"), customersNo)
    {
    }
    void StampIfChanged(const QString& stamp) const { RowBeforeSave::StampIfChanged(QStringLiteral("Upd"), stamp); }
};

// Saves the form's values under the save lock taken as station, deciding from what is stored
// then: isNew adds a row under the reference, Taken when a row holds it already; otherwise the
// row loaded (c.customersNo) is edited, and only it: Taken when that row no longer carries the
// reference and another row does, Gone when no row does (deleted meanwhile), Changed when its
// edited columns are no longer as read (c.stamp). Created (on a new row) and Upd are the
// current time as "dd/MM/yyyy hh:mm", Upd on an edited row only when the save changes it (a
// Null and "" being one value); Bal, LastSO and the columns the form does not show are left
// alone. Nothing is written when a check refuses.
SaveResult SaveCustomer(db::Database& d, const QString& station, const CustomerDetails& c, bool isNew);

// Whether any order belongs to the customer: by its reference (when not empty) or its number.
bool CustomerHasOrders(db::Database& d, int32_t customersNo);
// Deletes the customer of that number, and only it; false (nothing deleted) when it has
// orders or is gone.
bool DeleteCustomer(db::Database& d, int32_t customersNo);

// Adds an empty customer row (CuRef "", Created now) and returns its CustomersNo.
int32_t NewCustomerNo(db::Database& d);

// ---- Customers on account ----------------------------------------------------------------------

enum class AccountView { OnAccount,
                         NonAccount,
                         Both };

struct AccountLine {
    int32_t customersNo = 0;
    QString cuRef, company, contact, address;
    bool account = false;
};

// Customers with a reference in reference order, for the view; company and contact "-" when
// empty; address "<BAdr>, <BPc>".
std::vector<AccountLine> ListAccountCustomers(db::Database& d, AccountView view);

// The same lines read a batch at a time, so that a list of every customer fills while its
// window answers.
class AccountListing {
public:
    AccountListing(db::Database& d, AccountView view);
    ~AccountListing();
    AccountListing(const AccountListing&) = delete;
    AccountListing& operator=(const AccountListing&) = delete;
    // Up to n further lines; fewer once the listing has ended.
    std::vector<AccountLine> next(size_t n);

private:
    std::unique_ptr<db::Recordset> m_rs;
};
// Writes the customer's Account flag at once; false when the customer is gone.
bool SetCustomerAccount(db::Database& d, int32_t customersNo, bool onAccount);

// ---- Suppliers ---------------------------------------------------------------------------------

struct SupplierDetails {
    int32_t supplierNo = 0; // the row shown (0: none)
    QString supplierRef;
    QString contact, name;
    std::array<QString, 3> adr;
    QString pc, tel, fax, mob;
    QString limit; // the Limit box's text: a money amount ("£" and "," allowed), empty 0
    QString msg, txfrID, prBand;
    double bal = 0; // shown only
    QString stamp; // SupplierStamp of the row as read; the save compares it with the stored row
};

// The one declaration of a supplier: the column each field is read from and written to, the
// control of the supplier form that shows it, the most characters it takes and its caption in a
// refusal. The address is shown on three lines and stored joined; the balance is shown only.
const core::RecordColumns<SupplierDetails>& SupplierColumns();
// The columns of Suppliers the declaration leaves out, each with the reason.
const std::vector<core::UnboundColumn>& SupplierUnboundColumns();

// The entry limit of a supplier form box by its control ("cboSuppRef" 10, "txtBContact" 50, an
// address line 60 ...), as SupplierColumns declares it: what the box takes and a save accepts;
// 0 for a box without one.
int SupplierFieldWidth(const QString& control);

// A fingerprint of the columns the supplier form edits, as read into s: the balance and the
// time stamps the weighbridge keeps play no part.
QString SupplierStamp(const SupplierDetails& s);

SupplierDetails ReadSupplier(db::Recordset& rs);
// As LoadCustomer, for Suppliers.
std::optional<SupplierDetails> LoadSupplier(db::Database& d, const QString& supplierRef);
QString CheckSupplier(const SupplierDetails& s);
// As SaveCustomer, for Suppliers (the row loaded is s.supplierNo, as read s.stamp): time stamps
// "dd/MM/yyyy hh:mm:ss", Upd on an edited row only when the save changes it; Bal is never
// written.
SaveResult SaveSupplier(db::Database& d, const QString& station, const SupplierDetails& s, bool isNew);
// The balance box: "£ " and the balance with its pence ("£ 2.50", "£ 1,234.05") when above 0;
// "" otherwise.
QString SupplierBalanceText(double bal);
// Every SupplierRef in the order given ("" for the database's own order).
QStringList ListSupplierRefs(db::Database& d, bool sorted);

// ---- The web map -------------------------------------------------------------------------------

// What the map buttons open: the postcode (trimmed) when it has 5 characters or more, else the
// trimmed address lines joined by "," (empty ones left out); ",UK" added unless the text holds
// "UK" in any case.
QString MapAddress(const QString& postcode, const std::array<QString, 3>& lines);
// The map address of corvane.ini with "&q=<address>&z=<zoom>", or with the station's route
// setting "Y", "&saddr=<base postcode>&daddr=<address>&z=<zoom>"; in the address spaces become
// "+" and commas "%2c", and anything else that would end the parameter is escaped.
QString MapRouteUrl(const QString& address);
// The forms' Map buttons (commands.cpp): opens MapRouteUrl in the default browser; without a web
// map address it says so instead.
void ShowMapRoute(const QString& address);

} // namespace customers
