// System Configuration: the key encodings, and the dialog driven offscreen on a real company
// database: every key saved and read back, the company row, the lists, the tab gating, the
// Security and TFTD boxes, the colour boxes and the base postcode.
#include "shell/install.h"
#include "shell/frmCfg.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/winapi.h"
#include "core/loadsettings.h"
#include "core/savelock.h"
#include "core/storedstamp.h"
#include "db/database.h"
#include "db/quoting.h"
#include "shell/cfgkeys.h"
#include "shell/commands.h"
#include "shell/company.h"
#include "shell/frmMain.h"
#include "shell/menus.h"
#include "shell/users.h"
#include "test_passwords.h"
#include "testsupport/company_test.h"
#include "testsupport/user.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace core;

using namespace shell;

using testsupport::clickOn;
using testsupport::retype;
using testsupport::showActive;

namespace {

// ---- Encodings ------------------------------------------------------------------------------

TEST(CfgEncodings, TickedStatesOfStoredTexts)
{
    using E = CfgEncoding;
    // One stored text, the encoding it is read under, and whether its box should show ticked.
    struct Case {
        E enc;
        const char* stored;
        bool ticked;
    };
    // The matches are case-sensitive. Under TrueFalseOn only "False" unticks, so "false" still
    // ticks; under YesNo only "Y" ticks, so "y" does not. An empty text takes each encoding's
    // default: ticked for TrueFalseOn, unticked for the other encodings listed here.
    const Case cases[] = {
        {E::NumberFlag, "1", true},
        {E::NumberFlag, "0", false},
        {E::NumberFlag, "", false},
        {E::NumberFlag, "True", false},
        {E::NumberFlag, "-1", true},
        {E::NumberFlag, "2x", true},
        {E::TrueFalseOn, "", true},
        {E::TrueFalseOn, "False", false},
        {E::TrueFalseOn, "false", true},
        {E::TrueFalseOn, "0", true},
        {E::TrueFalseOff, "", false},
        {E::TrueFalseOff, "True", true},
        {E::TrueFalseOff, "true", false},
        {E::YesNo, "Y", true},
        {E::YesNo, "y", false},
        {E::S1S0, "S1", true},
        {E::S1S0, "s1", false},
        {E::S1S0, "", false},
        {E::KgCuYd, "Kg", true},
        {E::KgCuYd, "kg", false},
        {E::Gate, "1", true},
    };
    // The encoding's number and the text are streamed so that a failing case can be found.
    for (const Case& c : cases)
        EXPECT_EQ(CfgTicked(c.enc, c.stored), c.ticked) << int(c.enc) << " '" << c.stored << "'";

    // Each state is written as one fixed text. For example, an unticked YesNo box stores "N",
    // although reading recognises only "Y".
    EXPECT_EQ(CfgTickText(E::NumberFlag, true), "1");
    EXPECT_EQ(CfgTickText(E::TrueFalseOn, false), "False");
    EXPECT_EQ(CfgTickText(E::YesNo, false), "N");
    EXPECT_EQ(CfgTickText(E::S1S0, false), "S0");
    EXPECT_EQ(CfgTickText(E::KgCuYd, false), "CuYd");
}

TEST(CfgEncodings, DistanceZoomTabAndBasePostcode)
{
    // "Units=Miles;FudgeFactor=1.25;" splits into units "Miles" and ratio "1.25", and
    // MakeDistanceSetting builds the same text again.
    const DistanceSetting d = ParseDistanceSetting("Units=Miles;FudgeFactor=1.25;");
    EXPECT_EQ(d.units, "Miles");
    EXPECT_EQ(d.ratio, "1.25");
    EXPECT_EQ(MakeDistanceSetting(d.units, d.ratio), "Units=Miles;FudgeFactor=1.25;");
    // An empty setting gives empty units and ratio "0". The dialog shows that "0" in txtSFudge.
    const DistanceSetting e = ParseDistanceSetting("");
    EXPECT_EQ(e.units, "");
    EXPECT_EQ(e.ratio, "0");

    // Text, zero and negative values become "1", anything above 15 becomes "15", and halves go to
    // the even neighbour: "7.5" gives "8" and "6.5" gives "6".
    const std::pair<const char*, const char*> zoom[] = {
        {"0", "1"},
        {"abc", "1"},
        {"", "1"},
        {"20", "15"},
        {"7", "7"},
        {"7.5", "8"},
        {"6.5", "6"},
        {"-3", "1"},
    };
    for (const auto& [in, out] : zoom)
        EXPECT_EQ(NormaliseMapZoom(in), QString(out)) << in;

    // Over the nine tabs 0 to 8, an out-of-range number opens tab 1, an empty setting opens tab 0,
    // and a fraction rounds ("2.6" gives 3).
    const std::pair<const char*, int> tabs[] = {{"3", 3}, {"-1", 1}, {"11", 1}, {"9", 1}, {"8", 8}, {"", 0}, {"2.6", 3}};
    for (const auto& [in, out] : tabs)
        EXPECT_EQ(CfgTabFromSetting(in), out) << in;

    // A postcode of spaces only falls back to the company postcode. Any other text is kept
    // exactly, spaces included.
    EXPECT_EQ(NormaliseBasePostcode("   ", "AB1 2CD"), "AB1 2CD");
    EXPECT_EQ(NormaliseBasePostcode(" X1 ", "AB1 2CD"), " X1 ");
}

TEST(CfgEncodings, ToolbarAndMapBookValues)
{
    // The value holds one character per button position. An empty value and a position past its
    // end both count as ticked, and only an upper-case "Y" ticks, so "y" at position 3 does not.
    EXPECT_TRUE(MenuButtonTicked("", 5, 21));
    EXPECT_TRUE(MenuButtonTicked("YYn", 4, 21));
    EXPECT_FALSE(MenuButtonTicked("YYn", 3, 21));
    EXPECT_FALSE(MenuButtonTicked("YYy", 3, 21));
    // Positions run up to the highest one given, and gaps are filled with "n". So ticks at 1 and 4
    // with 2 unticked give "YnnY".
    EXPECT_EQ(MakeMenuButtons({{1, true}, {2, false}, {4, true}}), "YnnY");
    EXPECT_EQ(MakeMenuButtons({{1, false}, {2, false}}), "nn");

    // The test is a plain substring search, so "North" is found inside "Northampton;".
    EXPECT_TRUE(MapBookTicked("North;South;", "South"));
    EXPECT_TRUE(MapBookTicked("Northampton;", "North")) << "a plain text search";
    EXPECT_FALSE(MapBookTicked("North;", "East"));
    EXPECT_EQ(MakeMapBookList({{"A", true}, {"B", false}, {"C", true}}), "A;C;");
    // Books this station's map file does not list stay chosen; a listed one follows its tick.
    EXPECT_EQ(MakeMapBookList({{"A", true}, {"B", false}}, "B;NB;WS;"), "A;NB;WS;");
    // With no listed books, the stored list passes through unchanged.
    EXPECT_EQ(MakeMapBookList({}, "NB;WS;"), "NB;WS;");
}

TEST(CfgEncodings, EveryKeyIsListedOnceWithAControl)
{
    // seen catches a key listed twice. Gate keys must not reuse any configuration key either.
    QSet<QString> seen;
    for (const CfgKey& k : ConfigKeys()) {
        EXPECT_FALSE(seen.contains(k.key)) << k.key;
        seen.insert(k.key);
        EXPECT_TRUE(*k.control) << k.key;
    }
    for (const GateKey& g : GateKeys())
        EXPECT_FALSE(seen.contains(g.key)) << g.key;
    // Ten gate keys, one for each gate box checked in EachGateBoxGuardsItsOwnFormInTheDispatcher.
    EXPECT_EQ(GateKeys().size(), 10u);
    // An empty colour setting falls back to the default passed in. A stored number is taken as it
    // is.
    EXPECT_EQ(ColourValueOfSetting("", kColourButtonFace), kColourButtonFace);
    EXPECT_EQ(ColourValueOfSetting("255", kColourButtonFace), 255);
    // Red goes in the low byte: QColor(1, 2, 3) packs to 0x030201, and ColourOfValue unpacks it
    // again.
    EXPECT_EQ(ValueOfColour(QColor(1, 2, 3)), 0x030201);
    EXPECT_EQ(ColourOfValue(0x030201), QColor(1, 2, 3));
    EXPECT_LT(kColourButtonFace, 0);
}

// ---- The dialog -----------------------------------------------------------------------------

class CfgDialog : public testsupport::CompanyTest {
protected:
    // withDemoData chooses whether the test company starts with demonstration data; CfgStoredData
    // passes true.
    explicit CfgDialog(bool withDemoData = false) : CompanyTest(withDemoData) {}
    void SetUp() override
    {
        CompanyTest::SetUp();
        // Per-station rows written before Save and read after it then share one Stn value.
        gStationID = ComputerName(); // what the settings load after Save sets it to
        gAppTitle = "Corvane";
        gCompanyNo = 1;
        // A rights string of all 'Y' leaves every rights-gated tab enabled.
        gUserRights = QString(100, 'Y');
        // The hooks stand in for the map file: three books, and a map reference of "Ref " plus the
        // postcode, which lblBaseA2Z shows.
        core::Subsystems().Set(kMapBooks, [] {
            return QList<MapBook>{{"1", "AZ", "North", "Book 1"}, {"2", "AZ", "South", "Book 2"}, {"3", "OS", "East", "Book 3"}};
        });
        core::Subsystems().Set(kMapReference, [](const QString& pc) { return "Ref " + pc; });
        // Every message, colour, folder and form the dialog raises is answered from this script.
        // TearDown prints its report when it is not ok.
        modals = std::make_unique<ui::ScriptedModals>();
    }
    void TearDown() override
    {
        EXPECT_TRUE(modals->ok()) << modals->report().toStdString();
        modals.reset();
        CompanyTest::TearDown();
    }

    // Reads one Opts value from the test company's database by station and key.
    QString opt(const QString& stn, const QString& key) { return GetOptFrom(co->db(), stn, key); }
    // Station-scoped keys are stored under this station's ID, and every other key under "#Global".
    QString stnOf(const CfgKey& k) { return k.scope == CfgScope::Station ? gStationID : QString("#Global"); }
    // Returns the first column of the first row, or "<no row>", so that an empty result differs
    // from an empty text.
    QString value(const QString& sql)
    {
        auto rs = co->db().OpenRecordset(sql);
        return rs->Eof() ? QString("<no row>") : rs->Fields()[0].toString();
    }

    template <typename T>
    static T* ctl(QWidget& d, const QString& name)
    {
        // A missing control adds a failure naming it, and the null pointer is still handed back.
        T* w = d.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Covers the three kinds of text control the dialog uses; an editable combo gets its edit
    // text. The ASSERT only leaves this helper, not the test.
    static void setText(QWidget& d, const QString& name, const QString& text)
    {
        QWidget* w = d.findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(text);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(text);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->setPlainText(text);
        else
            FAIL() << "not a text box: " << name.toStdString();
    }
    // Reads the same three kinds of control; a combo gives its current text.
    static QString text(QWidget& d, const QString& name)
    {
        QWidget* w = d.findChild<QWidget*>(name);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
        if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            return p->toPlainText();
        ADD_FAILURE() << "not a text box: " << name.toStdString();
        return QString();
    }
    // The first top-level item whose given column holds the text, or null.
    static QTreeWidgetItem* row(QTreeWidget* list, int column, const QString& t)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(column) == t)
                return list->topLevelItem(i);
        return nullptr;
    }
    // Tick states are read from column 0 while the returned text comes from the given column:
    // column 1 for a book's area, column 3 for a button's number.
    static QStringList checked(QTreeWidget* list, int column)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
                out << list->topLevelItem(i)->text(column);
        return out;
    }
    // Sends a single press at (3, 3) with no release. The colour boxes change on the press alone,
    // as ColourBoxesPickOrFallBackToTheirDefault shows.
    static void press(QWidget* w, Qt::MouseButton b)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), b, b, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // The tab of that caption clicked.
    static void openTab(QWidget& d, const QString& caption)
    {
        // Clicks the tab bar as a user would, so a disabled tab would not switch and the ASSERT
        // would fail.
        auto* tabs = ctl<QTabWidget>(d, "sstCFG");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
        QApplication::processEvents();
        ASSERT_EQ(tabs->tabText(tabs->currentIndex()), caption);
    }

    std::unique_ptr<ui::ScriptedModals> modals;
};

// Every key of the dialog: changed through its control, saved, found in Opts (own row and "#"
// copy as the key says), and shown again by the next opening.
using CfgDialogBoth = testsupport::OnBothBackends<CfgDialog>;
// Each test of this fixture runs once on every backend.
CV_BOTH_BACKENDS(CfgDialogBoth);

// Every key gets a value that differs from its current one, so a key that is not saved or not
// shown again fails.
TEST_P(CfgDialogBoth, EveryKeyRoundTripsThroughTheDialog)
{
    struct Want {
        const CfgKey* key;
        QString stored;
    };
    QList<Want> wants;
    CompanyTexts companyBoxes;
    {
        frmCfg d;
        // n numbers the keys in order, which makes each typed text and colour distinct.
        int n = 0;
        for (const CfgKey& k : ConfigKeys()) {
            ++n;
            QString want;
            if (IsTickEncoding(k.encoding)) {
                QCheckBox* c = ctl<QCheckBox>(d, k.control);
                // Each tick box is flipped from what it shows, so Save must store the opposite
                // state.
                const bool now = !c->isChecked();
                c->setChecked(now);
                want = CfgTickText(k.encoding, now);
            } else {
                switch (k.encoding) {
                case CfgEncoding::Colour: {
                    auto* b = ctl<CfgColourBox>(d, k.control);
                    // The base value plus n gives each colour key a value of its own.
                    b->setValue(0x102030 + n);
                    want = QString::number(0x102030 + n);
                    break;
                }
                case CfgEncoding::Distance:
                    // The one Distance key is edited through its two controls and stored as a
                    // single text.
                    setText(d, "cboSUnits", "Kilometres");
                    setText(d, "txtSFudge", "1.5");
                    want = "Units=Kilometres;FudgeFactor=1.5;";
                    break;
                case CfgEncoding::MapZoom:
                    setText(d, k.control, "9");
                    want = "9";
                    break;
                case CfgEncoding::MapBookList: {
                    auto* list = ctl<QTreeWidget>(d, "lvwMapBk");
                    ASSERT_EQ(list->topLevelItemCount(), 3);
                    // Only South, found by its area in column 1, is ticked of the three hooked
                    // books.
                    row(list, 1, "South")->setCheckState(0, Qt::Checked);
                    want = "South;";
                    break;
                }
                case CfgEncoding::MenuButtons: {
                    auto* list = ctl<QTreeWidget>(d, "lvwTbr");
                    // Twenty rows, every button but Exit. Unticking button 3 turns the third
                    // character into "n".
                    ASSERT_EQ(list->topLevelItemCount(), 20) << "every button but Exit";
                    EXPECT_EQ(checked(list, 3).size(), 20) << "an empty value shows every button ticked";
                    row(list, 3, "3")->setCheckState(0, Qt::Unchecked);
                    want = "YYnYYYYYYYYYYYYYYYYY";
                    break;
                }
                case CfgEncoding::TabNo:
                    // TabNo stores the tab that is current at Save.
                    ctl<QTabWidget>(d, "sstCFG")->setCurrentIndex(3);
                    want = "3";
                    break;
                default: // text and base postcode; the number boxes store numbers
                    // These boxes take only numbers, so they get n itself. Every other text box
                    // gets "v<n>-<key>", so a value stored under the wrong key shows up.
                    if (QStringList{"txtDefHirPer", "txtGOnRdNet", "txtBUCopies", "txtDespRefresh", "txtF5", "txtF6",
                                    "txtF7", "txtF8"}
                            .contains(k.control))
                        want = QString::number(n);
                    else
                        want = QString("v%1-").arg(n) + k.key;
                    setText(d, k.control, want);
                    break;
                }
            }
            wants.append({&k, want});
        }
        // Company boxes whose mirror key is also a configuration key were set in the loop above;
        // the rest get "c-" plus the column. The text is read back afterwards, so companyBoxes
        // holds what the box shows.
        for (const CompanyField& f : CompanyFields()) {
            if (!FindConfigKey(f.mirrorKey)) // WTxfrID, WMgmtPermit, InvFooter: set as keys above
                setText(d, f.control, QString("c-") + f.column);
            companyBoxes[f.column] = text(d, f.control);
        }
        // Save must accept the dialog before anything is checked.
        d.cmdSave_Click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }

    // Keys with alsoDefault must also be copied under "#"; every other key must not be.
    for (const Want& w : wants) {
        const CfgKey& k = *w.key;
        EXPECT_EQ(opt(stnOf(k), k.key), w.stored) << k.key;
        if (k.alsoDefault) {
            EXPECT_EQ(opt("#", k.key), w.stored) << "# copy of " << k.key;
        } else {
            EXPECT_NE(opt("#", k.key), w.stored) << "no # copy of " << k.key;
        }
    }
    for (const CompanyField& f : CompanyFields()) {
        // A column with cut is stored truncated to cut characters, while its mirror key under
        // "#Global" keeps the whole text.
        const QString want = f.cut ? companyBoxes[f.column].left(f.cut) : companyBoxes[f.column];
        EXPECT_EQ(value(QString("SELECT [%1] FROM Comp").arg(f.column)), want) << f.column;
        if (*f.mirrorKey) {
            EXPECT_EQ(opt("#Global", f.mirrorKey), companyBoxes[f.column]) << f.mirrorKey;
        }
    }
    // Company 1 is the ini section of gCompanyNo. The globals below show that the settings were
    // loaded again after Save: Kilometres reads as unit "K" with factor 1.5.
    EXPECT_EQ(IniRead("Company 1", "Company Name", gIniFile), "c-Company");
    // The settings load ran.
    EXPECT_EQ(gDistUnit, "K");
    EXPECT_EQ(gDistFactor, 1.5);
    EXPECT_EQ(gMapZoom, "9");

    // A fresh dialog must show every stored value again, read back in the same encoding.
    frmCfg d;
    for (const Want& w : wants) {
        const CfgKey& k = *w.key;
        QString shown;
        if (IsTickEncoding(k.encoding)) {
            shown = CfgTickText(k.encoding, ctl<QCheckBox>(d, k.control)->isChecked());
        } else {
            switch (k.encoding) {
            case CfgEncoding::Colour:
                shown = QString::number(ctl<CfgColourBox>(d, k.control)->value());
                break;
            case CfgEncoding::Distance:
                // The distance text is rebuilt from its two boxes, so it can be compared with the
                // stored one.
                shown = "Units=" + text(d, "cboSUnits") + ";FudgeFactor=" + text(d, "txtSFudge") + ";";
                break;
            case CfgEncoding::MapBookList:
                // The ticked books' areas are joined with ";" plus a trailing ";", as
                // MakeMapBookList writes them.
                shown = checked(ctl<QTreeWidget>(d, "lvwMapBk"), 1).join(";") + ";";
                break;
            case CfgEncoding::MenuButtons: {
                auto* list = ctl<QTreeWidget>(d, "lvwTbr");
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    shown += list->topLevelItem(i)->checkState(0) == Qt::Checked ? "Y" : "n";
                break;
            }
            case CfgEncoding::TabNo:
                shown = QString::number(ctl<QTabWidget>(d, "sstCFG")->currentIndex());
                break;
            default:
                shown = text(d, k.control);
                break;
            }
        }
        EXPECT_EQ(shown, w.stored) << "shown again: " << k.key;
    }
    for (const CompanyField& f : CompanyFields())
        EXPECT_EQ(text(d, f.control), companyBoxes[f.column]) << f.control;
}

TEST_P(CfgDialogBoth, GateKeysAreWrittenOnlyWhileSecurityIsUnticked)
{
    // The gate keys alternate "0" and "1", so a key that is swapped or rewritten shows.
    int i = 0;
    for (const GateKey& g : GateKeys())
        SetOpt("#Global", g.key, i++ % 2 ? "1" : "0");
    // With SecType "S1" (Security ticked), every gate box shows unticked and disabled whatever is
    // stored, and Save leaves the gate keys alone.
    SetOpt("#Global", "SecType", "S1");
    {
        frmCfg d;
        EXPECT_TRUE(ctl<QCheckBox>(d, "chkSecurity")->isChecked());
        for (const GateKey& g : GateKeys()) {
            EXPECT_FALSE(ctl<QCheckBox>(d, g.box)->isChecked()) << g.box;
            EXPECT_FALSE(ctl<QCheckBox>(d, g.box)->isEnabled()) << g.box;
        }
        d.cmdSave_Click();
    }
    i = 0;
    for (const GateKey& g : GateKeys())
        EXPECT_EQ(opt("#Global", g.key), i++ % 2 ? "1" : "0") << "kept while Security is ticked: " << g.key;

    {
        frmCfg d;
        // Unticking Security enables the gate boxes and shows their stored values.
        ctl<QCheckBox>(d, "chkSecurity")->click(); // unticking asks nothing
        i = 0;
        for (const GateKey& g : GateKeys()) {
            QCheckBox* c = ctl<QCheckBox>(d, g.box);
            EXPECT_TRUE(c->isEnabled());
            EXPECT_EQ(c->isChecked(), bool(i++ % 2)) << "the stored value shows again: " << g.box;
            // Each box is flipped, so Save must store the inverse of the alternating pattern.
            c->setChecked(!c->isChecked());
        }
        d.cmdSave_Click();
    }
    EXPECT_EQ(opt("#Global", "SecType"), "S0");
    i = 0;
    for (const GateKey& g : GateKeys()) {
        EXPECT_EQ(opt("#Global", g.key), i++ % 2 ? "0" : "1") << g.key;
        // Gate keys are never copied under "#".
        EXPECT_EQ(opt("#", g.key), "") << "no # copy of " << g.key;
    }
    frmCfg d;
    i = 0;
    for (const GateKey& g : GateKeys())
        EXPECT_EQ(ctl<QCheckBox>(d, g.box)->isChecked(), !(i++ % 2)) << g.box;
}

// Tabs 0..5 follow rights 16..21; the other three are always enabled.
TEST_P(CfgDialogBoth, TabsAreGatedByRightsSixteenToTwentyOne)
{
    // For each position from 16 to 21, a lower-case 'a' there disables exactly tab position − 16
    // (right 18 disables tab 2), while 'A' elsewhere leaves the other tabs enabled.
    for (int position = 16; position <= 21; ++position) {
        gUserRights = QString(60, 'A');
        gUserRights[position - 1] = 'a';
        frmCfg d;
        auto* tabs = ctl<QTabWidget>(d, "sstCFG");
        for (int t = 0; t < 9; ++t)
            EXPECT_EQ(tabs->isTabEnabled(t), t != position - 16) << "right " << position << " tab " << t;
    }
    // With only 18 characters, rights 19 to 21 are absent and tabs 3 to 5 are disabled. Tabs 6 to
    // 8 are not gated.
    gUserRights = QString(18, 'A'); // 19..21 are past the end
    frmCfg d;
    auto* tabs = ctl<QTabWidget>(d, "sstCFG");
    const bool want[9] = {true, true, true, false, false, false, true, true, true};
    for (int t = 0; t < 9; ++t)
        EXPECT_EQ(tabs->isTabEnabled(t), want[t]) << t;
}

TEST_P(CfgDialogBoth, OpensOnTheStoredTabAndCancelKeepsOnlyTheTab)
{
    // Stored tab numbers open the tab that CfgTabFromSetting maps them to.
    const std::pair<const char*, int> cases[] = {{"3", 3}, {"-1", 1}, {"11", 1}, {"", 0}};
    for (const auto& [stored, tab] : cases) {
        SetOpt(gStationID, "CfgTabNo", stored);
        frmCfg d;
        EXPECT_EQ(ctl<QTabWidget>(d, "sstCFG")->currentIndex(), tab) << stored;
    }
    SetOpt(gStationID, "CfgTabNo", "2");
    frmCfg d;
    // The help topic follows the current tab: tab 2 gives cfg_stationspecific and tab 6 gives
    // cfg_mapbooks.
    EXPECT_EQ(gHelpTopic, "cfg_stationspecific");
    EXPECT_EQ(d.windowTitle(), "Corvane: System Configuration [" + gStationID + "]");
    ctl<QTabWidget>(d, "sstCFG")->setCurrentIndex(6);
    EXPECT_EQ(gHelpTopic, "cfg_mapbooks");
    setText(d, "txtCompany", "Not saved");
    ctl<QCheckBox>(d, "chkPrIncVAT")->setChecked(true);
    // Cancel stores only the tab shown last (6). The typed company name and the ticked box are
    // dropped, and Comp still holds no row.
    ctl<QPushButton>(d, "cmdCancel")->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(opt(gStationID, "CfgTabNo"), "6");
    EXPECT_EQ(opt("#Global", "PrIncVAT"), "");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Comp"), "0");
}

TEST_P(CfgDialogBoth, EmptyAndUnexpectedValuesShowAsTheirEncodingsSay)
{
    // Stored texts outside what the encodings write: "True" under PrIncVAT reads as unticked, and
    // "0" under SOLogging reads as unticked.
    SetOpt("#Global", "PrIncVAT", "True");
    SetOpt("#Global", "SOLogging", "0");
    SetOpt("#Global", "Distance", "Units=Miles;FudgeFactor=1.25;");
    {
        frmCfg d;
        EXPECT_FALSE(ctl<QCheckBox>(d, "chkPrIncVAT")->isChecked());
        // Keys never stored show their encoding's default: the boxes of this list ticked, those of
        // the next unticked.
        for (const char* on : {"chkDBCompact", "chkOffSiteBakup", "chkTFTD", "chkFullScreen"})
            EXPECT_TRUE(ctl<QCheckBox>(d, on)->isChecked()) << on;
        for (const char* off : {"chkInvAddr", "chkInvFooter", "chkInclPaid", "chkSOLogging", "chkMapRoute"})
            EXPECT_FALSE(ctl<QCheckBox>(d, off)->isChecked()) << off;
        EXPECT_EQ(text(d, "cboSUnits"), "Miles");
        EXPECT_EQ(text(d, "txtSFudge"), "1.25");
        // Colour keys with no setting show their default values.
        EXPECT_EQ(ctl<CfgColourBox>(d, "picGoodsIn")->value(), kColourButtonFace);
        EXPECT_EQ(ctl<CfgColourBox>(d, "picTotAmt")->value(), kColourWindowBackground);
        // A zoom that is not a number is stored as "1".
        setText(d, "txtMapZoom", "letters");
        d.cmdSave_Click();
    }
    // What the user left alone is stored as it was, however it reads; what was typed is stored
    // in its encoding.
    EXPECT_EQ(opt("#Global", "PrIncVAT"), "True");
    EXPECT_EQ(opt("#Global", "SOLogging"), "0");
    EXPECT_EQ(opt("#Global", "Distance"), "Units=Miles;FudgeFactor=1.25;");
    // Boxes left alone write nothing: CompactDB, the colour and the toolbar keys stay empty.
    EXPECT_EQ(opt(gStationID, "CompactDB"), "");
    EXPECT_EQ(opt(gStationID, "MapZoom"), "1");
    EXPECT_EQ(opt("#Global", "Tipping_GIC"), "");
    EXPECT_EQ(opt(gStationID, "MenuButtons"), "");
    {
        frmCfg d;
        ctl<QCheckBox>(d, "chkPrIncVAT")->setChecked(true);
        ctl<QCheckBox>(d, "chkDBCompact")->setChecked(false);
        d.cmdSave_Click();
    }
    // Once changed, a box stores its encoding's own text: "1" for PrIncVAT, "False" for CompactDB.
    EXPECT_EQ(opt("#Global", "PrIncVAT"), "1");
    EXPECT_EQ(opt(gStationID, "CompactDB"), "False");

    // An empty Distance shows empty units and a factor of "0".
    SetOpt("#Global", "Distance", "");
    frmCfg d;
    EXPECT_EQ(text(d, "cboSUnits"), "");
    EXPECT_EQ(text(d, "txtSFudge"), "0");
    EXPECT_FALSE(ctl<QCheckBox>(d, "chkSOLogging")->isChecked());
}

TEST_P(CfgDialogBoth, ListsTabSavesVatLinesIntoTheirOwnRowsAndPaymentTypes)
{
    // A rate is shown with two decimals ("17.50"), and a line with no rate shows an empty box.
    co->db().Execute("UPDATE VAT SET VATRate = 17.5 WHERE VATNo = 2");
    {
        frmCfg d;
        EXPECT_EQ(text(d, "txtVATCode1"), "T0");
        EXPECT_EQ(text(d, "txtVATRate1"), "");
        EXPECT_EQ(text(d, "txtVATRate2"), "17.50");
        EXPECT_EQ(text(d, "txtPType4"), "Account");
        // The default payment-type combo lists ten entries.
        EXPECT_EQ(ctl<QComboBox>(d, "cboGDefPmtType")->count(), 10);
        auto* onRoadCode = ctl<QComboBox>(d, "cboGOnRdVCd");
        EXPECT_EQ(onRoadCode->itemText(1), "T1");
        // The list shows each code with its rate; the box and what is stored keep the code.
        EXPECT_EQ(VatListEntryText(onRoadCode->model()->index(1, 0)), "T1  17.5%");
        EXPECT_EQ(VatListEntryText(onRoadCode->model()->index(5, 0)), "T5  5%");
        setText(d, "txtVATCode1", "Z0");
        setText(d, "txtPType10", "Voucher");
        d.cmdSave_Click();
    }
    EXPECT_EQ(value("SELECT VATCode FROM VAT WHERE VATNo = 1"), "Z0");
    EXPECT_EQ(value("SELECT [Desc] FROM PmtTypes WHERE PmtTypesNo = 10"), "Voucher");
    {
        frmCfg d;
        EXPECT_EQ(text(d, "txtVATCode1"), "Z0");
        setText(d, "txtVATRate1", "5"); // the renamed code's row is still line 1's
        d.cmdSave_Click();
    }
    EXPECT_EQ(value("SELECT VATRate FROM VAT WHERE VATNo = 1"), "5");
    EXPECT_EQ(value("SELECT VATCode FROM VAT WHERE VATNo = 1"), "Z0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM VAT"), "10");
}

TEST_P(CfgDialogBoth, CompanySaveWritesTheIniSectionOfTheOpenCompany)
{
    // Two company sections exist in the ini file, and Save must rewrite only that of gCompanyNo
    // (3).
    IniWrite("Company 1", "Company Name", "First Ltd", gIniFile);
    IniWrite("Company 3", "Company Name", "Third Ltd", gIniFile);
    gCompanyNo = 3;
    {
        frmCfg d;
        setText(d, "txtCompany", "Third Renamed Ltd");
        d.cmdSave_Click();
    }
    EXPECT_EQ(IniRead("Company 3", "Company Name", gIniFile), "Third Renamed Ltd");
    EXPECT_EQ(IniRead("Company 1", "Company Name", gIniFile), "First Ltd");
    EXPECT_EQ(value("SELECT Company FROM Comp"), "Third Renamed Ltd");
}

// Focus leaving an address box rebuilds the one-line address from the non-empty parts joined with
// ", ", replacing hand-typed text. The empty txtAddr2 is skipped.
TEST_P(CfgDialogBoth, OneLineAddressIsRebuiltWhenAnAddressBoxLosesTheFocus)
{
    frmCfg d;
    setText(d, "txtAddr1", "Unit 2");
    setText(d, "txtAddr3", "Mill Lane");
    setText(d, "txtPostCode", "AB1 2CD");
    setText(d, "txt1LineAdr", "typed by hand");
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(ctl<QLineEdit>(d, "txtPostCode"), &out);
    EXPECT_EQ(text(d, "txt1LineAdr"), "Unit 2, Mill Lane, AB1 2CD");
}

// The reference label is refreshed on every edit through the map-reference hook, and is empty for
// an empty postcode.
TEST_P(CfgDialogBoth, BlankBasePostcodeIsStoredAsTheCompanyPostcode)
{
    {
        frmCfg d;
        EXPECT_EQ(ctl<QLabel>(d, "lblBaseA2Z")->text(), "");
        setText(d, "txtBasePC", "NB4");
        EXPECT_EQ(ctl<QLabel>(d, "lblBaseA2Z")->text(), "Ref NB4") << "the label follows every change";
        setText(d, "txtBasePC", "");
        EXPECT_EQ(ctl<QLabel>(d, "lblBaseA2Z")->text(), "");
        // A base postcode of spaces is saved as the company postcode, and the settings load puts
        // it in gBasePC.
        setText(d, "txtBasePC", "   ");
        setText(d, "txtPostCode", "NB4 7QT");
        d.cmdSave_Click();
    }
    EXPECT_EQ(opt("#Global", "BasePC"), "NB4 7QT");
    EXPECT_EQ(gBasePC, "NB4 7QT");
    frmCfg d;
    EXPECT_EQ(text(d, "txtBasePC"), "NB4 7QT");
    EXPECT_EQ(ctl<QLabel>(d, "lblBaseA2Z")->text(), "Ref NB4 7QT") << "loading shows the reference too";
}

TEST_P(CfgDialogBoth, TickingSecurityAsksBeforeRecreatingADeletedBuiltInAccount)
{
    // SYSTEM is deleted and Security is off. Ticking must ask, with No as the default. Answering
    // No leaves SYSTEM missing and MANAGER in place, while the gate boxes are still disabled.
    EnsureBuiltInUsers();
    ASSERT_TRUE(FindUser("SYSTEM"));
    ASSERT_TRUE(DeleteUserRow("SYSTEM"));
    SetOpt("#Global", "SecType", "S0");
    {
        frmCfg d;
        modals->expectMsg("SYSTEM", ui::vbNo, "Corvane: System Configuration",
                          ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        ctl<QCheckBox>(d, "chkSecurity")->click();
        EXPECT_TRUE(modals->allConsumed());
        EXPECT_FALSE(FindUser("SYSTEM")) << "not re-created without the manager's choice";
        EXPECT_TRUE(FindUser("MANAGER"));
        for (const GateKey& g : GateKeys())
            EXPECT_FALSE(ctl<QCheckBox>(d, g.box)->isEnabled());

        ctl<QCheckBox>(d, "chkSecurity")->click(); // unticking asks nothing
        // Untick, then tick again: this time Yes re-creates SYSTEM.
        modals->expectMsg("SYSTEM", ui::vbYes);
        ctl<QCheckBox>(d, "chkSecurity")->click();
        EXPECT_TRUE(modals->allConsumed());
        EXPECT_TRUE(FindUser("SYSTEM")) << "re-created when chosen";
        d.cmdCancel_Click();
    }
    // Cancel leaves SecType as stored even though the box was ticked.
    EXPECT_EQ(opt("#Global", "SecType"), "S0") << "only Save writes SecType";

    // With both accounts there, ticking asks nothing; opening with S1 asks nothing either.
    SetOpt("#Global", "SecType", "S1");
    frmCfg d;
    ctl<QCheckBox>(d, "chkSecurity")->click();
    ctl<QCheckBox>(d, "chkSecurity")->click();
    // The log still holds only the two earlier questions, so neither tick here asked anything.
    EXPECT_TRUE(modals->log().size() == 2) << modals->log().join("\n").toStdString();
}

// Two stations tick Security while SYSTEM is missing. While this station's question is up, the
// other station makes SYSTEM with a password of its own: by its own tick and a User Access save,
// or by a User Access save that holds the save lock as this station's Yes comes. The Yes here
// makes no second SYSTEM and leaves theirs as it is: their password opens it, the default does not.
TEST_P(CfgDialogBoth, TickingSecurityLeavesABuiltInUserAnotherStationMadeMeanwhile)
{
    // UseTestPasswords makes kTestSystemPwd the default password that CheckUserPassword is checked
    // against below.
    UseTestPasswords();
    EnsureBuiltInUsers();
    SetOpt("#Global", "SecType", "S0");
    QList<int> shown;
    // shown lists every rights position, 1 to RightsLength().
    for (int p = 1; p <= RightsLength(); ++p)
        shown << p;
    // A second connection to the same cv.mdb plays the other station.
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    const QString self = gStationID;
    // For the length of act, gDB and gStationID are those of STN2; both are swapped back
    // afterwards.
    const auto atStation2 = [&](const std::function<void()>& act) {
        std::swap(gDB, station2);
        gStationID = "STN2";
        act();
        std::swap(gDB, station2);
        gStationID = self;
    };
    // Their User Access save of SYSTEM, shown there as asShown.
    const auto theirSave = [&](const UserStamp& asShown) {
        // Their save must report Written, with asShown as the stamp their User Access screen read.
        EXPECT_EQ(WriteUser("SYSTEM", "theirs2", MakeRightsString(shown.size(), {}), shown, false, &asShown), UserWrite::Written);
    };
    // Focus and Space tick the box through the keyboard, as a user would.
    const auto tickSecurity = [](frmCfg& d) {
        openTab(d, "Global");
        testsupport::focusOn(ctl<QCheckBox>(d, "chkSecurity"));
        testsupport::pressKey(Qt::Key_Space);
    };
    struct Case {
        const char* name;
        std::function<void()> meanwhile; // while this station's question is up
    };
    const Case cases[] = {
        {"their tick and User Access",
         [&] {
             atStation2([&] {
                 frmCfg theirs;
                 showActive(&theirs);
                 ui::ScriptedModals boxes;
                 boxes.expectMsg("SYSTEM does not exist", ui::vbYes, "Corvane: System Configuration");
                 tickSecurity(theirs);
                 EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
                 theirSave(ReadUserStamp("SYSTEM"));
             });
         }},
        {"their User Access save holding the save lock",
         [&] {
             // Shown there without a row; the save has taken the lock.
             SetSystemLock(*station2, "STN2");
             // The lock is already STN2's, and the zero-delay timer runs their save from the event
             // loop while this station's Yes is being handled.
             QTimer::singleShot(0, [&] { atStation2([&] { theirSave(UserStamp{}); }); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A loop, so that every SYSTEM row left by an earlier case is removed.
        while (FindUser("SYSTEM"))
            DeleteUserRow("SYSTEM");
        frmCfg d;
        showActive(&d);
        modals->expectMsg("SYSTEM does not exist", ui::vbYes, "Corvane: System Configuration",
                          ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        ui::ModalResponder scripted;
        // The wrapping responder runs meanwhile when the question appears, then returns the
        // scripted answer (Yes).
        scripted = ui::SetModalResponder([&](const ui::ModalRequest& r) {
            c.meanwhile();
            return scripted(r);
        });
        tickSecurity(d);
        // The previous responder is restored before the checks.
        ui::SetModalResponder(scripted);
        QApplication::processEvents();
        EXPECT_TRUE(modals->allConsumed()) << modals->report().toStdString();
        // Exactly one SYSTEM remains. It opens with their password, not the default.
        EXPECT_EQ(UserNames().count("SYSTEM"), 1);
        EXPECT_TRUE(CheckUserPassword("SYSTEM", "theirs2"));
        EXPECT_FALSE(CheckUserPassword("SYSTEM", kTestSystemPwd));
        // The lock's iD reads empty afterwards, so no station is left holding it.
        EXPECT_EQ(value("SELECT iD FROM [LOCK]"), "");
        d.cmdCancel_Click();
    }
    EndTestPasswords();
}

TEST_P(CfgDialogBoth, TftdTickShowsTheNextThoughtAtOnceButLoadingDoesNot)
{
    // Ticking TFTD at once moves the stored counter from 3 to 4. Opening with ShowTFTD "False" and
    // unticking leave it alone.
    SetOpt(gStationID, "TFTD", "3");
    SetOpt(gStationID, "ShowTFTD", "False");
    frmCfg d;
    EXPECT_EQ(opt(gStationID, "TFTD"), "3");
    ctl<QCheckBox>(d, "chkTFTD")->click();
    EXPECT_EQ(opt(gStationID, "TFTD"), "4");
    ctl<QCheckBox>(d, "chkTFTD")->click(); // unticking shows nothing
    EXPECT_EQ(opt(gStationID, "TFTD"), "4");
}

TEST_P(CfgDialogBoth, ColourBoxesPickOrFallBackToTheirDefault)
{
    {
        frmCfg d;
        auto* in = ctl<CfgColourBox>(d, "picGoodsIn");
        auto* first = ctl<CfgColourBox>(d, "pic1stWeight");
        // The first colour pick returns (10, 20, 30) and the second an invalid QColor, which
        // stands for a cancelled picker.
        modals->expectColour(QColor(10, 20, 30)).expectColour(QColor());
        press(first, Qt::LeftButton);
        EXPECT_EQ(first->value(), ValueOfColour(QColor(10, 20, 30)));
        press(first, Qt::LeftButton); // cancelled: unchanged
        EXPECT_EQ(first->value(), ValueOfColour(QColor(10, 20, 30)));
        in->setValue(12345);
        // A right press puts a box back to its default, whatever was set.
        press(in, Qt::RightButton);
        EXPECT_EQ(in->value(), kColourButtonFace);
        // A middle press changes nothing.
        press(first, Qt::MiddleButton);
        EXPECT_EQ(first->value(), ValueOfColour(QColor(10, 20, 30)));
        d.cmdSave_Click();
    }
    // The default is stored as its plain number.
    EXPECT_EQ(opt("#Global", "Tipping_GIC"), "-2147483633");
    EXPECT_EQ(opt("#Global", "Tipping_1WBG"), QString::number(ValueOfColour(QColor(10, 20, 30))));
}

TEST_P(CfgDialogBoth, BackupBrowserAndMapUrlDefault)
{
    frmCfg d;
    setText(d, "txtBakUpLoc", "/old/place");
    // The folder browser returns "" here: a cancelled browse empties the box instead of keeping
    // "/old/place".
    modals->expectFolder("Select location to backup the data to", "");
    ctl<QPushButton>(d, "cmdBULoc")->click();
    EXPECT_EQ(text(d, "txtBakUpLoc"), "") << "a cancelled browser empties the box";
    // The default button fills in a distance-matrix URL template with placeholders for base,
    // destination and units.
    ctl<QPushButton>(d, "cmdMBMapURLDef")->click();
    EXPECT_TRUE(text(d, "txtMBMapURL").endsWith("/maps/api/distancematrix/xml?origins=<base>&destinations=<destination>&mode=driving&units=<units>"
                                                "&language=en-AN&sensor=false"));
}

// Settings > Configuration through the main window: the command opens the dialog over it, and
// Save brings the toolbar up to date.
TEST_P(CfgDialogBoth, OpenedFromTheMainWindowAndSaveAppliesTheToolbar)
{
    // A real main window with the shell's commands installed, so the command goes through the
    // dispatcher.
    auto w = std::make_unique<frmMain>();
    SetMainWindow(w.get());
    shell::Install(core::Subsystems());
    ASSERT_TRUE(HasCommand("mnuCfg_Config"));
    // SecConfig "0" lets Config open without a password.
    SetOpt("#Global", "SecConfig", "0");
    modals->expectForm("frmCfg", [&](QDialog* dlg) {
        EXPECT_EQ(dlg->parentWidget(), w.get());
        auto* list = dlg->findChild<QTreeWidget*>("lvwTbr");
        // Toolbar rows are found by the button's 1-based position in column 3. Row 2 is a
        // separator shown as dashes.
        QTreeWidgetItem* cust = row(list, 3, QString::number(w->toolbarButtons().indexOf(w->toolbarButton("Cust")) + 1));
        EXPECT_EQ(cust->text(1), "Customers");
        cust->setCheckState(0, Qt::Unchecked);
        EXPECT_EQ(row(list, 3, "2")->text(1), "------------");
        dlg->findChild<QPushButton*>("cmdSave")->click();
        return 0;
    });
    OpenManagedForm("Config");
    EXPECT_TRUE(modals->allConsumed());
    // Save reports in the status bar and applies the toolbar at once: Customers is hidden and SO
    // stays visible.
    EXPECT_EQ(w->statusBar()->currentMessage(), "System Configuration saved.");
    EXPECT_FALSE(w->toolbarButton("Cust")->isVisible());
    EXPECT_TRUE(w->toolbarButton("SO")->isVisible());
    // The main window is cleared before it is destroyed.
    SetMainWindow(nullptr);
}

// Each gate box of the security frame guards the form the dispatcher opens under its name:
// ticked alone and saved with Security off, that form (and only that one) asks for the manager
// password.
TEST_P(CfgDialogBoth, EachGateBoxGuardsItsOwnFormInTheDispatcher)
{
    const struct {
        const char* box;
        const char* caption;
        const char* name;
    } gates[] = {
        {"chkSecCfg", "System Configuration", "Config"},
        {"chkSecSB", "Sales Buttons", "SalesButtonsCfg"},
        {"chkSecUA", "User Access", "UserAccess"},
        {"chkSkipTy", "Skip Types", "SkipTypes"},
        {"chkSecLorries", "Lorry Details", "Lorries"},
        {"chkSecProds", "Products", "Products"},
        {"chkSecTW", "Tare Weights", "TareWeights"},
        {"chkSecTipChrg", "Tipping Charges", "TippChrg"},
        {"chkSecWS", "Waste Transfer Stations", "WasteStations"},
        {"chkSecWTy", "Waste Types", "WasteTypes"},
    };
    QStringList opened;
    for (const auto& g : gates) {
        // Each gated form's command is replaced by one that records its name, so an opening is
        // seen without a real form.
        const ManagedFormDef* def = FindManagedForm(g.name);
        ASSERT_NE(def, nullptr) << g.name;
        const QString name = g.name;
        core::Subsystems().AddCommand(def->control, [&opened, name] { opened << name; });
    }
    // Security is off (S0), so the gate boxes are enabled and their keys are written.
    SetOpt("#Global", "SecType", "S0");
    for (const auto& ticked : gates) {
        {
            frmCfg d;
            for (const auto& g : gates) {
                QCheckBox* c = ctl<QCheckBox>(d, g.box);
                ASSERT_NE(c, nullptr);
                EXPECT_EQ(c->text(), g.caption) << g.box;
                // Only the gate of this round is ticked.
                c->setChecked(&g == &ticked);
            }
            d.cmdSave_Click();
        }
        // Saving gates must not switch on gLoginRequired.
        ASSERT_FALSE(gLoginRequired);
        for (const auto& g : gates) {
            opened.clear();
            if (&g == &ticked) {
                // The guarded form asks for the password. Rejecting it gives the error message,
                // and the form's command never runs.
                modals->expectForm("frmPwd", [](QDialog*) { return int(QDialog::Rejected); })
                    .expectMsg("Incorrect manager password.", ui::vbOK, "Corvane: Manager Options", ui::vbCritical);
            }
            OpenManagedForm(g.name);
            EXPECT_TRUE(modals->allConsumed()) << ticked.box << " asks for " << g.name;
            // Every other form opens directly, without a question.
            EXPECT_EQ(opened, &g == &ticked ? QStringList{} : QStringList{g.name}) << ticked.box << " / " << g.name;
        }
    }
}

// Frame titles take "&" as an access key, so a title must double the ones it shows.
TEST_P(CfgDialogBoth, FrameTitlesShowTheirTexts)
{
    // Mirrors access-key handling: "&&" shows "&", "&x" shows "x", and a trailing "&" is dropped.
    // So "VAT Codes && Rates" shows "VAT Codes & Rates".
    auto shown = [](const QString& title) {
        QString s;
        for (int i = 0; i < title.size(); ++i) {
            if (title[i] == QLatin1Char('&') && ++i >= title.size())
                break;
            s += title[i];
        }
        return s;
    };
    frmCfg d;
    const std::pair<const char*, const char*> frames[] = {
        {"fraVAT", "VAT Codes & Rates"},
        {"fraPmtTypes", "Payment Types"},
        {"fraBackup", "Backup"},
        {"fraDateHotKeys", "Date HotKeys"},
    };
    for (const auto& [name, title] : frames) {
        auto* f = ctl<QGroupBox>(d, name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(shown(f->title()).trimmed(), title) << name;
    }
}

} // namespace

namespace {

// ---- What is stored stays stored ------------------------------------------------------------

// The demonstration company at a running station (its settings loaded once, as at start-up) and
// with no map file: the dialog opened and saved must leave it as it was.
class CfgStoredData : public CfgDialog {
protected:
    // Starts from the demonstration company instead of an empty one.
    CfgStoredData() : CfgDialog(true) {}
    void SetUp() override
    {
        CfgDialog::SetUp();
        // With no map-books hook set, the dialog lists no books.
        core::Subsystems().Unset(kMapBooks); // no map file at this station
        // The settings are loaded once, as at start-up, before any dialog opens.
        LoadSettings();
    }

    // Every row of every table of the company database, and corvane.ini, as text.
    QStringList everything()
    {
        // Every row is kept as "table: name=value|..." with "<null>" for nulls, so cells and nulls
        // can be compared as text.
        QStringList out;
        for (auto& t : co->db().TableDefs()) {
            // Linked tables and MSys system tables are skipped; only the company's own tables
            // count.
            if (t->IsLink() || t->Name().startsWith("MSys", Qt::CaseInsensitive))
                continue;
            co->db().ReadRows("SELECT * FROM " + db::SqlName(t->Name()), {}, [&](const db::RowView& r) {
                QStringList cells;
                for (int c = 0; c < r.Count(); ++c)
                    cells << r.Name(c) + "=" + (r.IsNull(c) ? QString("<null>") : r.Text(c));
                out << t->Name() + ": " + cells.join("|");
            });
        }
        // Sorted so that row order does not matter. The whole ini file is added after as one
        // entry.
        out.sort();
        QFile ini(gIniFile);
        if (ini.open(QIODevice::ReadOnly))
            out << "ini: " + QString::fromUtf8(ini.readAll());
        return out;
    }
    // Lines only in before get "- " and lines only in after get "+ ". A line that merely moves
    // counts as no change.
    static QStringList changes(const QStringList& before, const QStringList& after)
    {
        QStringList out;
        for (const QString& l : before)
            if (!after.contains(l))
                out << "- " + l;
        for (const QString& l : after)
            if (!before.contains(l))
                out << "+ " + l;
        return out;
    }
};

using CfgStoredDataBoth = testsupport::OnBothBackends<CfgStoredData>;
CV_BOTH_BACKENDS(CfgStoredDataBoth);

TEST_P(CfgStoredDataBoth, OpenedAndSavedUnchangedLeavesEveryTableAndTheIniAsTheyWere)
{
    // A rate with more decimals than the box's two, and a CRLF in DelTerms, must both survive an
    // unchanged save.
    co->db().Execute("UPDATE VAT SET VATRate = 12.345 WHERE VATNo = 4"); // more places than the box shows
    co->db().Execute("UPDATE Comp SET DelTerms = ? ", {QString("Line one\r\nLine two")});
    const QStringList before = everything();
    {
        frmCfg d;
        // The company tab shows what the row holds, not the empty mirror keys.
        EXPECT_EQ(text(d, "txtCWSTId"), "WTS/NB/0001");
        EXPECT_EQ(text(d, "txtCWMP"), "EPR/DS1234AB");
        EXPECT_EQ(text(d, "txtInvFooter"), "Payment due within 30 days. Bank: Northbridge Bank, sort code 00-00-00, account 12345678.");
        d.cmdSave_Click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Opening and saving with no edit writes nothing at all.
    EXPECT_EQ(changes(before, everything()), QStringList());

    // Only the backup folder set: that one row changes, the bank details stay.
    {
        frmCfg d;
        setText(d, "txtBakUpLoc", "/srv/backups");
        d.cmdSave_Click();
    }
    // Exactly one Opts row changes, the station's BakUpDir.
    EXPECT_EQ(changes(before, everything()),
              QStringList({"- Opts: Stn=" + gStationID + "|Form=BakUpDir|Opts=", "+ Opts: Stn=" + gStationID + "|Form=BakUpDir|Opts=/srv/backups"}));
    EXPECT_EQ(value("SELECT InvFooter FROM Comp"), "Payment due within 30 days. Bank: Northbridge Bank, sort code 00-00-00, account 12345678.");
    // The stored MapBookList is kept although this station lists no books.
    EXPECT_EQ(opt("#Global", "MapBookList"), "NB;WS;");
}

// Each company box shows what is stored for it: the column, or for the two cut columns the whole
// text of the mirror key when it still agrees with the column.
TEST_P(CfgStoredDataBoth, EachCompanyBoxShowsWhatIsStored)
{
    // Longer than 20 characters, so the WMgmtPermit column holds only its first 20.
    const QString permit = "EPR/AB1234CD/LONG-PERMIT-NUMBER";
    struct Case {
        const char* column;
        QString columnText;
        const char* key; // "" for none
        QString keyText;
        QString shown;
    };
    // An empty or disagreeing mirror key shows the column. When the column equals the first 20
    // characters of the key, the whole key is shown.
    const Case cases[] = {
        {"InvFooter", "Footer in the row", "InvFooter", "", "Footer in the row"},
        {"InvFooter", "Footer in the row", "InvFooter", "An older footer", "Footer in the row"},
        {"WTxfrID", "WTS/NB/0001", "WTxfrID", "", "WTS/NB/0001"},
        {"WMgmtPermit", permit.left(20), "WMgmtPermit", permit, permit},
        {"WMgmtPermit", "EPR/ZZ9999", "WMgmtPermit", permit, "EPR/ZZ9999"}, // the key no longer agrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " / " + c.keyText.toStdString());
        co->db().Execute(QString("UPDATE Comp SET [%1] = ?").arg(c.column), {c.columnText});
        if (*c.key)
            SetOpt("#Global", c.key, c.keyText);
        const QStringList before = everything();
        const CompanyField* field = nullptr;
        for (const CompanyField& f : CompanyFields())
            if (QLatin1String(f.column) == QLatin1String(c.column))
                field = &f;
        ASSERT_NE(field, nullptr);
        frmCfg d;
        EXPECT_EQ(text(d, field->control), c.shown);
        d.cmdSave_Click();
        // Showing the key's whole text must not make an unchanged save write anything.
        EXPECT_EQ(changes(before, everything()), QStringList());
    }
}

// Another station saves through its own dialog, on a connection of its own, while this dialog is
// open; then this one's Save. What both changed (a setting, a company column, a VAT line, a payment
// type) is refused with the question, writing nothing at all: Enter keeps what was typed, Yes
// shows what is stored. What only the other station changed is kept, and this dialog's own
// changes are stored with it.
TEST_P(CfgStoredDataBoth, NoSaveWritesOverAnotherStationsChange)
{
    using Edit = std::function<void(frmCfg&)>;
    // An edit that opens the tab and retypes one box.
    const auto typed = [](const char* tab, const char* box, const char* text) -> Edit {
        return [=](frmCfg& d) {
            openTab(d, tab);
            retype(ctl<QWidget>(d, box), text);
        };
    };
    // Runs two edits in turn on one dialog.
    const auto both = [](Edit a, Edit b) -> Edit {
        return [=](frmCfg& d) {
            a(d);
            b(d);
        };
    };
    struct Case {
        const char* name;
        Edit there;
        Edit here; // nothing for an unchanged Save
        QString told; // "" when the save is stored
        int answer;
        QList<std::pair<QString, QString>> storedAfter; // a query's value after
        std::pair<const char*, QString> shownAfter; // a box's text after a refusal
    };
    const QString custom = "SELECT Opts FROM Opts WHERE Stn = '#Global' AND Form = 'CustomLabel'";
    const QString nominal = "SELECT Opts FROM Opts WHERE Stn = '#Global' AND Form = 'AcNomCode'";
    const QString telephone = "SELECT Telephone FROM Comp";
    const QString vat3 = "SELECT VATRate FROM VAT WHERE VATNo = 3";
    // Edits to the same field on both sides are refused, with a question naming every such field.
    // Edits to different fields are merged.
    const Case cases[] = {
        {"a setting both changed, Enter", typed("Global", "txtGCustom", "Theirs 1"), typed("Global", "txtGCustom", "Mine 1"),
         ChangedElsewhereMessage(QString("Custom Label")), ui::vbNo, {{custom, "Theirs 1"}}, {"txtGCustom", "Mine 1"}},
        {"a setting both changed, Yes", typed("Global", "txtGCustom", "Theirs 2"), typed("Global", "txtGCustom", "Mine 2"),
         ChangedElsewhereMessage(QString("Custom Label")), ui::vbYes, {{custom, "Theirs 2"}}, {"txtGCustom", "Theirs 2"}},
        {"a company column both changed, Enter", typed("Company", "txtTelephone", "01632 960101"),
         typed("Company", "txtTelephone", "01632 960202"), ChangedElsewhereMessage(QString("Telephone")), ui::vbNo,
         {{telephone, "01632 960101"}, {"SELECT Opts FROM Opts WHERE Stn = '#Global' AND Form = 'CoTel'", "01632 960101"}},
         {"txtTelephone", "01632 960202"}},
        {"a VAT line both changed, Yes", typed("Lists", "txtVATRate3", "7"), typed("Lists", "txtVATRate3", "8"),
         ChangedElsewhereMessage(QString("VAT line 3")), ui::vbYes, {{vat3, "7"}}, {"txtVATRate3", "7.00"}},
        {"a payment type both changed, Enter", typed("Lists", "txtPType4", "On Account"), typed("Lists", "txtPType4", "Credit"),
         ChangedElsewhereMessage(QString("Payment type 4")), ui::vbNo,
         {{"SELECT [Desc] FROM PmtTypes WHERE PmtTypesNo = 4", "On Account"}}, {"txtPType4", "Credit"}},
        {"two things both changed, Enter",
         both(typed("Company", "txtTelephone", "01632 960303"), typed("Global", "txtGCustom", "Theirs 3")),
         both(typed("Global", "txtGCustom", "Mine 3"), typed("Company", "txtTelephone", "01632 960404")),
         ChangedElsewhereMessage(QStringList{"Telephone", "Custom Label"}), ui::vbNo,
         {{telephone, "01632 960303"}, {custom, "Theirs 3"}}, {"txtGCustom", "Mine 3"}},
        {"a setting there, another here", typed("Global", "txtGCustom", "Theirs 4"), typed("Global", "txtGNomCode", "4010"), "", 0,
         {{custom, "Theirs 4"}, {nominal, "4010"}}, {}},
        {"the transfer ID there, the telephone here", typed("Company", "txtCWSTId", "WTS/NB/0002"),
         typed("Company", "txtTelephone", "01632 960505"), "", 0,
         {{"SELECT WTxfrID FROM Comp", "WTS/NB/0002"},
          {"SELECT Opts FROM Opts WHERE Stn = '#Global' AND Form = 'WTxfrID'", "WTS/NB/0002"},
          {telephone, "01632 960505"}},
         {}},
        {"a VAT line there, another here", typed("Lists", "txtVATRate3", "6"), typed("Lists", "txtVATRate4", "9"), "", 0,
         {{vat3, "6"}, {"SELECT VATRate FROM VAT WHERE VATNo = 4", "9"}}, {}},
        {"a setting there, nothing here", typed("Global", "txtGCustom", "Theirs 5"), {}, "", 0, {{custom, "Theirs 5"}}, {}},
    };
    // One connection for the other station, reused by every case.
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    const QString self = gStationID;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmCfg d;
        showActive(&d);
        {
            // The other station opens and saves its own dialog while this one is already open.
            std::swap(gDB, station2);
            gStationID = "STN2";
            frmCfg theirs;
            showActive(&theirs);
            c.there(theirs);
            clickOn(ctl<QPushButton>(theirs, "cmdSave"));
            EXPECT_EQ(theirs.result(), QDialog::Accepted);
            std::swap(gDB, station2);
            gStationID = self;
        }
        // This dialog is made active again before its edit.
        showActive(&d);
        if (c.here)
            c.here(d);
        const QStringList before = everything();
        ui::ScriptedModals boxes;
        // The question defaults to No, so Enter answers No and keeps what was typed, while Yes
        // shows what is stored.
        if (!c.told.isEmpty())
            boxes.expectMsg(c.told, c.answer, "Corvane: System Configuration", ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        clickOn(ctl<QPushButton>(d, "cmdSave"));
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        for (const auto& [sql, want] : c.storedAfter)
            EXPECT_EQ(value(sql), want) << sql.toStdString();
        // An accepted save with no edit here adds nothing after the other station's save.
        if (c.told.isEmpty()) {
            EXPECT_EQ(d.result(), QDialog::Accepted);
            if (!c.here) {
                EXPECT_EQ(changes(before, everything()), QStringList());
            }
        } else {
            // A refused save writes nothing and keeps the dialog open. The box shows the typed
            // text after No, the stored text after Yes.
            EXPECT_EQ(changes(before, everything()), QStringList());
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(text(d, c.shownAfter.first), c.shownAfter.second);
        }
    }
}

// A changed company box writes its column; the columns the user left alone keep what is stored
// at that moment, even when another station changed them after the dialog opened.
TEST_P(CfgStoredDataBoth, ACompanySaveWritesOnlyTheChangedColumns)
{
    frmCfg d;
    setText(d, "txtTelephone", "01632 960999");
    // Fax is changed behind the open dialog. It survives because only the edited Telephone, and
    // its CoTel mirror, are written.
    co->db().Execute("UPDATE Comp SET Fax = '01632 960777'"); // another station, meanwhile
    d.cmdSave_Click();
    EXPECT_EQ(value("SELECT Telephone FROM Comp"), "01632 960999");
    EXPECT_EQ(value("SELECT Fax FROM Comp"), "01632 960777");
    // A column nobody touched keeps its stored value.
    EXPECT_EQ(value("SELECT WTxfrID FROM Comp"), "WTS/NB/0001");
    EXPECT_EQ(opt("#Global", "CoTel"), "01632 960999");
}

} // namespace
