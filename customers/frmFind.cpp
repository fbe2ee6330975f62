/*
 * Fills the Find Results picker from the searcher's own recordset and leaves that recordset on the
 * row picked. ListFoundRows feeds the list in batches through core::ListFill. Each list key is the
 * row's number followed by a table letter, which choose strips before it looks up the number.
 * Closing without a choice moves the recordset past its last row, which PickFindResult reads
 * through Eof. OnlySearchTyped briefly empties the searched box to see whether its text is the
 * form's only change.
 */
#include "customers/frmFind.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/listfill.h"
#include "db/db.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QPushButton>

using namespace core;

namespace customers {

namespace {

// Column names differ by table, so one picker serves both Customers and Suppliers rows.
struct RowColumns {
    const char* number; // the row's counter
    const char* letter; // list keys are never plain numbers
    const char* name;
    const char* address;
};

const RowColumns& columnsOf(frmFind::Rows rows)
{
    static const RowColumns customer{"CustomersNo", "C", "BName", "BAdr"};
    static const RowColumns supplier{"SupplierNo", "S", "Name", "Adr"};
    return rows == frmFind::Rows::Suppliers ? supplier : customer;
}

// A column the recordset lacks, or a null value, gives an empty string rather than failing.
QString fieldText(db::Recordset& rs, const QString& column)
{
    db::Field* f = rs.Fields().Find(column);
    return f && !f->isNull() ? f->toString() : QString();
}

} // namespace

frmFind::frmFind(QWidget* owner, db::Recordset& found, const QString& searchField, Rows rows)
    : QDialog(owner), m_found(found), m_searchField(searchField), m_rows(rows)
{
    setObjectName(QStringLiteral("frmFind"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Find Results")));

    const FlatPickList pick = MakeFlatPickList(this, {m_searchField, QStringLiteral("Contact")});
    lvw = pick.lvw;
    cmdOK = pick.ok;
    cmdCancel = pick.cancel;
    // Only the first column (the searched field) gets a fixed width of 2000 twips.
    lvw->setColumnWidth(0, ui::TwipsToPixels(2000));
    CentreWindow(this);

    // The second column is "name, address", or the address alone when the name is empty. The key
    // for CustomersNo 42 is "42C".
    m_fill = ListFoundRows(this, lvw, m_found, [this](db::Recordset& rs) {
        const RowColumns& cols = columnsOf(m_rows);
        const QString name = fieldText(rs, QLatin1String(cols.name));
        const QString address = fieldText(rs, QLatin1String(cols.address));
        return FlatRow{{fieldText(rs, m_searchField), name.isEmpty() ? address : name + QStringLiteral(", ") + address},
                       fieldText(rs, QLatin1String(cols.number)) + QLatin1String(cols.letter)};
    });

    ui::Connect(cmdOK, &QPushButton::clicked, this, [this] { choose(); });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmFind::filling() const
{
    return m_fill->filling();
}

void frmFind::choose()
{
    // Filling moves the shared recordset, so it is stopped before FindFirst places it on the
    // chosen row.
    m_fill->stop();
    if (const int line = lvw->currentRow(); line >= 0) {
        QString key = lvw->key(line).toString();
        // Dropping the letter turns "42C" into "42", which parses to 42.
        key.chop(1);
        bool ok = false;
        const qlonglong number = key.toLongLong(&ok);
        if (ok) {
            // A row gone since the search is not found, and the rows stay at their end: no choice.
            m_found.FindFirst(QStringLiteral("%1=%2").arg(QLatin1String(columnsOf(m_rows).number)).arg(number));
        }
    }
    accept();
}

core::ListFill* ListFoundRows(QDialog* picker, FlatList* list, db::Recordset& found, const std::function<FlatRow(db::Recordset&)>& line,
                              bool firstCurrent)
{
    auto* fill = new core::ListFill(list);
    db::Recordset* rs = &found;
    // An empty recordset is both Bof and Eof, and MoveFirst is skipped for it.
    if (!(rs->Bof() && rs->Eof()))
        rs->MoveFirst();
    fill->start(
        [rs, line](int rows) {
            std::vector<FlatRow> items;
            // Each batch takes up to the requested count of rows and ends early at Eof.
            for (; int(items.size()) < rows && !rs->Eof(); rs->MoveNext())
                items.push_back(line(*rs));
            return items;
        },
        [list, firstCurrent, first = true](long, bool done) mutable {
            // The first batch either selects the first row or fits the columns. Later batches fit
            // the columns only once the fill is done.
            if (first && firstCurrent)
                ShowFirstPick(list);
            else if (first || done)
                FitColumns(list);
            first = false;
        });
    ui::Connect(picker, &QDialog::rejected, fill, [fill, rs] {
        fill->stop();
        if (!rs->Eof()) {
            // MoveLast then MoveNext leaves the recordset at Eof, which PickFindResult reports as
            // no choice.
            rs->MoveLast();
            rs->MoveNext();
        }
    });
    return fill;
}

bool PickFindResult(db::Recordset& found, const QString& searchField, frmFind::Rows rows)
{
    frmFind picker(shell::MainWindow(), found, searchField, rows);
    ui::ExecModal(&picker);
    return !found.Eof();
}

bool OnlySearchTyped(const core::RecordOnScreen& shown, QWidget* searched)
{
    auto* box = qobject_cast<QLineEdit*>(searched);
    if (!box)
        return false;
    // The record's values as they would be without the search text.
    const QSignalBlocker quiet(box);
    // The blocker keeps the clearing and restoring from firing textChanged. The caret is saved so
    // the user's place in the box survives.
    const QString text = box->text();
    const int caret = box->cursorPosition();
    box->setText(QString());
    const bool typed = shown.Changed();
    box->setText(text);
    box->setCursorPosition(caret);
    return !typed;
}

} // namespace customers
