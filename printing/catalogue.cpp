/*
 * Builds, stores and uses the merge-field catalogue. MergeFieldsFromSchema reads the column
 * definitions of the tables CatalogueTables lists and appends the three order totals, and
 * WriteMergeFields stores those entries in MM_Fields. BuildTicketDataTemplate reads MM_Fields back
 * through ReadMergeFields and makes one str_ticketdata column per entry, so it must run after the
 * write. DeliverMergeFields opens both databases by name and runs the whole chain;
 * RebuildMergeCatalogue does the same on an open company and asks before making the template
 * table.
 */
#include "printing/catalogue.h"

#include "core/dbhelpers.h"
#include "core/globals.h"
#include "printing/merge.h"
#include "printing/printdb.h"
#include "sys/paths.h"
#include "ui/modal.h"

#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace printing {

namespace {

// The add step checks the count before it stores each entry, so it throws on the 3,277th.
constexpr int kMaxEntries = 3276; // display orders 10 .. 32,760 fit 16 bits

// A column is left out in three cases: it is an auto-increment counter in any table other than SO
// and Tipping, its name ends in Find in any case, or its description contains [DNI].
bool excluded(const QString& table, const db::Field& f)
{
    const bool counter = (f.Attributes() & db::dbAutoIncrField) != 0;
    if (counter && table != QLatin1String("SO") && table != QLatin1String("Tipping"))
        return true;
    if (f.Name().endsWith(QLatin1String("Find"), Qt::CaseInsensitive))
        return true;
    return f.Description().contains(QLatin1String("[DNI]"));
}

int32_t columnSize(const db::Field& f)
{
    // A memo has no width of its own; it is given the widest text column's.
    return f.Type() == db::dbMemo ? 255 : f.Size();
}

// A Ref no earlier entry has (compared without case): the plain one, else the DataField, else
// the DataField numbered.
QString uniqueRef(const QString& plain, const QString& dataField, QSet<QString>& used)
{
    // For example, Lorries gives LOReg first. Lorries2's Reg then finds LOREG already used and
    // takes LO2_Reg, and if that were taken too it would take LO2_Reg2, then LO2_Reg3. Refs are
    // kept upper-cased in used, so a difference in case never counts as a new marker.
    QString ref = plain;
    if (used.contains(ref.toUpper()))
        ref = dataField;
    for (int n = 2; used.contains(ref.toUpper()); ++n)
        ref = dataField + QString::number(n);
    used.insert(ref.toUpper());
    return ref;
}

int jetTypeOf(const QString& typeName)
{
    // The name is trimmed and compared without case, so " TEXT" and "Text" both give a text
    // column.
    const QString t = typeName.trimmed().toLower();
    if (t == QLatin1String("boolean"))
        return db::dbBoolean;
    if (t == QLatin1String("byte"))
        return db::dbByte;
    if (t == QLatin1String("date/time"))
        return db::dbDate;
    if (t == QLatin1String("integer"))
        return db::dbInteger;
    if (t == QLatin1String("long"))
        return db::dbLong;
    if (t == QLatin1String("text"))
        return db::dbText;
    if (t == QLatin1String("memo"))
        return db::dbMemo;
    // Double, and the number types without a column kind of their own (Currency, Single ...):
    // a double holds their values.
    return db::dbDouble;
}

} // namespace

const std::vector<CatalogueTable>& CatalogueTables()
{
    // The list is built on the first call. Its order decides the order of the catalogue entries
    // and so their Field numbers.
    static const std::vector<CatalogueTable> tables = {
        {"Comp", "CO"},
        {"Customers", "CU"},
        {"Lorries", "LO"},
        {"Lorries2", "LO2"},
        {"PmtTypes", "PT"},
        {"SO", "SO"},
        {"SOItems", "SOI"},
        {"SO_Waste", "SOW"},
        {"Types", "TY"},
        {"Tipping", "TI"},
    };
    return tables;
}

std::vector<MergeField> MergeFieldsFromSchema(db::Database& cv)
{
    std::vector<MergeField> out;
    QSet<QString> used;
    // Numbers follow the order entries are added, with the display order ten times the number: the
    // fifth entry gets Field 5 and DispOrd 50.
    auto add = [&](MergeField f) {
        if (int(out.size()) >= kMaxEntries)
            throw db::DbError(QStringLiteral("The catalogue holds at most %1 fields.").arg(kMaxEntries));
        f.field = int16_t(out.size() + 1);
        f.dispOrd = int16_t(f.field * 10);
        out.push_back(std::move(f));
    };

    db::TableDefs& defs = cv.TableDefs();
    for (const CatalogueTable& t : CatalogueTables()) {
        const QString name = QString::fromLatin1(t.name);
        db::TableDef* td = defs.Find(name);
        // Only a table stored under exactly this name takes part.
        if (!td || td->Name() != name)
            continue;
        for (db::Field& col : td->Fields()) {
            if (excluded(name, col))
                continue;
            MergeField f;
            f.tableName = name;
            f.fieldName = col.Name();
            f.dataField = QString::fromLatin1(t.prefix) + QLatin1Char('_') + col.Name();
            // For example, a Comp column Name of size 50 with no description gives Ref CoName,
            // DataField CO_Name, description "Comp: Name", width 50 and DefW 50. A Byte column of
            // size 1 gets width 10 but keeps DefW 1.
            f.ref = uniqueRef(name.left(2) + col.Name(), f.dataField, used);
            const QString desc = col.Description();
            f.description = name.left(4) + QStringLiteral(": ") + (desc.isEmpty() ? col.Name() : desc);
            // A yes/no column becomes type Text with width 10 whatever its size, so its
            // ticket-data column is a 10-character text column; DefW still takes the column's
            // size.
            const bool yesNo = col.Type() == db::dbBoolean;
            f.type = yesNo ? QStringLiteral("Text") : core::FieldTypeName(QString::number(col.Type()));
            const int32_t size = columnSize(col);
            f.width = yesNo ? 10 : std::max<int32_t>(size, 10);
            f.defW = size;
            add(std::move(f));
        }
    }
    const std::pair<const char*, const char*> totals[] = {{"SOOrderNet", "Total Order Nett Value"},
                                                          {"SOOrderVat", "Total Order VAT Amount"},
                                                          {"SOOrderTotal", "Total Order Value"}};
    const char* const totalFields[] = {"SO_OrderNet", "SO_OrderVAT", "SO_OrderTotal"};
    // The totals come after every table column. They have no table or column name, and each takes
    // width 20 and DefW 10.
    for (int i = 0; i < 3; ++i) {
        MergeField f;
        f.dataField = QString::fromLatin1(totalFields[i]);
        f.ref = uniqueRef(QString::fromLatin1(totals[i].first), f.dataField, used);
        f.description = QString::fromLatin1(totals[i].second);
        f.type = QStringLiteral("Text");
        f.width = 20;
        f.defW = 10;
        add(std::move(f));
    }
    return out;
}

void WriteMergeFields(db::Database& cv, const std::vector<MergeField>& fields)
{
    db::Transaction tx(cv);
    // All old rows are removed before the new ones are added, so a column gone from the schema
    // leaves no row behind.
    cv.Execute(QStringLiteral("DELETE * FROM MM_Fields"));
    auto rs = cv.OpenRecordset(QStringLiteral("MM_Fields"));
    for (const MergeField& f : fields) {
        rs->AddNew();
        (*rs)[QStringLiteral("Field")] = vb::Variant(int(f.field));
        (*rs)[QStringLiteral("Ref")] = vb::Variant(f.ref);
        (*rs)[QStringLiteral("DispOrd")] = vb::Variant(int(f.dispOrd));
        (*rs)[QStringLiteral("DefW")] = vb::Variant(int(f.defW));
        (*rs)[QStringLiteral("Description")] = vb::Variant(f.description);
        (*rs)[QStringLiteral("TableName")] = vb::Variant(f.tableName);
        (*rs)[QStringLiteral("FieldName")] = vb::Variant(f.fieldName);
        (*rs)[QStringLiteral("DataField")] = vb::Variant(f.dataField);
        (*rs)[QStringLiteral("Type")] = vb::Variant(f.type);
        (*rs)[QStringLiteral("Width")] = vb::Variant(int(f.width));
        rs->Update();
    }
    rs->Close();
    tx.Commit();
}

std::vector<MergeField> ReadMergeFields(db::Database& cv)
{
    std::vector<MergeField> out;
    for (const db::RowValues& r : Rows(cv, QStringLiteral("SELECT * FROM MM_Fields ORDER BY [Field]"))) {
        MergeField f;
        f.field = int16_t(r[QStringLiteral("Field")].toLong());
        f.ref = r.Text(QStringLiteral("Ref"));
        f.description = r.Text(QStringLiteral("Description"));
        f.tableName = r.Text(QStringLiteral("TableName"));
        f.fieldName = r.Text(QStringLiteral("FieldName"));
        f.dataField = r.Text(QStringLiteral("DataField"));
        f.type = r.Text(QStringLiteral("Type"));
        f.width = int32_t(r[QStringLiteral("Width")].toLong());
        f.dispOrd = int16_t(r[QStringLiteral("DispOrd")].toLong());
        f.defW = int32_t(r[QStringLiteral("DefW")].toLong());
        out.push_back(std::move(f));
    }
    return out;
}

void BuildTicketDataTemplate(db::Database& cv, db::Database& misc)
{
    const QString table = QStringLiteral("str_ticketdata");
    auto td = misc.CreateTableDef(table);
    QSet<QString> names;
    for (const MergeField& f : ReadMergeFields(cv)) {
        // A blank DataField, or one seen twice when compared without case, throws before the misc
        // database is changed.
        const QString name = f.dataField.trimmed();
        if (name.isEmpty())
            throw db::DbError(QStringLiteral("Merge field %1 has no ticket-data column.").arg(f.field));
        if (names.contains(name.toUpper()))
            throw db::DbError(QStringLiteral("The ticket-data column %1 is named twice.").arg(name));
        names.insert(name.toUpper());
        const int type = jetTypeOf(f.type);
        // Only text columns take a size, which is the entry's width held to 1..255: width 300
        // gives 255 and width 0 gives 1. Every other type is passed a size of 0.
        db::Field col = td->CreateField(name, type, type == db::dbText ? std::clamp<int32_t>(f.width, 1, 255) : 0);
        // Text and memo columns accept an empty string, so a blank value can be written to them.
        if (type == db::dbText || type == db::dbMemo)
            col.SetAllowZeroLength(true);
        td->Fields().Append(col);
    }
    db::Transaction tx(misc);
    if (misc.TableDefs().Find(table))
        misc.TableDefs().Delete(table);
    misc.TableDefs().Append(std::move(td));
    tx.Commit();
}

void DeliverMergeFields(const QString& cvPath, const QString& miscPath)
{
    // A server database name is passed on as it is; a file name is first made native.
    const auto open = [](const QString& name) { return db::Database::Open(db::IsServerName(name) ? name : sys::NativePath(name)); };
    auto cv = open(cvPath);
    auto misc = open(miscPath);
    WriteMergeFields(*cv, MergeFieldsFromSchema(*cv));
    // This step reads MM_Fields back, so it has to follow the write above.
    BuildTicketDataTemplate(*cv, *misc);
    misc->Close();
    cv->Close();
}

void RebuildMergeCatalogue(db::Database& cv, const QString& miscFile, const core::Ask& newTemplateTable)
{
    // The catalogue is rewritten before the question is asked, so answering No still leaves the
    // new MM_Fields in place, with No as the default button.
    WriteMergeFields(cv, MergeFieldsFromSchema(cv));
    // Merges read the catalogue afresh from now on.
    DropCatalogueQuery();
    if (newTemplateTable({QStringLiteral("Do you want to create a new Mail Merge Template Table (str_ticketdata)?"),
                          ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, core::gAppTitle})
        != ui::vbYes)
        return;
    auto misc = OpenMisc(miscFile);
    try {
        BuildTicketDataTemplate(cv, *misc);
    } catch (...) {
        // misc is closed before the error goes on to the caller.
        misc->Close();
        throw;
    }
    misc->Close();
}

} // namespace printing
