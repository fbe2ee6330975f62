/*
 * Edits the ten rows of Prods at once, each grid line a RecordForm<Product> over its description,
 * cost and VAT code boxes. showStored fills the lines from the rows in ID order and records, per
 * line, the row's ID, its stamp and the values shown. save checks every line, then hands
 * WriteUnlessChanged only the lines whose values differ from that record, each with a stamp reader
 * and a writer. When another station has changed any of them, nothing is written and the user may
 * reload the stored rows.
 */
#include "refdata/frmProds.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordform.h"
#include "core/globals.h"
#include "core/recordonscreen.h"
#include "core/storedstamp.h"
#include "db/db.h"
#include "refdata/listforms.h"
#include "refdata/refrecords.h"
#include "refdata/vat.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace core;

namespace refdata {

namespace {

const QString kByID = QStringLiteral("SELECT * FROM Prods WHERE ID = ?");

// Line index to product code: 0 to 8 give "1" to "9", and 9 gives "A".
QString lineCode(int i) { return i < 9 ? QString::number(i + 1) : QStringLiteral("A"); }

} // namespace

frmProds::frmProds(QWidget* owner) : QDialog(owner)
{
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cost Price"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("VAT Cd"), this), 0, 3);
    for (int i = 0; i < kLines; ++i) {
        grid->addWidget(MakeLabel(this, lineCode(i) + QStringLiteral(":")), i + 1, 0);
        txtDesc[i] = MakeTextBox(this, QStringLiteral("txtDesc_%1").arg(i), 50);
        txtDesc[i]->setMinimumWidth(ui::TwipsToPixels(4600));
        txtCost[i] = MakeNumberBox(this, QStringLiteral("txtCost_%1").arg(i));
        cboVCd[i] = MakeComboBox(this, QStringLiteral("cboVCd_%1").arg(i), QString(), 10);
        grid->addWidget(txtDesc[i], i + 1, 1);
        grid->addWidget(txtCost[i], i + 1, 2);
        grid->addWidget(cboVCd[i], i + 1, 3);
        grid->setColumnStretch(1, 1);

        QLineEdit* cost = txtCost[i];
        // Select the whole price on entry (after the click that gave the focus has placed the caret).
        OnGotFocus(cost, [cost] { QTimer::singleShot(0, cost, [cost] { cost->selectAll(); }); });
        // Leaving a price shows it as the money it is read as; text that is no amount stays
        // as typed, for Save to refuse.
        OnLostFocus(cost, [cost] {
            // A price read as money is rewritten in the display format, e.g. 1234.5 shows as
            // "1,234.50".
            if (const std::optional<double> v = BoxNumber(cost->text(), FieldKind::Money))
                cost->setText(vb::Format(*v, QStringLiteral("###,###.00")));
        });
    }
    cmdHelp = MakeButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdHelp, cmdSave, cmdClose})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    MakeFixedDialog(this);

    OpenRefForm(this, QStringLiteral("frmProds"), QStringLiteral("Common Products List"));
    for (QComboBox* c : cboVCd) {
        FillVATCombo(*gDB, c, QStringLiteral("VATCode"));
        // Each VAT box is filled, then left with no entry chosen.
        c->setCurrentIndex(-1);
    }
    for (int i = 0; i < kLines; ++i) {
        m_lines[size_t(i)] = std::make_unique<core::RecordForm<Product>>(this, ProductColumns(), FormLine{i, lineCode(i)});
        m_lines[size_t(i)]->LimitToColumns(*gDB, QStringLiteral("Prods"));
    }
    showStored();

    ui::Connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    ui::Connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
}

void frmProds::showStored()
{
    // Each line is stamped from the very read it shows, so a save can tell another station's
    // change to its product since.
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Prods ORDER BY ID"));
    for (int i = 0; i < kLines; ++i) {
        ReadLine& read = m_read[size_t(i)];
        read = {};
        // Lines beyond the stored rows show an empty Product and keep no ID, so save never writes
        // them.
        if (rs->Eof()) {
            m_lines[size_t(i)]->Show(Product{});
        } else {
            const Product product = ReadRecord(*rs, ProductColumns());
            m_lines[size_t(i)]->Show(product);
            read.id = product.id;
            read.stamp = RowStamp(*rs);
            rs->MoveNext();
        }
        // The values are taken from the boxes after Show, so save compares what was displayed with
        // what is displayed now.
        read.values = m_lines[size_t(i)]->Values();
    }
}

void frmProds::save()
{
    // A single line failing its check stops the save before any row is touched.
    for (const auto& line : m_lines)
        if (!line->Check(QStringLiteral("Common Products List")))
            return;
    // Only the lines changed here are written, all of them or none, and none over another
    // station's change to its product since it was read.
    std::vector<ReadBack> changed;
    for (int i = 0; i < kLines; ++i) {
        const ReadLine& read = m_read[size_t(i)];
        const RecordForm<Product>& line = *m_lines[size_t(i)];
        if (!read.id || line.Values() == read.values)
            continue;
        const int id = *read.id;
        changed.push_back({QStringLiteral("Product ") + lineCode(i), read.stamp,
                           [id] { return StoredStamp(*gDB, {kByID}, {vb::Variant(id)}); },
                           [&line, id] {
                               // The writer holds the line by reference, valid while the dialog
                               // owns m_lines; it re-reads the row, lets the line overwrite the
                               // product from its boxes, and writes it back.
                               auto rs = gDB->OpenRecordset(kByID, {vb::Variant(id)});
                               Product product = ReadRecord(*rs, ProductColumns());
                               line.Read(product);
                               rs->Edit();
                               WriteRecord(*rs, product, ProductColumns());
                               rs->Update();
                           }});
    }
    // Returns the labels of the rows whose stamps moved since they were read; a non-empty list
    // means nothing was written.
    const QStringList stale = WriteUnlessChanged(*gDB, gStationID, changed);
    if (!stale.isEmpty()) {
        // Whether or not the user takes the stored rows, the dialog stays open; only a full write
        // closes it.
        if (TakeStored(ChangedElsewhereMessage(stale), AppTitle() + QStringLiteral(": Common Products List")))
            showStored();
        return;
    }
    accept();
}

} // namespace refdata
