/*
 * Turns the compiled-in DDL scripts into databases. Scripts are read from resources, split into
 * statements and run in order, and the failing statement is named in the error. CreateDatabase
 * builds one file or server database inside a single transaction and undoes it on failure.
 * CreateCompanyDatabases builds the company, misc and update databases in turn and removes those
 * it made when a later one fails. The table and index lists are read back out of the scripts by
 * pattern, so that upgrades add only what a database lacks.
 */
#include "schema/schema.h"
#include "schema/companydb.h"
#include "schema/serverdb.h"

#include "db/database.h"
#include "db/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <algorithm>

// The scripts live in this static library's resources, which must be registered once by name.
static void initSchemaResources()
{
    // Defined outside namespace schema because Q_INIT_RESOURCE cannot be used inside a namespace;
    // the function-local static registers the resources once per process.
    static const bool done = [] { Q_INIT_RESOURCE(schema); return true; }();
    (void)done;
}

namespace schema {

namespace {

QStringList resources(std::initializer_list<const char*> names)
{
    initSchemaResources();
    QStringList out;
    for (const char* n : names)
        out << QStringLiteral(":/schema/") + QLatin1String(n);
    return out;
}

} // namespace

QStringList CvFiles()
{
    // RunScripts executes these in the order listed here.
    return resources({"core.sql", "shell.sql", "refdata.sql", "customers.sql", "sales.sql",
                      "invoicing.sql", "weighbridge.sql", "printing.sql"});
}

QStringList MiscFiles() { return resources({"misc.sql"}); }
QStringList BaseDataFiles() { return resources({"base.sql", "rights.sql"}); }
QStringList DemoDataFiles() { return resources({"demo.sql"}); }
QStringList DemoTicketFiles() { return resources({"demo_tickets.sql"}); }

QStringList SplitStatements(const QString& text)
{
    QStringList out;
    QString current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Removes the "\r" of CRLF line ends from the text kept in the statement; trimmed() alone
        // would hide it only from the tests.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Only whole-line comments are dropped; a "--" after code on the same line stays in the
        // statement.
        if (trimmed.startsWith(QLatin1String("--")))
            continue;
        if (trimmed.endsWith(QLatin1Char(';'))) {
            // Keep the line's own text up to (not including) its final ";".
            int end = line.lastIndexOf(QLatin1Char(';'));
            current += line.left(end);
            const QString stmt = current.trimmed();
            if (!stmt.isEmpty())
                out << stmt;
            current.clear();
        } else {
            current += line;
            current += QLatin1Char('\n');
        }
    }
    // Text after the last ";" still counts as a statement, so a script need not end with one.
    const QString rest = current.trimmed();
    if (!rest.isEmpty())
        out << rest;
    return out;
}

QStringList ReadStatements(const QString& path)
{
    initSchemaResources();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Cannot read the schema script %1").arg(path));
    // Scripts are decoded as UTF-8.
    return SplitStatements(QString::fromUtf8(f.readAll()));
}

void RunScripts(db::Database& database, const QStringList& scripts)
{
    for (const QString& script : scripts) {
        const QStringList statements = ReadStatements(script);
        for (int i = 0; i < statements.size(); ++i) {
            try {
                database.Execute(statements[i]);
            } catch (const db::DbError& e) {
                // The number counts split statements from 1, not lines, so comment lines do not
                // count; the statement's text travels with the error, and statements already run
                // are left to the caller's transaction.
                throw db::DbError(QStringLiteral("%1, statement %2: %3")
                                      .arg(QFileInfo(script).fileName())
                                      .arg(i + 1)
                                      .arg(e.message()),
                                  statements[i]);
            }
        }
    }
}

namespace {

const QRegularExpression& createIndex()
{
    // Captures the index name and then the table name, with or without square brackets; UNIQUE is
    // optional and letter case is ignored.
    static const QRegularExpression re(QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+\\[?(\\w+)\\]?\\s+ON\\s+\\[?(\\w+)\\]?"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QStringList IndexStatements()
{
    QStringList out;
    // Each call reads every cv script again; statements are already trimmed, so the anchored
    // pattern matches only those that begin with CREATE INDEX.
    for (const QString& script : CvFiles())
        for (const QString& statement : ReadStatements(script))
            if (createIndex().match(statement).hasMatch())
                out << statement;
    return out;
}

QStringList AddMissingIndexes(db::Database& database)
{
    // The indexes each table has, by the names they were made with, in upper case.
    QHash<QString, QSet<QString>> indexes;
    for (auto& td : database.TableDefs()) {
        // Linked tables get no entry in the map, so the loop below never makes indexes on them.
        if (td->IsLink())
            continue;
        QSet<QString>& names = indexes[td->Name().toUpper()];
        for (const db::IndexDef& ix : td->Indexes())
            names.insert(ix.name.toUpper());
    }
    QStringList made;
    for (const QString& statement : IndexStatements()) {
        const QRegularExpressionMatch m = createIndex().match(statement);
        const QString index = m.captured(1), table = m.captured(2);
        const auto have = indexes.constFind(table.toUpper());
        // Names are compared in upper case; an index that exists under the same name is skipped
        // whatever its columns, and so is one whose table is missing.
        if (have == indexes.constEnd() || have->contains(index.toUpper()))
            continue;
        database.Execute(statement);
        // The entry uses the scripts' spelling of the table and index names.
        made << table + QLatin1Char('.') + index;
    }
    return made;
}

namespace {

const QRegularExpression& createTable()
{
    // Leading blanks are allowed; the name is letters, digits and underscores, bracketed or bare.
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\\[?([A-Za-z0-9_]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

QStringList tablesOf(const QStringList& scripts)
{
    QStringList out;
    for (const QString& script : scripts)
        for (const QString& statement : ReadStatements(script))
            if (const QRegularExpressionMatch m = createTable().match(statement); m.hasMatch())
                out << m.captured(1);
    return out;
}

} // namespace

QStringList CompanyTables()
{
    // Computed from the scripts on the first call only; later calls return the cached list.
    static const QStringList tables = tablesOf(CvFiles());
    return tables;
}

QStringList MiscTables()
{
    static const QStringList tables = tablesOf(MiscFiles());
    return tables;
}

QStringList AddMissingMiscTables(db::Database& database)
{
    QStringList made;
    db::Transaction tx(database);
    for (const QString& script : MiscFiles())
        for (const QString& statement : ReadStatements(script)) {
            const QRegularExpressionMatch m = createTable().match(statement);
            // Statements other than CREATE TABLE are skipped, so misc.sql's indexes and rows are
            // never run here; an existing table, found by name, is left as it is.
            if (!m.hasMatch() || database.TableDefs().Find(m.captured(1)))
                continue;
            database.Execute(statement);
            made << m.captured(1);
        }
    tx.Commit();
    return made;
}

void CreateDatabase(const QString& path, const QStringList& ddlResources)
{
    // On a server the database is made first, or one made empty for the company is taken.
    const bool onServer = db::IsServerName(path);
    // Whether PrepareEmptyServerDatabase made the database decides below whether a failure drops
    // it or only empties it.
    const bool madeOnServer = onServer && PrepareEmptyServerDatabase(path);
    std::shared_ptr<db::Database> database;
    try {
        database = db::Database::Create(path);
        // One transaction for the whole file: a new file nobody else has open, and without it
        // every statement waits for its own sync to disk.
        db::Transaction tx(*database);
        RunScripts(*database, ddlResources);
        tx.Commit();
    } catch (...) {
        // The handle is closed and released before the file is removed or the server database is
        // dropped; the same exception then goes on.
        if (database)
            database->Close();
        database.reset();
        if (madeOnServer)
            DropServerDatabase(path);
        else if (onServer)
            ClearServerDatabase(path);
        else
            QFile::remove(path);
        throw;
    }
    // Closed on success too, so the caller never gets an open handle.
    database->Close();
}

void CreateCompanyDatabases(const QString& folder, bool withDemoData, const QString& serverDatabase)
{
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        throw db::DbError(QStringLiteral("Cannot create the company folder %1").arg(folder));

    const QString cv = serverDatabase.isEmpty() ? dir.filePath(CvFileName) : serverDatabase;
    // For a server name MiscDatabaseName returns cv itself, which makes miscApart false and puts
    // the misc tables in the server database.
    const QString misc = MiscDatabaseName(dir.path() + QLatin1Char('/'), cv);
    const QString update = dir.filePath(UpdateFileName);
    // All three names are checked before anything is written, so an existing file leaves the
    // folder untouched; server names are not checked here.
    for (const QString& f : {cv, misc, update})
        if (!db::IsServerName(f) && QFileInfo::exists(f))
            throw db::DbError(QStringLiteral("The database %1 already exists").arg(f));

    // Tables first, then base rows, then demo rows when asked; the misc scripts come last when
    // they share the database.
    QStringList cvScripts = CvFiles() + BaseDataFiles();
    if (withDemoData)
        cvScripts += DemoDataFiles();
    const bool miscApart = misc != cv;
    if (!miscApart)
        cvScripts += MiscFiles();

    // Made in turn; a failure removes what this call made, so a retry starts clean.
    QStringList made;
    try {
        CreateDatabase(cv, cvScripts);
        // A database is added to made only once it is fully built; a failure inside CreateDatabase
        // is undone there.
        made << cv;
        if (miscApart) {
            CreateDatabase(misc, MiscFiles());
            made << misc;
        }
        // cv_update.mdb is never added to made: when it fails, CreateDatabase has already cleaned
        // it up, and the loop removes the other two.
        CreateDatabase(update, CvFiles());
    } catch (...) {
        for (const QString& f : made) {
            if (db::IsServerName(f))
                DropServerDatabase(f);
            else
                QFile::remove(f);
        }
        throw;
    }
}

void AddDemoOrders(db::Database& cv)
{
    struct Order {
        const char* cuRef;
        // dDays and cDays are day offsets from today for delivery and collection.
        int typesNo, status, dDays;
        int cDays; // 99: no collection date
        int dLorry, cLorry, colReq;
        bool onRoad, smLorry;
        const char* notes;
        // A cash sale's buyer, typed on the order: the house account has no address of its own.
        const char* bContact = nullptr;
        const char* bAdr = nullptr;
        const char* bPc = nullptr;
        const char* bTel = nullptr;
    };
    const Order orders[] = {
        {"ACME01", 4, 5, 0, 99, 1, 1, 0, false, false, "Place on drive"},
        {"JONESR", 2, 10, 0, 99, 2, 1, 0, true, false, "Ring before delivery"},
        {"HILLF01", 3, 5, 2, 99, 1, 1, 0, false, true, "Farm track: small lorry only"},
        {"OAKWOOD", 3, 15, -6, 0, 3, 1, 1, false, false, ""},
        {"ACME01", 4, 15, -10, 3, 2, 1, 2, true, false, "Second skip at the back of the site"},
        {"JONESR", 1, 20, -12, 1, 4, 3, 0, false, false, ""},
        {"HOUSE", 2, 15, -3, 7, 2, 1, 0, false, false, "", "Anne Patel", "5 Brook Street, Northbridge", "NB3 2GH", "01632 960678"},
    };
    const QDate today = QDate::currentDate();
    // Dates are written as dd/MM/yyyy text; an offset of 99 gives an empty string.
    auto day = [&](int days) { return days == 99 ? QString() : today.addDays(days).toString(QStringLiteral("dd/MM/yyyy")); };
    const vb::Variant now = vb::Variant::fromDateTime(QDateTime::currentDateTime());
    db::Transaction tx(cv);
    for (const Order& o : orders) {
        // The ticks are written into the statement: a server takes a value bound into a SELECT's
        // list as text, which a yes/no column refuses.
        auto tick = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
        // The order date is one day before a past or today's delivery, or yesterday for a future
        // one (dDays -10 gives -11, dDays 2 gives -1). Billing fields, and the delivery contact,
        // address, postcode and phones, are copied from the customer's billing columns by CuRef;
        // an unknown CuRef inserts nothing.
        cv.Execute(QStringLiteral(
                        "INSERT INTO So (Ty, [Date], Created, Updated, TypesNo, Status, DDate, DTime, [CDate], DLorry, CLorry, "
                        "ColReq, OnRoad, SmLorry, DNotes, PmtStatus, CuRef, CustRef, CustomersNo, PrBand, BContact, BName, BAdr, "
                        "BPc, BPcFind, BTel, BTelFind, BMob, BMobFind, DDAdr, DContact, DAdr, DPc, DTel, DMob) "
                        "SELECT 'N', ?, ?, ?, ?, ?, ?, 'AM', ?, ?, ?, ?, %1, %2, ?, 5, CuRef, CuRef, CustomersNo, PrBand, BContact, "
                        "BName, BAdr, BPc, BPcFind, BTel, BTelFind, BMob, BMobFind, False, BContact, BAdr, BPc, BTel, BMob "
                        "FROM Customers WHERE CuRef = ?")
                       .arg(tick(o.onRoad), tick(o.smLorry)),
                    {day(std::min(o.dDays, 0) - 1), now, now, o.typesNo, o.status, day(o.dDays), day(o.cDays), o.dLorry,
                     o.cLorry, o.colReq, QString::fromLatin1(o.notes), QString::fromLatin1(o.cuRef)});
        // Max(So.SoNo) is the order just inserted; GROUP BY folds the join with So into one row.
        // VAT is fixed at code T1 and 20%, so a cost of 100 gives VATAmt 20.
        cv.Execute(QStringLiteral("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Qty, Net, VATCd, VATRate, VATAmt) "
                                   "SELECT Max(So.SoNo), 1, 'S', Types.Description, 1, Types.Cost, 'T1', 20, Types.Cost * 0.2 "
                                   "FROM So, Types WHERE Types.TypesNo = ? GROUP BY Types.Description, Types.Cost"),
                    {o.typesNo});
        // Only the cash sale carries a buyer; its typed details overwrite the latest order's
        // billing and delivery fields, and the Find columns hold them without spaces ("NB3 2GH"
        // becomes "NB32GH").
        if (o.bAdr) {
            const QString pc = QString::fromLatin1(o.bPc), tel = QString::fromLatin1(o.bTel);
            const QString pcFind = QString(pc).remove(QLatin1Char(' ')), telFind = QString(tel).remove(QLatin1Char(' '));
            cv.Execute(QStringLiteral("UPDATE So SET BContact = ?, BAdr = ?, BPc = ?, BPcFind = ?, BTel = ?, BTelFind = ?, "
                                      "DContact = ?, DAdr = ?, DPc = ?, DTel = ? WHERE SoNo = (SELECT Max(SoNo) FROM So)"),
                       {QString::fromLatin1(o.bContact), QString::fromLatin1(o.bAdr), pc, pcFind, tel, telFind,
                        QString::fromLatin1(o.bContact), QString::fromLatin1(o.bAdr), pc, tel});
        }
        // Status 15 or above moves one skip of the type out of the yard, onto or off the road by
        // onRoad; four of the orders above qualify.
        if (o.status >= 15)
            cv.Execute(o.onRoad ? QStringLiteral("UPDATE Types SET InYard = InYard - 1, OnRoad = OnRoad + 1 WHERE TypesNo = ?")
                                 : QStringLiteral("UPDATE Types SET InYard = InYard - 1, OffRoad = OffRoad + 1 WHERE TypesNo = ?"),
                        {o.typesNo});
    }
    // Sets Active for every row of So, not only the orders just added.
    cv.Execute(QStringLiteral("UPDATE So SET Active = SoNo"));
    tx.Commit();
}

} // namespace schema
