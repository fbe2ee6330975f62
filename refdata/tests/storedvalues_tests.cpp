// What the reference forms store is what they show: values typed into the real forms offscreen,
// read back from the database; number boxes that hold no number refused with a message naming
// the field; rows without their key fields not saved; the row save and the Lorries2 rebuild in
// one transaction; Waste Transfer Out's Close taking its frame with it.
#include "refforms_fixture.h"

#include "core/formhelpers.h"
#include "core/subsystems.h"
#include "refdata/frmDisposalSite.h"
#include "refdata/frmLorry.h"
#include "refdata/frmProds.h"
#include "refdata/frmSkipsTypes.h"
#include "refdata/frmTareW.h"
#include "refdata/frmWTxfr.h"
#include "testsupport/backends.h"

#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <stdexcept>

using namespace core;
using namespace refdata;

using refdata::frmDisposalSite;
using refdata::frmLorry;
using refdata::frmProds;
using refdata::frmSkipsTypes;
using refdata::frmTareW;
using refdata::frmWTxfr;

namespace {

// Adds withMessages to the form fixture, which has the demonstration rows and the VAT table
// loaded.
class StoredValuesTest : public RefFormsTest {
protected:
    // Runs fn expecting exactly the message boxes given (prompt fragments), each answered OK.
    template <class Fn>
    void withMessages(const QStringList& prompts, Fn fn)
    {
        // The test fails if modals does not report ok, or if any expected prompt was never
        // consumed. Each listed prompt is answered with the default OK.
        ui::ScriptedModals modals;
        for (const QString& p : prompts)
            modals.expectMsg(p);
        fn();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
};

// ---- Skip Types -------------------------------------------------------------------------------

using StoredValuesTestBoth = testsupport::OnBothBackends<StoredValuesTest>;
CV_BOTH_BACKENDS(StoredValuesTestBoth);

TEST_P(StoredValuesTestBoth, SkipTypePricesAreStoredAsTheAmountsTypedAndListedAsStored)
{
    struct Case {
        const char* typed;
        double stored;
        const char* listed;
    };
    const Case cases[] = {
        {"£99.99", 99.99, "99.99"},
        {"1,250.00", 1250, "1250.00"},
        {"$12", 12, "12.00"},
        {" £ 1,234.5 ", 1234.5, "1234.50"},
        {"", 0, "0.00"},
    };
    frmSkipsTypes f;
    for (const Case& c : cases) {
        selectLine(&f, 0);
        click(&f, "cmdNew");
        txt(&f, "txtCost")->setText(QString::fromUtf8(c.typed));
        txt(&f, "txtCostB")->setText(QString::fromUtf8(c.typed));
        click(&f, "cmdSave");
        EXPECT_DOUBLE_EQ(scalar("SELECT Cost FROM Types WHERE TypesNo = 1").toDouble(), c.stored) << c.typed;
        EXPECT_DOUBLE_EQ(scalar("SELECT CostB FROM Types WHERE TypesNo = 1").toDouble(), c.stored) << c.typed;
        EXPECT_EQ(cell(&f, 0, frmSkipsTypes::colCost), c.listed) << c.typed;
    }
}

// Each number box is given "abc" in turn. The save is refused with a message naming the field.
// Nothing is written, the typed text stays and the form is still in Modify. Cancel then asks to
// discard, and the answer Yes clears the form for the next case.
TEST_P(StoredValuesTestBoth, SkipTypeNumberBoxesWithoutANumberAreRefusedByName)
{
    struct Case {
        const char* box;
        const char* field;
    };
    const Case cases[] = {
        {"txtInYard", "In Yard"},
        {"txtOnRoad", "On Rd"},
        {"txtOffRoad", "Off Rd"},
        {"txtHireDays", "Hire Period"},
        {"txtCost", "Hire Charge A"},
    };
    frmSkipsTypes f;
    for (const Case& c : cases) {
        const long rows = count("Types");
        const QString before = scalar("SELECT Description FROM Types WHERE TypesNo = 2").toString();
        selectLine(&f, 1);
        click(&f, "cmdNew");
        txt(&f, "txtDesc")->setText("Changed");
        txt(&f, c.box)->setText("abc");
        withMessages({QString(c.field) + " must be a number: \"abc\" is not one."}, [&] { click(&f, "cmdSave"); });
        // Nothing written, the form still holds what was typed, in mode Modify.
        EXPECT_EQ(scalar("SELECT Description FROM Types WHERE TypesNo = 2").toString(), before) << c.box;
        EXPECT_EQ(count("Types"), rows);
        EXPECT_EQ(txt(&f, c.box)->text(), "abc");
        EXPECT_EQ(f.mode(), refdata::ListForm::Mode::Modify);
        ui::ScriptedModals modals;
        modals.expectMsg("Discard them and clear the form ?", ui::vbYes);
        click(&f, "cmdCancel");
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    // A count that starts with a number is read by the leading-number rule.
    selectLine(&f, 1);
    click(&f, "cmdNew");
    txt(&f, "txtInYard")->setText("12 in the yard");
    click(&f, "cmdSave");
    EXPECT_EQ(scalar("SELECT InYard FROM Types WHERE TypesNo = 2").toLong(), 12);
    EXPECT_EQ(cell(&f, 1, frmSkipsTypes::colInYard), "12");
}

// A skip type needs its Short or Full name, and a name of only blanks counts as none. A disposal
// site needs its Site Name. Once one is given, the new row is saved and listed last, at index
// rows.
TEST_P(StoredValuesTestBoth, RowsWithEmptyKeyFieldsAreNotSaved)
{
    {
        frmSkipsTypes f;
        const long rows = count("Types");
        txt(&f, "txtCost")->setText("10");
        withMessages({"Nothing was saved: enter the Short or Full first."}, [&] { click(&f, "cmdSave"); });
        EXPECT_EQ(count("Types"), rows);
        EXPECT_EQ(lvw(&f)->topLevelItemCount(), int(rows));
        // Blanks alone are no name either.
        txt(&f, "txtSDesc")->setText("   ");
        withMessages({"Nothing was saved"}, [&] { click(&f, "cmdSave"); });
        EXPECT_EQ(count("Types"), rows);
    }
    {
        frmDisposalSite f;
        const long rows = count("DisposalSites");
        txt(&f, "txtLicenseNo")->setText("EPR/123");
        withMessages({"Nothing was saved: enter the Site Name first."}, [&] { click(&f, "cmdSave"); });
        EXPECT_EQ(count("DisposalSites"), rows);
        txt(&f, "txtSiteName")->setText("North Tip");
        click(&f, "cmdSave");
        EXPECT_EQ(count("DisposalSites"), rows + 1);
        EXPECT_EQ(cell(&f, int(rows), frmDisposalSite::colSiteName), "North Tip");
    }
}

// ---- Tare Weights and Products --------------------------------------------------------------

TEST_P(StoredValuesTestBoth, TareWeightsStoreTheWholeWeightAndShowWhatWasStored)
{
    // The box is rewritten as the stored whole number: "9,500" becomes 9500, and with New,
    // "12,345.4" becomes 12345 because the fraction is dropped. Text with no number, or an empty
    // Ref, is refused.
    frmTareW f;
    ASSERT_EQ(cbo(&f, "cboNo")->currentText(), "1");
    txt(&f, "txtWeight")->setText("9,500");
    click(&f, "cmdSave");
    EXPECT_EQ(scalar("SELECT Weight FROM TareWeights WHERE ID = 1").toLong(), 9500);
    EXPECT_EQ(txt(&f, "txtWeight")->text(), "9500");
    EXPECT_TRUE(ctl<QLabel>(&f, "lblSaved")->isVisibleTo(&f));

    // New: the row added holds the weight, and the box shows it as stored.
    cbo(&f, "cboRef")->setEditText("SPARE");
    txt(&f, "txtWeight")->setText("12,345.4");
    click(&f, "cmdNew");
    EXPECT_EQ(scalar("SELECT Weight FROM TareWeights WHERE Ref = 'SPARE'").toLong(), 12345);
    EXPECT_EQ(txt(&f, "txtWeight")->text(), "12345");

    // No number at all: refused, nothing written.
    txt(&f, "txtWeight")->setText("heavy");
    withMessages({"Weight must be a number: \"heavy\" is not one."}, [&] { click(&f, "cmdSave"); });
    EXPECT_EQ(scalar("SELECT Weight FROM TareWeights WHERE Ref = 'SPARE'").toLong(), 12345);

    // No reference: not saved.
    const long rows = count("TareWeights");
    cbo(&f, "cboRef")->setEditText("");
    txt(&f, "txtWeight")->setText("1");
    withMessages({"Nothing was saved: enter the Ref first."}, [&] { click(&f, "cmdNew"); });
    EXPECT_EQ(count("TareWeights"), rows);
}

TEST_P(StoredValuesTestBoth, ProductPricesAreReadAsMoney)
{
    {
        // Leaving a price box rewrites it as money: "£12.50" becomes "12.50", and "£1,250" becomes
        // "1,250.00", keeping its separator. The inner scope destroys the form before the database
        // is read back.
        frmProds f;
        QLineEdit* cost = txt(&f, "txtCost_0");
        cost->setText("£12.50");
        leave(cost);
        EXPECT_EQ(cost->text(), "12.50");
        txt(&f, "txtCost_1")->setText("£1,250");
        leave(txt(&f, "txtCost_1"));
        EXPECT_EQ(txt(&f, "txtCost_1")->text(), "1,250.00");
        txt(&f, "txtCost_2")->setText("$7");
        click(&f, "cmdSave");
    }
    EXPECT_DOUBLE_EQ(scalar("SELECT Cost FROM Prods WHERE ID = 0").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(scalar("SELECT Cost FROM Prods WHERE ID = 1").toDouble(), 1250);
    EXPECT_DOUBLE_EQ(scalar("SELECT Cost FROM Prods WHERE ID = 2").toDouble(), 7);

    // A price that is no amount stays as typed and refuses the whole save: no line is written.
    frmProds f;
    EXPECT_EQ(txt(&f, "txtCost_0")->text(), "12.50");
    txt(&f, "txtDesc_0")->setText("Changed");
    txt(&f, "txtCost_3")->setText("ten");
    leave(txt(&f, "txtCost_3"));
    EXPECT_EQ(txt(&f, "txtCost_3")->text(), "ten");
    withMessages({"Cost Price 4 must be a number: \"ten\" is not one."}, [&] { click(&f, "cmdSave"); });
    EXPECT_NE(scalar("SELECT [Desc] FROM Prods WHERE ID = 0").toString(), "Changed");
    EXPECT_NE(f.result(), QDialog::Accepted);
}

// ---- Lorries: the row and Lorries2 together ---------------------------------------------------

class LorryFormFailingRebuild : public frmLorry {
public:
    using ListForm::deleteLine;
    using ListForm::save;

protected:
    // The real rebuild runs and then this throws. This shows that the row change and the Lorries2
    // rebuild are undone together.
    void afterChange() override
    {
        frmLorry::afterChange();
        throw std::runtime_error("the copy failed");
    }
};

TEST_P(StoredValuesTestBoth, LorrySaveAndDeleteAreUndoneWhenLorries2CannotBeRebuilt)
{
    const long lorries = count("Lorries");
    const long copies = count("Lorries2");
    LorryFormFailingRebuild f;
    txt(&f, "txtReg")->setText("NEW 1");
    // save() throws, and neither Lorries nor Lorries2 keeps any row from it.
    EXPECT_THROW(f.save(), std::runtime_error);
    EXPECT_EQ(count("Lorries"), lorries);
    EXPECT_EQ(count("Lorries2"), copies);

    selectLine(&f, 0);
    {
        ui::ScriptedModals modals;
        modals.expectMsg("Are you sure you wish to delete Lorry", ui::vbYes);
        // The delete is confirmed and then throws, so the lorry and its copy both stay.
        EXPECT_THROW(f.deleteLine(), std::runtime_error);
    }
    EXPECT_EQ(count("Lorries"), lorries);
    EXPECT_EQ(count("Lorries2"), copies);

    // The real form: the row and its copy.
    frmLorry g;
    txt(&g, "txtReg")->setText("NEW 2");
    click(&g, "cmdSave");
    EXPECT_EQ(count("Lorries"), lorries + 1);
    EXPECT_EQ(scalar("SELECT Count(*) FROM Lorries2 WHERE Reg = 'NEW 2'").toLong(), 1);
}

// ---- Layout -------------------------------------------------------------------------------------

TEST_P(StoredValuesTestBoth, ListColumnsShowTheirWholeTextsWhenThereIsRoom)
{
    // A long description makes this check mean something. Every visible column must be as wide as
    // its widest text, and all of them together must fit the list's viewport.
    db().Execute("UPDATE Types SET Description = '6 Yard Builders Skip with Drop Door' WHERE TypesNo = 3");
    frmSkipsTypes f;
    f.show();
    QTreeWidget* list = lvw(&f);
    const QFontMetrics fm(list->font());
    int total = 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        if (list->isColumnHidden(c))
            continue;
        total += list->columnWidth(c);
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            EXPECT_GE(list->columnWidth(c), fm.horizontalAdvance(list->topLevelItem(r)->text(c)))
                << "column " << c << " row " << r;
    }
    EXPECT_LE(total, list->viewport()->width());
}

TEST_P(StoredValuesTestBoth, SavedLabelAndRateKeepTheirRoom)
{
    // Showing the saved label must not move cboNo.
    frmTareW f;
    f.show();
    QApplication::processEvents();
    const QRect ref = cbo(&f, "cboNo")->geometry();
    f.saved()->show();
    QApplication::processEvents();
    EXPECT_EQ(cbo(&f, "cboNo")->geometry(), ref);

    frmSkipsTypes s;
    s.show();
    QApplication::processEvents();
    const QRect code = cbo(&s, "cboVATCode")->geometry();
    const QSize size = s.size();
    // The "20 %" comes from the VAT table the fixture loads. Showing it must not move the code box
    // or resize the form.
    selectLine(&s, 1);
    click(&s, "cmdNew");
    QApplication::processEvents();
    EXPECT_EQ(ctl<QLabel>(&s, "lblVRate")->text(), "20 %");
    EXPECT_EQ(cbo(&s, "cboVATCode")->geometry(), code);
    EXPECT_EQ(s.size(), size);
}

// Each reference dialog must have custom window hints with no minimise or maximise button, and a
// fixed-size layout.
TEST_P(StoredValuesTestBoth, ReferenceDialogsAreFixedWithoutMinimiseOrMaximise)
{
    std::vector<std::unique_ptr<QDialog>> forms;
    forms.emplace_back(new frmSkipsTypes);
    forms.emplace_back(new frmLorry);
    forms.emplace_back(new frmDisposalSite);
    forms.emplace_back(new frmProds);
    forms.emplace_back(new frmTareW);
    for (const auto& f : forms) {
        const Qt::WindowFlags flags = f->windowFlags();
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << f->objectName().toStdString();
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
            << f->objectName().toStdString();
        EXPECT_EQ(f->layout()->sizeConstraint(), QLayout::SetFixedSize) << f->objectName().toStdString();
    }
}

TEST_P(StoredValuesTestBoth, DisposalSitesOpensInTheSiteNameBox)
{
    frmDisposalSite f;
    EXPECT_EQ(f.focusWidget(), txt(&f, "txtSiteName"));
}

// After cmdModify, the cursor at position 0 keeps the start of the long name in view.
TEST_P(StoredValuesTestBoth, LongTextsShowTheirStart)
{
    db().Execute("UPDATE DisposalSites SET DisposalSite = 'A very long disposal site name that runs well past the box'");
    frmDisposalSite f;
    f.show();
    selectLine(&f, 0);
    click(&f, "cmdModify");
    EXPECT_EQ(txt(&f, "txtSiteName")->cursorPosition(), 0);
}

// ---- Waste Transfer Out ----------------------------------------------------------------------

TEST_P(StoredValuesTestBoth, WasteTransferCloseRemovesItsFrame)
{
    // The MDI area is registered with SetMainMdiArea and the form is registered through a factory,
    // so that ShowWasteTransfer opens exactly one sub-window.
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    SetMainMdiArea(area);
    core::Subsystems().AddForm("frmWTxfr", [] { return new frmWTxfr; });
    ShowWasteTransfer();
    ASSERT_EQ(area->subWindowList().size(), 1);
    QWidget* form = area->subWindowList().first()->widget();
    ASSERT_NE(form, nullptr);
    click(form, "cmdClose");
    // Deferred deletes are flushed so that the closed sub-window is really gone before the list is
    // checked. The area is unregistered afterwards because it is destroyed along with main.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area->subWindowList().isEmpty());
    SetMainMdiArea(nullptr);
}

} // namespace
