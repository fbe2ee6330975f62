// The order form's field handling, with real key and focus events offscreen: Enter walks the
// form's one tab order across the tabs, the help line, text selected on entry, capitals in the
// reference and postcode boxes, the section-end flag, F3, F10, Esc and the date keys.
#include "sales/frmBilling.h"

#include "core/globals.h"
#include "core/settings.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace core;
using namespace sales;

namespace {

class BillingKeysTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gOrderStatusList = QString::fromLatin1(kOrderStatusList);
        gPaymentStatusList = QString::fromLatin1(kPaymentStatusList);
        QApplication::clipboard()->clear();
        for (int i : {0, 5, 6, 7})
            SetOpt(QStringLiteral("#Global"), QStringLiteral("B%1_Cfg").arg(i), QStringLiteral("Button %1").arg(i));
        f = std::make_unique<frmBilling>();
        f->resize(1200, 800);
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f.get());
        QApplication::processEvents();
        // Counted instead of run: what the buttons do is not the matter here.
        for (QPushButton* b : {f->cmdB[0], f->cmdB[5], f->cmdBFind}) {
            QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
            QObject::connect(b, &QPushButton::clicked, b, [this, b] { clicks << b->objectName(); });
        }
    }
    void TearDown() override
    {
        f.reset();
        CompanyTest::TearDown();
    }

    QWidget* focused() const { return QApplication::focusWidget(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QStringLiteral("(none)"); }
    void focus(QWidget* w)
    {
        f->FocusField(w);
        QApplication::processEvents();
    }
    // A key pressed and released in the focused control, and what it queued run.
    void key(int qtKey, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = focused();
        ASSERT_NE(w, nullptr);
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
        QApplication::sendEvent(w, &press);
        if (focused() == w) {
            QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
            QApplication::sendEvent(w, &release);
        }
        QApplication::processEvents();
    }
    void typeText(const QString& text)
    {
        for (const QChar c : text)
            key(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_unknown, QString(c));
    }

    std::unique_ptr<frmBilling> f;
    QStringList clicks;
};

using BillingKeysTestBoth = testsupport::OnBothBackends<BillingKeysTest>;
CV_BOTH_BACKENDS(BillingKeysTestBoth);

// From txtBTicket round the whole form and back, by Enter (Tab on buttons and the notes, where
// Enter is no move): the form's one order through the tabs, passing what is disabled or hidden.
TEST_P(BillingKeysTestBoth, EnterWalksTheFieldsInOrderAcrossTheTabs)
{
    // As a new order: no customer, so no customer buttons.
    f->cmdBDupLastOrd->setEnabled(false);
    f->cmdBPrevOrd->setEnabled(false);
    const QStringList expected = {
        "txtBTicket", "txtBCustRef", "txtBContactName", "txtBCompany", "txtBPostCode", "txtBAddress1", "cboBAddress2",
        "cboBAddress3", "cmdBMap", "chkBIsDelAdr", "txtBTelephone", "txtBFax",
        // Enter in the fax ends the billing section: on to the skip (Delivery is disabled without
        // "Diff Del Adr"), past the mobile and the map reference
        "cboSType",
        // txtSSrNo: serial numbers off; txtSOnRdPermit: not on the road
        "chkSOnRoad", "chkSDelSmlLorry", "txtSDelDt", "cmdDelDtL", "txtSDelTm", "cboSDelLorry", "txtSColDt",
        "cmdSColDtL", "txtSColTm", "cboSColLorry", "txtSWFind", "txtSLaidenWeight", "cboTareW", "txtSTareWeight",
        "cboSW_0", "cboSW_1", "txtSW2Per", "cboSW_2", "txtSW3Per", "txtWDesc", "txtSWasteWt", "txtSTWDesc",
        "txtSW2Kg", "txtSW3Kg", "txtSFreeText",
        // Enter in the free text ends the skip section: on to the payments
        "cboPType", "txtPDesc_0", "txtPTot_0",
        "txtPNet_0", "txtPVAT_0", "txtPDesc_1", "txtPTot_1", "txtPNet_1", "txtPVAT_1", "txtPDesc_2", "txtPTot_2",
        "txtPNet_2", "txtPVAT_2", "txtPNTot", "txtPVTot",
        // the repeat tab is disabled, chkUpdCust hidden
        "cmdB_5", "cmdB_6", "cmdB_7", "cmdBFind", "cmdBFTi",
        // cmdDPrevAdr on the disabled Delivery tab
        "txtCNotes",
        // txtBUpd hidden
        "cmdBExchange", "txtBExchSO", "txtBSkip", "txtLastSo",
        // cmdUpdPymt disabled
        "txtPPaidAmount", "cmdPPaidDtL", "cboPmtStatus", "txtPPaidDt", "chkPPaid", "cmdBNear", "cboPCd_0", "cboPCd_1",
        "cboPCd_2",
        // cmdB_0 .. cmdB_4 disabled until there is an order
        "cboPCd_3", "txtPVAT_3", "txtPNet_3", "txtPTot_3", "txtPDesc_3", "txtGTotal", "txtSWTot", "cboStatus", "txtReq",
        "cmdPU", "txtCustom", "cboSDispSite", "txtBEmail",
        // Paste with nothing to paste
        "cmdNoteCopy", "cmdCopyDelAdr",
        // and round again
        "txtBTicket"};
    focus(f->txtBTicket);
    QStringList walked{focusedName()};
    for (int i = 1; i < expected.size(); ++i) {
        QWidget* w = focused();
        ASSERT_NE(w, nullptr);
        // The tab shown is the field's own.
        if (w != f->txtBNotes && f->sstBilling->isAncestorOf(w)) {
            EXPECT_TRUE(f->sstBilling->currentWidget()->isAncestorOf(w)) << walked.last().toStdString();
        }
        const bool enterMoves = !qobject_cast<QPushButton*>(w) && !qobject_cast<QPlainTextEdit*>(w);
        if (enterMoves)
            key(Qt::Key_Return, QStringLiteral("\r"));
        else
            key(Qt::Key_Tab, QStringLiteral("\t"));
        walked << focusedName();
    }
    EXPECT_EQ(walked, expected);
    // Enter gave no line break in the map reference on the way.
    EXPECT_EQ(f->txtBAtoZ->toPlainText(), "");

    // With a different delivery address the Delivery tab takes its turn after the billing
    // address, and Tab goes the same way back (Shift+Tab).
    f->chkBIsDelAdr->setChecked(true);
    focus(f->txtBAtoZ);
    const QStringList delivery = {"txtDContactName", "txtDCompany", "txtDPostCode", "txtDAddress1", "txtDAddress2",
                                  "txtDAddress3", "cmdDMap", "cmdDPrevAdr", "chkDDefault", "txtDTelephone",
                                  "txtDMobile", "txtDFax", "txtDAtoZ", "cboSType"};
    for (const QString& name : delivery) {
        key(qobject_cast<QPushButton*>(focused()) ? Qt::Key_Tab : Qt::Key_Return,
            qobject_cast<QPushButton*>(focused()) ? QStringLiteral("\t") : QStringLiteral("\r"));
        EXPECT_EQ(focusedName(), name);
    }
    key(Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    EXPECT_EQ(focusedName(), "txtDEmail");
    EXPECT_EQ(f->sstBilling->currentIndex(), 1);
}

// The Part's own examples: the tab order, not the screen position, decides.
TEST_P(BillingKeysTestBoth, EnterFollowsTheTabOrderNotThePlaceOnScreen)
{
    SetOpt(QStringLiteral("#Global"), QStringLiteral("PriceBands"), QStringLiteral("1"));
    f = std::make_unique<frmBilling>();
    f->show();
    QApplication::setActiveWindow(f.get());
    QApplication::processEvents();
    struct Case {
        QWidget* from;
        const char* to;
    };
    // The fax ends the billing section, so Enter there goes on to the skip.
    const Case cases[] = {{f->txtBTelephone, "txtBFax"}, {f->txtBFax, "cboSType"}, {f->cboPrBand, "txtBMobile"},
                          {f->cboSColLorry, "txtSWFind"}, {f->txtPVTot, "cmdB_5"}, {f->txtPPaidAmount, "cmdPPaidDtL"}};
    for (const Case& c : cases) {
        focus(c.from);
        key(Qt::Key_Enter, QStringLiteral("\r"));
        EXPECT_EQ(focusedName(), QString::fromLatin1(c.to)) << c.from->objectName().toStdString();
    }
}

TEST_P(BillingKeysTestBoth, SectionEndsRaiseTheEnterFlag)
{
    f->sstBilling->setTabEnabled(1, true);
    struct Case {
        QWidget* box;
        int flag;
        int jumpTab; // a box with a section exit: the flag is spent on the jump to this tab
    };
    const Case cases[] = {{f->txtBFax, 0, 2},      {f->txtBAtoZ, 0, 2},      {f->txtBEmail, 13, -1},
                          {f->txtDAtoZ, 0, 2},     {f->txtSFreeText, 0, 3},  {f->txtBTelephone, 0, -1},
                          {f->txtBCustRef, 0, -1}, {f->txtDFax, 0, -1},      {f->cboSType, 0, -1}};
    for (const Case& c : cases) {
        f->miEnterKey = 0;
        focus(c.box);
        key(Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(f->miEnterKey, c.flag) << c.box->objectName().toStdString();
        EXPECT_NE(focused(), c.box) << c.box->objectName().toStdString();
        if (c.jumpTab >= 0) {
            EXPECT_EQ(f->sstBilling->currentIndex(), c.jumpTab) << c.box->objectName().toStdString();
        }
    }
    // The flag is up before the box's exit runs.
    int seen = -1;
    struct Exit : QObject {
        std::function<void()> onLeave;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::FocusOut)
                onLeave();
            return false;
        }
    } exitWatch;
    exitWatch.onLeave = [&] { seen = f->miEnterKey; };
    f->miEnterKey = 0;
    focus(f->txtBEmail);
    f->txtBEmail->installEventFilter(&exitWatch);
    key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(seen, 13);
    f->txtBEmail->removeEventFilter(&exitWatch);
}

TEST_P(BillingKeysTestBoth, HelpLineShowsEachFieldsHelp)
{
    f->txtBCustRef->setProperty("tag", QStringLiteral("Who pays"));
    f->cboSType->setProperty("tag", QStringLiteral("The skip"));
    f->cmdB[5]->setProperty("tag", QStringLiteral("Abandon"));
    f->txtSSrNo->setEnabled(true);
    f->txtWDesc->setText(QStringLiteral("Concrete"));
    f->cboSW[1]->setToolTip(QStringLiteral(" Wood "));
    struct Case {
        QWidget* field;
        const char* help;
    };
    const Case cases[] = {
        {f->txtBCustRef, "Who pays"}, // its help text
        {f->txtBContactName, ""}, // a field without help text shows none
        {f->cboSType, "The skip"},
        {f->cmdB[5], "Abandon"},
        {f->txtSSrNo, " Skip Serial Number "}, // these show their tooltip
        {f->txtSW2Kg, " Waste Type 2 in Kgs "},
        {f->txtSW3Per, " This Waste as a Percentage of Total Waste (1-99) "},
        {f->txtWDesc, "Waste 1: Concrete"},
        {f->cboSW[0], "Concrete"},
        {f->cboSW[1], " Wood "},
    };
    for (const Case& c : cases) {
        f->lblFieldHelp->setText(QStringLiteral("before"));
        focus(c.field);
        ASSERT_EQ(focused(), c.field) << c.field->objectName().toStdString();
        EXPECT_EQ(f->lblFieldHelp->text(), QString::fromLatin1(c.help)) << c.field->objectName().toStdString();
    }
    // Fields outside the family leave the help line as it was.
    for (QWidget* w : std::initializer_list<QWidget*>{f->txtCustom, f->cboStatus, f->txtPNet[1], f->txtSWTot}) {
        // Its tab first: a tab change moves the focus on its own.
        for (int t = 0; t < f->sstBilling->count(); ++t)
            if (f->sstBilling->widget(t)->isAncestorOf(w))
                f->sstBilling->setCurrentIndex(t);
        QApplication::processEvents();
        f->lblFieldHelp->setText(QStringLiteral("kept"));
        focus(w);
        EXPECT_EQ(f->lblFieldHelp->text(), "kept") << w->objectName().toStdString();
    }
}

// The fields of the skip tab that hide the waste search list on entry, and some that leave it.
TEST_P(BillingKeysTestBoth, SomeFieldsCloseTheWasteSearchOnEntry)
{
    f->txtSSrNo->setEnabled(true);
    struct Case {
        QWidget* field;
        bool hides;
    };
    const Case cases[] = {{f->cboSType, true},      {f->txtSSrNo, true},  {f->chkSOnRoad, true},
                          {f->chkSDelSmlLorry, true}, {f->txtSW2Per, true}, {f->cboSW[2], true},
                          {f->txtSFreeText, true},  {f->txtBNotes, true}, {f->txtSDelTm, false},
                          {f->cboSDelLorry, false}, {f->txtSW2Kg, false}, {f->txtWDesc, false}};
    for (const Case& c : cases) {
        focus(f->txtSDelDt);
        f->lvwFind->show();
        focus(c.field);
        EXPECT_EQ(f->lvwFind->isHidden(), c.hides) << c.field->objectName().toStdString();
    }
}

TEST_P(BillingKeysTestBoth, EnteringAFieldSelectsItsTextWhereItShould)
{
    struct Case {
        QLineEdit* box;
        bool selected;
    };
    const Case cases[] = {{f->txtBCustRef, true},  {f->txtBTelephone, true}, {f->txtSFreeText, true},
                          {f->txtSDelDt, false},   {f->txtSDelTm, false},    {f->txtSW2Kg, false}};
    for (const Case& c : cases) {
        c.box->setText(QStringLiteral("12/12/2026"));
        focus(f->txtBTicket);
        key(Qt::Key_Tab, QStringLiteral("\t")); // leave it, then come back by Tab
        focus(c.box);
        EXPECT_EQ(c.box->selectedText(), c.selected ? QStringLiteral("12/12/2026") : QString())
            << c.box->objectName().toStdString();
    }
    // The combos and the notes select too.
    f->cboBAddress2->setEditText(QStringLiteral("High Street"));
    focus(f->cboBAddress2);
    EXPECT_EQ(f->cboBAddress2->lineEdit()->selectedText(), "High Street");
    f->txtBNotes->setPlainText(QStringLiteral("Gate code 1234"));
    focus(f->txtBNotes);
    EXPECT_EQ(f->txtBNotes->textCursor().selectedText(), "Gate code 1234");
}

TEST_P(BillingKeysTestBoth, ReferenceAndPostcodesTakeCapitals)
{
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {f->txtBCustRef, "smith1", "SMITH1"},
        {f->txtBPostCode, "nn1 2ab", "NN1 2AB"},
        {f->txtDPostCode, "Ab-1 c.D", "AB-1 C.D"}, // digits, spaces, capitals, punctuation unchanged
        {f->txtBContactName, "mr smith", "mr smith"},
    };
    f->sstBilling->setTabEnabled(1, true);
    for (const Case& c : cases) {
        c.box->clear();
        focus(c.box);
        typeText(QString::fromLatin1(c.typed));
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.shown));
    }
    // The box's length still holds.
    f->txtBCustRef->clear();
    focus(f->txtBCustRef);
    typeText(QStringLiteral("abcdefghijklmn"));
    EXPECT_EQ(f->txtBCustRef->text(), "ABCDEFGHIJ");
}

TEST_P(BillingKeysTestBoth, FunctionKeysRunTheButtonsTheUserMayPress)
{
    gF5Val = 2;
    gF8Val = 14;
    f->cmdB[0]->setEnabled(true);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString f5 = QDate::currentDate().addDays(2).toString(QStringLiteral("dd/MM/yyyy"));
    const QString f8 = QDate::currentDate().addDays(14).toString(QStringLiteral("dd/MM/yyyy"));
    struct Case {
        QLineEdit* box; // null: the combo below
        QComboBox* combo;
        int key;
        Qt::KeyboardModifiers mods;
        const char* clicked; // "" none
        QString text; // the box's text afterwards ("" unchecked)
    };
    const Case cases[] = {
        {f->txtBCustRef, nullptr, Qt::Key_F10, Qt::NoModifier, "cmdB_0", {}},
        {f->txtBCustRef, nullptr, Qt::Key_F10, Qt::ShiftModifier, "cmdB_0", {}},
        {f->txtBCustRef, nullptr, Qt::Key_Escape, Qt::NoModifier, "cmdB_5", {}},
        {f->txtBCustRef, nullptr, Qt::Key_F3, Qt::NoModifier, "cmdBFind", {}},
        {f->txtBCustRef, nullptr, Qt::Key_F5, Qt::NoModifier, "", {}},
        {nullptr, f->cboPType, Qt::Key_F3, Qt::NoModifier, "", {}},
        {nullptr, f->cboPType, Qt::Key_F10, Qt::NoModifier, "cmdB_0", {}},
        {nullptr, f->cboSColLorry, Qt::Key_Escape, Qt::NoModifier, "cmdB_5", {}},
        {f->txtSFreeText, nullptr, Qt::Key_F3, Qt::NoModifier, "cmdBFind", {}},
        {f->txtSDelTm, nullptr, Qt::Key_F5, Qt::NoModifier, "", QStringLiteral("10:00")},
        {f->txtSDelDt, nullptr, Qt::Key_F5, Qt::NoModifier, "", f5},
        {f->txtSColDt, nullptr, Qt::Key_F8, Qt::NoModifier, "", f8},
        {f->txtSColDt, nullptr, Qt::Key_F10, Qt::NoModifier, "cmdB_0", f8},
        {f->txtPPaidDt, nullptr, Qt::Key_F5, Qt::NoModifier, "", today},
        {f->txtPPaidDt, nullptr, Qt::Key_Escape, Qt::NoModifier, "cmdB_5", today},
        {f->txtCustom, nullptr, Qt::Key_F10, Qt::NoModifier, "", {}}, // no field handling
        {f->txtSW2Kg, nullptr, Qt::Key_Escape, Qt::NoModifier, "", {}},
    };
    f->txtSDelTm->setText(QStringLiteral("10:00"));
    f->txtPPaidDt->setText(today);
    for (const Case& c : cases) {
        clicks.clear();
        QWidget* w = c.box ? static_cast<QWidget*>(c.box) : c.combo;
        focus(w);
        // Leaving the reference box sets B1 by the screen, which holds no order here.
        f->cmdB[0]->setEnabled(true);
        key(c.key, QString(), c.mods);
        const QString name = w->objectName() + " key " + QString::number(c.key, 16);
        EXPECT_EQ(clicks, c.clicked[0] ? QStringList{QString::fromLatin1(c.clicked)} : QStringList())
            << name.toStdString();
        if (!c.text.isEmpty()) {
            EXPECT_EQ(c.box->text(), c.text) << name.toStdString();
        }
    }

    // A button the user may not press, or that has no definition, is not run by its key.
    f->cmdB[0]->setEnabled(false);
    f->cmdB[5]->hide();
    clicks.clear();
    focus(f->txtBCustRef);
    key(Qt::Key_F10);
    key(Qt::Key_Escape);
    EXPECT_TRUE(clicks.isEmpty()) << clicks.join(',').toStdString();
    gF5Val = 0;
    gF8Val = 0;
}

} // namespace
