/*
 * Runs a modal nine-tab configuration dialog. It edits settings rows in the Opts table (per
 * station or "#Global"), the company row, ten VAT lines and ten payment types. buildUi creates
 * every control with an object name, and the loading and saving code finds controls by those
 * names. loadKey reads each key from the ConfigKeys table, keeps the stored text as a stamp and
 * shows it by its encoding. rememberLoaded then snapshots what the boxes show. On Save,
 * changedItems compares the boxes with that snapshot, and WriteUnlessChanged writes the changes
 * only while every stamp still matches the store; otherwise the user is offered the stored values.
 * CfgColourBox is a colour swatch that reports its mouse presses.
 */
#include "shell/frmCfg.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/loadsettings.h"
#include "core/recordonscreen.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "core/winapi.h"
#include "shell/cfgkeys.h"
#include "shell/commands.h"
#include "shell/company.h"
#include "shell/frmMain.h"
#include "shell/menus.h"
#include "shell/security.h"
#include "shell/tftd.h"
#include "shell/users.h"
#include "db/db.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace core;

namespace shell {

namespace {

// Base of the title; Form_Load adds the station ID in brackets.
constexpr const char* kDesignCaption = "System Configuration";
// Used as the default maximum length of text boxes and as the cap in columnBoxWidth.
constexpr int kOptsWidth = 255; // the widest text the settings store keeps

// The tabs: caption and the right (position) that enables it, -1 for none.
struct TabDef {
    const char* caption;
    // A value above 0 is checked with UserHasRight in Form_Load; a tab with -1 is never disabled.
    int right;
};
// The order must match the addTab calls in buildUi, because Form_Load enables tab t by kTabs[t],
// and the count of 9 matches its loop bound.
constexpr TabDef kTabs[9] = {
    {"Company", 16},
    {"Global", 17},
    {"Station Specific", 18},
    {"Lists", 19},
    {"Delivery Note", 20},
    {"Collection Note", 21},
    {"Map Books", -1},
    {"Tool Bar", -1},
    {"Inv", -1},
};

QString scopeOf(const CfgKey& k)
{
    // Station-scoped keys go to this station's rows; all others go to the "#Global" row.
    return k.scope == CfgScope::Station ? gStationID : QStringLiteral("#Global");
}

// The value a key holds for the station: its own row, else its "#" row, else "". Unlike GetOpt
// it adds no rows, so opening the dialog leaves the settings store as it was.
QString storedOpt(const QString& station, const QString& key)
{
    // Two lookups: the station's own row, then the shared "#" row.
    for (const QString& stn : {station, QStringLiteral("#")}) {
        const auto row = gDB->Row(QStringLiteral("SELECT Opts FROM Opts WHERE Stn = ? AND Form = ?"), {stn, key});
        // A row that is found wins even when its text is empty, so an empty station row hides the
        // "#" row.
        if (row)
            return row->Text(QStringLiteral("Opts"));
    }
    return QString();
}

// What a company box is shown from: its column, and for a cut column also the key that keeps
// its whole text (the box shows the key while it agrees with the column).
QString companyStamp(const QString& column, const CompanyField& f, const QString& key)
{
    // QChar(1) separates the parts, so a change in either the column or the key changes the stamp.
    // For example, column "ABC" and key "ABCDEF" give "ABC", char 1, "ABCDEF".
    return f.fromKey ? column + QChar(1) + key : column;
}

QString storedCompanyStamp(const CompanyField& f)
{
    CompanyTexts row;
    ReadCompanyRow(&row);
    // Rebuilt exactly as LoadCompanyDetails built m_companyStamps, so Save can compare the current
    // store with what was read.
    return companyStamp(row.value(f.column), f, f.fromKey ? storedOpt(QStringLiteral("#Global"), f.mirrorKey) : QString());
}

const CompanyField* companyFieldOf(const char* control)
{
    // Linear search by control name; returns nullptr for controls that no company field uses.
    for (const CompanyField& f : CompanyFields())
        if (qstrcmp(f.control, control) == 0)
            return &f;
    return nullptr;
}

QString helpTopicOf(const QString& caption)
{
    // For example, "Station Specific" becomes "cfg_stationspecific".
    return QStringLiteral("cfg_") + caption.toLower().remove(QLatin1Char(' '));
}

// The boxes that hold numbers: Save refuses text that is none and stores the number read.
struct NumberBox {
    const char* control;
    FieldKind kind;
    const char* field;
};
// The kind tells BoxNumber how to read the text, and the field name appears in the refusal
// message. The VAT rate boxes are checked separately in checkNumberBoxes.
constexpr NumberBox kNumberBoxes[] = {
    {"txtDefHirPer", FieldKind::Whole, "Normal Hire Period"},
    {"txtGOnRdNet", FieldKind::Money, "On Rd Chrg"},
    {"txtSFudge", FieldKind::Number, "Ratio"},
    {"txtBUCopies", FieldKind::Whole, "Copies"},
    {"txtDespRefresh", FieldKind::Whole, "Desp Refresh"},
    {"txtF5", FieldKind::Whole, "F5"},
    {"txtF6", FieldKind::Whole, "F6"},
    {"txtF7", FieldKind::Whole, "F7"},
    {"txtF8", FieldKind::Whole, "F8"},
};

int32_t defaultColourOf(const QString& control)
{
    // Goods In and Goods Out default to the button face colour and the other tipping boxes to the
    // window background. CfgColourBox::setValue falls back to this default for a value of 0.
    return control == QLatin1String("picGoodsIn") || control == QLatin1String("picGoodsOut")
               ? kColourButtonFace
               : kColourWindowBackground;
}

// Width of a box that edits a column: the column's width, held to the settings store's.
int columnBoxWidth(const QString& table, const QString& column, int limit = kOptsWidth)
{
    // Without a database, or when the column width is unknown (0 or less), the limit is used. For
    // example, a 40-wide column gives 40 and a 300-wide one gives 255.
    const int w = gDB ? TextColumnWidth(table, column) : 0;
    return w > 0 ? std::min(w, limit) : limit;
}

} // namespace

// ---- CfgColourBox --------------------------------------------------------------------------

CfgColourBox::CfgColourBox(const QString& name, int32_t defaultValue, QWidget* parent)
    : QFrame(parent), m_default(defaultValue)
{
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedSize(28, 22);
    setAutoFillBackground(true);
    // Shows the default colour until loadKey sets a value.
    setValue(0);
}

void CfgColourBox::setValue(int32_t value)
{
    // Zero means "use the default", so m_value is never left at 0 unless the default itself is 0.
    m_value = value == 0 ? m_default : value;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColourOfValue(m_value));
    setPalette(pal);
}

void CfgColourBox::mousePressEvent(QMouseEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        if (onMouseDown)
            onMouseDown(e->button());
        // The press is accepted so it does not travel on to the parent widget.
        e->accept();
    });
}

// ---- frmCfg --------------------------------------------------------------------------------

frmCfg::frmCfg(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmCfg"));
    // The size is fixed through the main layout's SetFixedSize constraint below.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(kDesignCaption);
    // buildUi must come first, because loading finds every control by its object name.
    buildUi();
    Form_Load();
}

void frmCfg::Open()
{
    // The main window owns the dialog; the stack object is destroyed when ExecModal returns.
    frmCfg dlg(MainWindow());
    ui::ExecModal(&dlg);
}

// ---- Layout ---------------------------------------------------------------------------------

void frmCfg::buildUi()
{
    sstCFG = new QTabWidget;
    sstCFG->setObjectName(QStringLiteral("sstCFG"));
    // Tab indexes 0 to 8 here are the ones kTabs, CfgTabNo and Form_Load's enabling loop refer to.
    sstCFG->addTab(buildCompanyTab(), kTabs[0].caption);
    sstCFG->addTab(buildGlobalTab(), kTabs[1].caption);
    sstCFG->addTab(buildStationTab(), kTabs[2].caption);
    sstCFG->addTab(buildListsTab(), kTabs[3].caption);
    sstCFG->addTab(buildNoteTab(QStringLiteral("DN")), kTabs[4].caption);
    sstCFG->addTab(buildNoteTab(QStringLiteral("CN")), kTabs[5].caption);
    sstCFG->addTab(buildMapBooksTab(), kTabs[6].caption);
    sstCFG->addTab(buildToolBarTab(), kTabs[7].caption);
    sstCFG->addTab(buildInvTab(), kTabs[8].caption);

    // Enter in a box must not save the dialog: the kit's buttons are never pressed by it.
    cmdHelp = MakeButton(nullptr, QStringLiteral("cmdHelp"), QStringLiteral("&Help"));
    cmdSave = MakeButton(nullptr, QStringLiteral("cmdSave"), QStringLiteral("&Save"), QStringLiteral("  Save & Apply All Changes  "));
    cmdCancel = MakeButton(nullptr, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QStringLiteral("  Abandon All Changes  "));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);

    auto* main = new QVBoxLayout(this);
    main->addWidget(sstCFG);
    main->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    ui::Connect(cmdSave, &QPushButton::clicked, this, &frmCfg::cmdSave_Click);
    ui::Connect(cmdCancel, &QPushButton::clicked, this, &frmCfg::cmdCancel_Click);
    ui::Connect(cmdHelp, &QPushButton::clicked, this, &frmCfg::cmdHelp_Click);
    // Keeps the help topic in step with the tab in front.
    ui::Connect(sstCFG, &QTabWidget::currentChanged, this, [this] { sstCFG_Click(); });
}

QWidget* frmCfg::buildCompanyTab()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    // Width of a company box: its Comp column's width, capped at limit (255 unless a smaller cap
    // is given, as 80 for the notes).
    auto comp = [](const QString& column, int limit = kOptsWidth) {
        return columnBoxWidth(QStringLiteral("Comp"), column, limit);
    };
    int row = 0;
    // Puts the label at col and the widget at col + 1 across span columns. The caller advances
    // row, so two fields can share a row, as Telephone and Co Reg do.
    auto add = [&](const QString& label, QWidget* w, int col = 0, int span = 1) {
        g->addWidget(new QLabel(label), row, col);
        g->addWidget(w, row, col + 1, 1, span);
    };
    add("Company:", MakeTextBox(nullptr, "txtCompany", comp("Company")), 0, 3);
    ++row;
    add("Short Name:", MakeTextBox(nullptr, "txtCShortName", comp("ShortName"), "Shortened Company Name"), 0, 3);
    ++row;
    for (int i = 1; i <= 4; ++i) {
        add(QStringLiteral("Address %1:").arg(i), MakeTextBox(nullptr, QStringLiteral("txtAddr%1").arg(i), comp(QStringLiteral("Address%1").arg(i))), 0, 3);
        ++row;
    }
    add("Post Code:", MakeTextBox(nullptr, "txtPostCode", comp("Postcode")));
    ++row;
    add("1 Line Addr:", MakeTextBox(nullptr, "txt1LineAdr", comp("1LineAddr"), " Your Address for Printing on a Single Line "), 0, 3);
    ++row;
    for (int i = 1; i <= 3; ++i) {
        add(QStringLiteral("Notes %1:").arg(i),
            MakeTextBox(nullptr, QStringLiteral("txtNotes%1").arg(i), comp(QStringLiteral("Notes%1").arg(i), 80),
                        " Notes for Printing on Delivery Tickets & Collection Notes "),
            0, 3);
        ++row;
    }
    add("Telephone:", MakeTextBox(nullptr, "txtTelephone", comp("Telephone")));
    // Column 2 puts this label at column 2 and the box at column 3, beside Telephone.
    add("Co Reg:", MakeTextBox(nullptr, "txtCoRegNo", comp("CoRegNo"), " Company Registration Number "), 2);
    ++row;
    add("Fax:", MakeTextBox(nullptr, "txtFax", comp("Fax")));
    add("VAT Reg:", MakeTextBox(nullptr, "txtVATRegNo", comp("VATRegNo"), " Company VAT Registration Number "), 2);
    ++row;
    add("Mobile:", MakeTextBox(nullptr, "txtMobile", comp("Mobile")));
    ++row;
    // The keys keep the whole texts; the company columns their first 20 characters.
    add("Waste Stn Txfr ID:", MakeTextBox(nullptr, "txtCWSTId", kOptsWidth, " Waste Transfer Station ID "));
    add("W/Mgmt Permit:", MakeTextBox(nullptr, "txtCWMP", kOptsWidth, " Waste Management Permit "), 2);
    ++row;
    txtBasePC = MakeTextBox(nullptr, "txtBasePC", kOptsWidth, " Yard / Base Post Code - Starting Point for Calculating Distances ");
    add("Base Post Code:", txtBasePC);
    lblBaseA2Z = new QLabel;
    lblBaseA2Z->setObjectName(QStringLiteral("lblBaseA2Z"));
    lblBaseA2Z->setToolTip(QStringLiteral(" Skip Yard / Base Location in Map Book "));
    QPalette pal = lblBaseA2Z->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblBaseA2Z->setPalette(pal);
    // Sits beside the postcode in columns 2 and 3 and shows its map reference.
    g->addWidget(lblBaseA2Z, row, 2, 1, 2);

    // Every edit refreshes the map reference label.
    ui::Connect(txtBasePC, &QLineEdit::textChanged, this, [this] { txtBasePC_Change(); });
    // Losing focus from any of these boxes rebuilds the one-line address through eventFilter.
    // findChild works because the layout has already reparented the boxes to the page.
    for (const char* name : {"txtAddr1", "txtAddr2", "txtAddr3", "txtAddr4", "txtPostCode"})
        page->findChild<QLineEdit*>(name)->installEventFilter(this);
    return page;
}

QWidget* frmCfg::buildGlobalTab()
{
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    auto* g = new QGridLayout;
    outer->addLayout(g, 1);
    int row = 0;

    auto* hire = MakeTextBox(nullptr, "txtDefHirPer", kOptsWidth,
                             " No of Days the Skip is Normally Hired Out Before Collection (0 = Indefinite) ");
    g->addWidget(new QLabel("Normal Hire Period:"), row, 0);
    // The up-down control holds the hire period to 0 to 99 days.
    g->addWidget(MakeUpDownBox(hire, 0, 99), row, 1);
    ++row;

    const struct {
        const char* name;
        const char* caption;
        const char* tip;
    } flags[] = {
        {"chkPrIncVAT", "Prices Include VAT", " Do all prices Include VAT ? "},
        {"chkSkipSrNo", "Use Skip SrNo", " Tick this Box if You Want to Use Individual Skip Serial Numbers "},
        {"chkSetDelDate", "Set Del Date", " Set Delivery Date for 0 Day Hire ? "},
        {"chkPrBands", "Price Bands", " Use Individual Price Bands "},
        {"chkGSetDel", "Set Del", " Set Skip as Delivered When Delivery Ticket is Printed "},
        {"chkGSetCol", "Set Col:", " Set Skip as Collected When Collection Note is Printed "},
        {"chkGOnRd1Day", "On Rd 1 Day", " Tick if Skips on Road are Collected on the Same Day "},
        {"chkGEditTik", "Edit Tickets", " Allow Tickets to be Edited After They Have Been Invoiced ? "},
        {"chkGMaP", "Mark as Paid", " Mark Sales Order as paid when Payment Type is selected "},
        {"chkGTUnits", "Tipping in Kg", " Tick if Tipping Units is Kg, Clear for Cubic Yards "},
        {"chkExpPayments", "Export Payments", " Export Payment Details to Sage "},
        {"chkSOLogging", "Enable Logging In Sales", ""},
        {"chkGTare", "Get Tare", " In Tipping: Get Tare Weight from Lorrey Reg "},
        {"chkGRef", "Get Ref", " In Tipping: Get Ref from Lorrey Reg "},
        {"chkGLoc", "Get Loc", " In Tipping: Get Location from Lorrey Reg "},
    };
    int i = 0;
    for (const auto& f : flags) {
        // Three check boxes per row. Entry i goes to row + i / 3 and column i % 3, so the 15 flags
        // fill 5 rows.
        g->addWidget(MakeCheckBox(nullptr, f.name, f.caption, f.tip), row + i / 3, i % 3);
        ++i;
    }
    // Rounds up, so a partly filled last row is still counted. With 15 flags this is (15 + 2) / 3
    // = 5.
    row += (i + 2) / 3;

    // Puts the label in column 0 and the widget across columns 1 and 2, then moves to the next
    // row.
    auto addText = [&](const QString& label, QWidget* w, int span = 2) {
        g->addWidget(new QLabel(label), row, 0);
        g->addWidget(w, row, 1, 1, span);
        ++row;
    };
    addText("Non A/C Ref:", MakeTextBox(nullptr, "txtACNom", kOptsWidth,
                                        " Account Reference to Use for Non Account Customers (e.g. Domestic Customers) "));
    addText("Nominal Code:", MakeTextBox(nullptr, "txtGNomCode", kOptsWidth,
                                         " Nominal Code - Only needed if Exporting Data to an Accounts Program "));
    addText("Payment Type:", MakeComboBox(nullptr, "cboGDefPmtType", "Default Payment Type for New Customers", kOptsWidth));
    {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(MakeTextBox(nullptr, "txtGOnRdNet", kOptsWidth, " On the Road License Charge Amount (Nett) "));
        l->addWidget(MakeComboBox(nullptr, "cboGOnRdVCd", " VAT Code Associated with On Road Charge ", kOptsWidth));
        addText("On Rd Chrg:", w);
    }
    addText("Custom Label:", MakeTextBox(nullptr, "txtGCustom", kOptsWidth));
    {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        QComboBox* units = MakeComboBox(nullptr, "cboSUnits", " Distance Units: Miles / Km ", kOptsWidth);
        // The Distance key fills both this combo and the Ratio box, and keyText joins them back
        // into one setting.
        for (const char* u : kDistanceUnits)
            units->addItem(u);
        l->addWidget(units);
        l->addWidget(new QLabel("Ratio:"));
        l->addWidget(MakeTextBox(nullptr, "txtSFudge", kOptsWidth, " Straight Line Distance to Route Distance Conversion Factor "));
        addText("Units:", w);
    }

    // The tipping colours.
    g->addWidget(new QLabel("GI / GO / 1st / 2nd / Net Weight / Tot"), row++, 0, 1, 3);
    {
        auto* w = new QWidget;
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        const struct {
            const char* name;
            const char* tip;
        } pics[] = {
            {"picGoodsIn", " Tipping BG Color for Goods In "},
            {"picGoodsOut", " Tipping BG Color for Goods Out "},
            {"pic1stWeight", " Tipping BG Color for 1st Weight "},
            {"pic2ndWeight", " Tipping BG Color for 2nd Weight"},
            {"picNetWeight", " Tipping BG Color for Net Weight"},
            {"picTotAmt", " Tipping BG Color for Total Amount"},
        };
        for (const auto& p : pics) {
            // The default colour depends on the box's name, so it must match the names
            // defaultColourOf tests.
            auto* b = new CfgColourBox(p.name, defaultColourOf(p.name));
            b->setToolTip(p.tip);
            // Every box reports to the same handler, which marks it touched and changes its
            // colour.
            b->onMouseDown = [this, b](Qt::MouseButton button) { colourBox_MouseDown(b, button); };
            l->addWidget(b);
        }
        auto* note = new QLabel("Single click appropiate box to choose a colour from a colour pick screen or right "
                                "click to set to the default system colour.");
        note->setWordWrap(true);
        l->addWidget(note, 1);
        g->addWidget(w, row++, 0, 1, 3);
    }
    // The map reference style: kept as it was read, never shown.
    {
        auto* label = new QLabel("Map Book:");
        label->setObjectName(QStringLiteral("lblGMapBk"));
        QComboBox* c = MakeComboBox(nullptr, "cboGMapBk", QString(), kOptsWidth);
        c->addItems({"OS", "AZ"});
        label->setVisible(false);
        c->setVisible(false);
        g->addWidget(label, row, 0);
        g->addWidget(c, row, 1);
        ++row;
    }
    // Stretch below the last row keeps the rows packed at the top.
    g->setRowStretch(row, 1);

    // The security frame.
    auto* frame = new QGroupBox(QString());
    frame->setObjectName(QStringLiteral("fraSecurity"));
    auto* fl = new QVBoxLayout(frame);
    chkSecurity = MakeCheckBox(nullptr, "chkSecurity", "Security", " Enable / Disable Security (User Login) ");
    fl->addWidget(chkSecurity);
    // One check box per gate key, named by the gate's box name, which SetSecurityBoxes and
    // changedItems look up.
    for (const GateKey& gate : GateKeys())
        fl->addWidget(MakeCheckBox(nullptr, gate.box, gate.caption, gate.tooltip));
    fl->addStretch();
    outer->addWidget(frame);

    // toggled also fires for programmatic changes, so the gate boxes follow every change of the
    // Security box.
    ui::Connect(chkSecurity, &QCheckBox::toggled, this, [this] { SetSecurityBoxes(); });
    // clicked fires only for the user's own clicks, so only a real tick can offer to re-create the
    // built-in accounts.
    ui::Connect(chkSecurity, &QCheckBox::clicked, this, [this] { chkSecurity_Click(true); });
    return page;
}

QWidget* frmCfg::buildStationTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    auto* backup = new QGroupBox(" Backup ");
    backup->setObjectName(QStringLiteral("fraBackup"));
    auto* bg = new QGridLayout(backup);
    bg->addWidget(new QLabel("Location:"), 0, 0);
    bg->addWidget(MakeTextBox(nullptr, "txtBakUpLoc", kOptsWidth, " Full Pathname of Folder where Copies of Backup are to be Saved "), 0, 1);
    auto* browse = MakeButton(nullptr, QStringLiteral("cmdBULoc"), QStringLiteral("..."));
    browse->setFixedWidth(28);
    ui::Connect(browse, &QPushButton::clicked, this, [this] { cmdBULoc_Click(); });
    bg->addWidget(browse, 0, 2);
    bg->addWidget(new QLabel("Copies:"), 1, 0);
    // The copies box is held to 1 to 20.
    bg->addWidget(MakeUpDownBox(MakeTextBox(nullptr, "txtBUCopies", kOptsWidth, " Number of Backup Copies to be Kept in Backup Folder "), 1, 20),
                  1, 1);
    bg->addWidget(MakeCheckBox(nullptr, "chkDBCompact", "Compact Database before backing up ?"), 2, 0, 1, 3);
    bg->addWidget(MakeCheckBox(nullptr, "chkOffSiteBakup", "Backup Data to Off Site via Web ?"), 3, 0, 1, 3);
    v->addWidget(backup);

    auto* g = new QGridLayout;
    chkTFTD = MakeCheckBox(nullptr, "chkTFTD", "TFTD:", " Display Thoughts for the Day on Main Screen ");
    ui::Connect(chkTFTD, &QCheckBox::clicked, this, [this] { chkTFTD_Click(); });
    g->addWidget(chkTFTD, 0, 0);
    g->addWidget(new QLabel("Desp Refresh: "), 1, 0);
    g->addWidget(MakeTextBox(nullptr, "txtDespRefresh", kOptsWidth), 1, 1);
    g->addWidget(MakeCheckBox(nullptr, "chkFullScreen", "Full Screen", " Set Corvane to Full Screen Size ? "), 2, 0);
    g->addWidget(MakeCheckBox(nullptr, "chkMapRoute", "Map Route", " Show route on map with map buttons ?"), 3, 0);
    g->addWidget(new QLabel("Map Zoom: "), 4, 0);
    g->addWidget(MakeTextBox(nullptr, "txtMapZoom", kOptsWidth, " Map Zoom Level (1 - 15) "), 4, 1);

    auto* keys = new QGroupBox(" Date HotKeys ");
    keys->setObjectName(QStringLiteral("fraDateHotKeys"));
    auto* kg = new QGridLayout(keys);
    // F5 to F8 go on grid rows 0 to 3, each an offset of -99 to 99 days from today.
    for (int f = 5; f <= 8; ++f) {
        kg->addWidget(new QLabel(QStringLiteral("F%1:").arg(f)), f - 5, 0);
        kg->addWidget(MakeUpDownBox(MakeTextBox(nullptr, QStringLiteral("txtF%1").arg(f), kOptsWidth,
                                                QStringLiteral(" Number of Days Offset from Today for F%1 Date Key ").arg(f)),
                                    -99, 99),
                      f - 5, 1);
    }
    auto* h = new QHBoxLayout;
    h->addLayout(g);
    h->addWidget(keys);
    v->addLayout(h);
    v->addStretch();
    return page;
}

QWidget* frmCfg::buildListsTab()
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);

    // "&&": a frame title takes a single "&" as its access key.
    auto* vat = new QGroupBox(" VAT Codes && Rates ");
    vat->setObjectName(QStringLiteral("fraVAT"));
    auto* vg = new QGridLayout(vat);
    // The code boxes take the VAT table's VATCode column width, capped at 255.
    const int codeWidth = columnBoxWidth(QStringLiteral("VAT"), QStringLiteral("VATCode"));
    for (int n = 1; n <= 10; ++n) {
        vg->addWidget(new QLabel(QStringLiteral("%1:").arg(n)), n - 1, 0);
        QLineEdit* code = MakeTextBox(nullptr, QStringLiteral("txtVATCode%1").arg(n), codeWidth);
        code->setAlignment(Qt::AlignCenter);
        // Rate boxes hold at most 20 characters; checkNumberBoxes checks them as numbers on Save.
        QLineEdit* rate = MakeTextBox(nullptr, QStringLiteral("txtVATRate%1").arg(n), 20);
        rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        vg->addWidget(code, n - 1, 1);
        vg->addWidget(rate, n - 1, 2);
    }
    h->addWidget(vat);

    auto* pmt = new QGroupBox(" Payment Types ");
    pmt->setObjectName(QStringLiteral("fraPmtTypes"));
    auto* pg = new QGridLayout(pmt);
    // The payment type boxes take the PmtTypes Desc column width.
    const int descWidth = columnBoxWidth(QStringLiteral("PmtTypes"), QStringLiteral("Desc"));
    for (int n = 1; n <= 10; ++n) {
        pg->addWidget(new QLabel(QStringLiteral("%1:").arg(n)), n - 1, 0);
        pg->addWidget(MakeTextBox(nullptr, QStringLiteral("txtPType%1").arg(n), descWidth), n - 1, 1);
    }
    h->addWidget(pmt);
    return page;
}

QWidget* frmCfg::buildNoteTab(const QString& prefix)
{
    // The prefix picks the column, the tooltip and the object names, for example txtDNBottLine and
    // txtDNTnC for "DN".
    const bool del = prefix == QLatin1String("DN");
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    g->addWidget(new QLabel("Bottom Line:"), 0, 0);
    g->addWidget(MakeTextBox(nullptr, "txt" + prefix + "BottLine",
                             columnBoxWidth(QStringLiteral("Comp"), del ? "DelBottomLine" : "ColBottomLine", 255),
                             del ? "Line of text to print at the bottom of the delivery note (Max. 255 Characters)"
                                 : "Line of text to print at the bottom of the collection note (Max. 255 Characters)"),
                 0, 1);
    g->addWidget(new QLabel("Terms & Conditions"), 1, 0, 1, 2);
    auto* terms = new QPlainTextEdit;
    terms->setObjectName("txt" + prefix + "TnC");
    // The scroll bar is always shown, so the box keeps the same layout with short or long text.
    terms->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    g->addWidget(terms, 2, 0, 1, 2);
    return page;
}

QWidget* frmCfg::buildMapBooksTab()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    lvwMapBk = new QTreeWidget;
    lvwMapBk->setObjectName(QStringLiteral("lvwMapBk"));
    lvwMapBk->setRootIsDecorated(false);
    // Column 0 holds the tick and the book's id in UserRole. Column 1, the area, is what loading
    // and saving match the stored list against.
    lvwMapBk->setHeaderLabels({"Pub.", "Area", "Book"});
    g->addWidget(lvwMapBk, 0, 0, 1, 3);
    g->addWidget(new QLabel("Map URL:"), 1, 0);
    g->addWidget(MakeTextBox(nullptr, "txtMBMapURL", kOptsWidth), 1, 1);
    auto* def = MakeButton(nullptr, QStringLiteral("cmdMBMapURLDef"), QStringLiteral("Default"));
    ui::Connect(def, &QPushButton::clicked, this, [this] { cmdMBMapURLDef_Click(); });
    g->addWidget(def, 1, 2);
    return page;
}

QWidget* frmCfg::buildToolBarTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    lvwTbr = new QTreeWidget;
    lvwTbr->setObjectName(QStringLiteral("lvwTbr"));
    lvwTbr->setRootIsDecorated(false);
    // Column 3 holds the button's number, which loadKey and keyText read back with toInt.
    lvwTbr->setHeaderLabels({"Display?", "Option", "Details", "No"});
    v->addWidget(lvwTbr);
    return page;
}

QWidget* frmCfg::buildInvTab()
{
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    g->addWidget(new QLabel("Inv Addr:"), 0, 0);
    g->addWidget(MakeCheckBox(nullptr, "chkInvAddr", QString(), " Tick to Print Company Name and Address on Invoices "), 0, 1);
    g->addWidget(new QLabel("Inv Footer:"), 1, 0);
    g->addWidget(MakeCheckBox(nullptr, "chkInvFooter", QString(), " Tick to Print Text at Bottom of Invoices "), 1, 1);
    // Capped at 250 rather than 255.
    g->addWidget(MakeTextBox(nullptr, "txtInvFooter", columnBoxWidth(QStringLiteral("Comp"), "InvFooter", 250),
                             " Line of Text to be Printed at the Bottom of Invoices "),
                 1, 2);
    g->addWidget(new QLabel("Incl Paid:"), 2, 0);
    g->addWidget(MakeCheckBox(nullptr, "chkInclPaid", QString(), " Include Tickets that have been paid for during Invoice Generation "),
                 2, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(3, 1);
    return page;
}

// ---- Controls by name -----------------------------------------------------------------------

QString frmCfg::boxText(const QString& control) const
{
    // findChild searches all descendants by object name. An unknown name, or a widget of another
    // type, gives empty text.
    QWidget* w = findChild<QWidget*>(control);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return ControlText(p);
    return QString();
}

void frmCfg::setBoxText(const QString& control, const QString& text)
{
    QWidget* w = findChild<QWidget*>(control);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // A stored text longer than the box's limit is shown whole, so saving keeps it.
        if (text.size() > e->maxLength())
            e->setMaxLength(int(text.size()));
        e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // Editable combos get the same widening as text boxes, so a long stored value is not cut.
        if (c->lineEdit() && text.size() > c->lineEdit()->maxLength())
            c->lineEdit()->setMaxLength(int(text.size()));
        // findText gives -1 when the text is not in the list, which clears the selection.
        // setEditText then still shows the text in an editable combo.
        c->setCurrentIndex(c->findText(text));
        c->setEditText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->setPlainText(text);
    }
}

// Looks up a check box by its object name.
QCheckBox* frmCfg::box(const QString& control) const { return findChild<QCheckBox*>(control); }

// ---- Loading --------------------------------------------------------------------------------

void frmCfg::loadKey(const char* key)
{
    // A key missing from the table is skipped.
    const CfgKey* k = FindConfigKey(key);
    if (!k)
        return;
    const QString text = storedOpt(scopeOf(*k), k->key);
    // The raw stored text is kept as the read stamp that Save checks against the store.
    m_keyStamps[k->key] = text;
    // Tick encodings turn the stored text into a check state on the named check box.
    if (IsTickEncoding(k->encoding)) {
        box(k->control)->setChecked(CfgTicked(k->encoding, text));
        return;
    }
    switch (k->encoding) {
    case CfgEncoding::Colour: {
        auto* b = findChild<CfgColourBox*>(k->control);
        // ColourValueOfSetting falls back to the box's default for text it cannot use.
        b->setValue(ColourValueOfSetting(text, b->defaultValue()));
        break;
    }
    case CfgEncoding::Distance: {
        // One stored setting fills two controls, the units combo and the ratio box.
        const DistanceSetting d = ParseDistanceSetting(text);
        setBoxText(QStringLiteral("cboSUnits"), d.units);
        setBoxText(QStringLiteral("txtSFudge"), d.ratio);
        break;
    }
    case CfgEncoding::MapBookList:
        // The stored list is kept for MakeMapBookList on Save. The ticks need the rows
        // LoadMapBooks has already added, which is why loadValues calls this after LoadMapBooks.
        m_mapBookListStored = text;
        for (int i = 0; i < lvwMapBk->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = lvwMapBk->topLevelItem(i);
            it->setCheckState(0, MapBookTicked(text, it->text(1)) ? Qt::Checked : Qt::Unchecked);
        }
        break;
    case CfgEncoding::MenuButtons: {
        // The button count comes from the same source LoadToolbarList used: the main window's
        // toolbar when there is one, else the table.
        const int count = MainWindow() ? int(MainWindow()->toolbarButtons().size()) : int(ToolbarTable().size());
        for (int i = 0; i < lvwTbr->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = lvwTbr->topLevelItem(i);
            it->setCheckState(0, MenuButtonTicked(text, it->text(3).toInt(), count) ? Qt::Checked : Qt::Unchecked);
        }
        break;
    }
    case CfgEncoding::TabNo:
        // This key only chooses which tab is in front.
        sstCFG->setCurrentIndex(CfgTabFromSetting(text));
        break;
    default: // Text, BasePostcode, MapZoom: shown as stored
        setBoxText(k->control, text);
        break;
    }
}

void frmCfg::Form_Load()
{
    SetHelpTopic(objectName());
    // The title shows the station whose settings the station-scoped keys edit.
    setWindowTitle(MakeCaption(QStringLiteral("%1 [%2]").arg(kDesignCaption, gStationID)));

    loadValues();

    // Tabs with a right of -1 are left enabled.
    for (int t = 0; t < 9; ++t)
        if (kTabs[t].right > 0)
            sstCFG->setTabEnabled(t, UserHasRight(kTabs[t].right));

    loadKey("CfgTabNo");
    // Set directly because setCurrentIndex emits currentChanged only when the index actually
    // changes, for example not when the stored tab is 0.
    gHelpTopic = helpTopicOf(sstCFG->tabText(sstCFG->currentIndex()));
    // The snapshot is taken after all loading, so nothing loaded counts as a change.
    rememberLoaded();
}

void frmCfg::reloadStored()
{
    // The tab the user is on, restored after the reload.
    const int shown = sstCFG->currentIndex();
    loadValues();
    // Touched colour boxes are forgotten, so reloaded values are not forced into the next save.
    m_touched.clear();
    // The tab stored is the one loaded; the one the user is on stays in front.
    loadKey("CfgTabNo");
    rememberLoaded();
    sstCFG->setCurrentIndex(shown);
}

void frmCfg::loadValues()
{
    auto* pmt = findChild<QComboBox*>("cboGDefPmtType");
    pmt->clear();
    // The list is refilled before DefPaymentType is loaded, so setBoxText can find the stored type
    // in it.
    pmt->addItems(PaymentTypeList());
    loadKey("DefPaymentType");

    LoadCompanyDetails();
    loadKey("BasePC");
    // textChanged does not fire when setText leaves the text unchanged, so the map reference label
    // is refreshed by hand.
    txtBasePC_Change(); // also when the text loaded is the one the box had

    for (const char* k : {"Tipping_1WBG", "Tipping_2WBG", "Tipping_NWBG", "Tipping_TABG", "Tipping_GIC", "Tipping_GOC"})
        loadKey(k);

    for (const char* k : {"MapBooks", "AcNomCode", "DefNonAcCuRef", "DefHirePer", "PrIncVAT", "UseSkipSrNo",
                          "SetDelDate", "PriceBands", "SetDelOnPrint", "SetColOnPrint", "OnRd1Day", "EditTicket",
                          "MarkAsPaid", "ExportPayments", "TippingUnits", "GetTare", "GetRef", "GetLoc",
                          "CustomLabel", "Distance"})
        loadKey(k);

    auto* vatCodes = findChild<QComboBox*>("cboGOnRdVCd");
    // The VAT code list must be filled before OnRdCertVATCd picks from it.
    FillVatCodeList(*gDB, vatCodes);
    loadKey("OnRdCertNet");
    loadKey("OnRdCertVATCd");

    loadKey("SOLogging");
    for (const GateKey& g : GateKeys())
        m_gateStamps[g.key] = storedOpt(QStringLiteral("#Global"), g.key);
    {
        // Loading S1 shows the gates as a tick does; the built-in accounts are only ever
        // re-created by the user's own tick (chkSecurity_Click).
        const QSignalBlocker block(chkSecurity);
        // The blocker also stops toggled, so the gate boxes are set by the explicit
        // SetSecurityBoxes call that follows.
        loadKey("SecType");
    }
    SetSecurityBoxes();

    for (const char* k : {"BakUpDir", "BakUpCopies", "CompactDB", "OffSiteBakup", "ShowTFTD", "DespRefresh", "F5Val",
                          "F6Val", "F7Val", "F8Val", "FullScreen", "MapRoute", "MapZoom"})
        loadKey(k);

    LoadVatAndPaymentTypes();

    LoadMapBooks();
    // Must come after LoadMapBooks, because the ticks go onto the rows it added.
    loadKey("MapBookList");
    loadKey("MapURL");

    LoadToolbarList();
    // Must come after LoadToolbarList for the same reason.
    loadKey("MenuButtons");

    for (const char* k : {"PrintInvAddr", "PrintInvFooter", "IncPaidTikGenInv"})
        loadKey(k);
}

CompanyTexts frmCfg::companyBoxes() const
{
    CompanyTexts texts;
    // Each company column from its box. Used both for the snapshot and for Save's comparison.
    for (const CompanyField& f : CompanyFields())
        texts[f.column] = boxText(f.control);
    return texts;
}

void frmCfg::rememberLoaded()
{
    // Each key is remembered as it appears on screen, in the same form changedItems compares.
    for (const CfgKey& k : ConfigKeys())
        m_loadedKeys[k.key] = shownText(k);
    // The gates as stored, whatever the Security box shows.
    for (const GateKey& g : GateKeys())
        m_loadedGates[g.key] = CfgTickText(CfgEncoding::Gate, CfgTicked(CfgEncoding::Gate, m_gateStamps.value(g.key)));
    // Number boxes left as loaded are not checked or rewritten by checkNumberBoxes.
    for (const NumberBox& b : kNumberBoxes)
        m_loadedNumbers[b.control] = boxText(b.control);
    for (int n = 1; n <= 10; ++n)
        m_loadedNumbers[QStringLiteral("txtVATRate%1").arg(n)] = boxText(QStringLiteral("txtVATRate%1").arg(n));
    m_loadedCompany = companyBoxes();
    for (int n = 1; n <= 10; ++n) {
        // The present flag and stamp from the read are paired with what the boxes now show, so
        // Save writes only lines that had a row.
        m_loadedVat[size_t(n - 1)] = {m_readVat[size_t(n - 1)].present, boxText(QStringLiteral("txtVATCode%1").arg(n)),
                                      boxText(QStringLiteral("txtVATRate%1").arg(n)), m_readVat[size_t(n - 1)].stamp};
        m_loadedPmt[size_t(n - 1)] = {m_readPmt[size_t(n - 1)].present, boxText(QStringLiteral("txtPType%1").arg(n)),
                                      m_readPmt[size_t(n - 1)].stamp};
    }
}

void frmCfg::LoadCompanyDetails()
{
    CompanyTexts texts;
    // Without a row the stamps are still recorded, from empty column values.
    const bool found = ReadCompanyRow(&texts);
    for (const CompanyField& f : CompanyFields()) {
        QString shown = texts.value(f.column);
        const QString whole = f.fromKey ? storedOpt(QStringLiteral("#Global"), f.mirrorKey) : QString();
        // The stamp uses the column and key exactly as read, before the shown text is widened.
        m_companyStamps[f.column] = companyStamp(shown, f, whole);
        // Without a row the boxes are empty.
        if (!found) {
            setBoxText(f.control, QString());
            continue;
        }
        // The column keeps only the first characters; the mirror key the whole text, when it
        // still agrees with the column.
        if (f.fromKey && whole.size() > shown.size() && whole.left(f.cut) == shown)
            shown = whole;
        setBoxText(f.control, shown);
    }
}

void frmCfg::LoadVatAndPaymentTypes()
{
    // A line without its row shows nothing.
    m_readVat = ReadVatLines();
    for (int n = 1; n <= 10; ++n) {
        const VatLine& l = m_readVat[size_t(n - 1)];
        setBoxText(QStringLiteral("txtVATCode%1").arg(n), l.code);
        setBoxText(QStringLiteral("txtVATRate%1").arg(n), l.rate);
    }
    m_readPmt = ReadPaymentTypes();
    for (int n = 1; n <= 10; ++n)
        setBoxText(QStringLiteral("txtPType%1").arg(n), m_readPmt[size_t(n - 1)].desc);
}

void frmCfg::LoadMapBooks()
{
    // Cleared first; without the map books subsystem the list stays empty.
    lvwMapBk->clear();
    const auto mapBooks = core::Subsystems().Get(kMapBooks);
    if (!mapBooks)
        return;
    for (const MapBook& b : mapBooks()) {
        auto* it = new QTreeWidgetItem(lvwMapBk, {b.pub, b.area, b.book});
        // The book's id rides on the row in UserRole.
        it->setData(0, Qt::UserRole, b.id);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, Qt::Unchecked);
    }
}

void frmCfg::LoadToolbarList()
{
    struct Button {
        QString caption;
        QString description;
        int index;
    };
    QList<Button> buttons;
    // With a main window, buttons are numbered from 1 in toolbar order. Otherwise the numbers come
    // from the table.
    if (frmMain* w = MainWindow()) {
        int index = 0;
        for (QAction* a : w->toolbarButtons())
            buttons.append({a->text(), a->property("Description").toString(), ++index});
    } else {
        for (const ToolbarButtonDef& b : ToolbarTable())
            buttons.append({b.caption, b.description, b.index});
    }
    lvwTbr->clear();
    for (const Button& b : buttons) {
        // Buttons without a description are not offered in the list.
        if (b.description.isEmpty())
            continue;
        QString option = b.caption;
        option.remove(QLatin1Char('&'));
        // A "Line" entry is shown as a row of dashes.
        if (option == QLatin1String("Line"))
            option = QStringLiteral("------------");
        auto* it = new QTreeWidgetItem(lvwTbr, {QString(), option, b.description, QString::number(b.index)});
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, Qt::Unchecked);
    }
}

void frmCfg::SetSecurityBoxes()
{
    // When Security is ticked, the gate boxes are cleared and disabled. When it is not, they show
    // the stored gates, so unticking Security brings back what is stored rather than what was last
    // shown.
    const bool secure = chkSecurity->isChecked();
    for (const GateKey& g : GateKeys()) {
        QCheckBox* c = box(g.box);
        if (secure)
            c->setChecked(false);
        else
            c->setChecked(CfgTicked(CfgEncoding::Gate, m_gateStamps.value(g.key)));
        c->setEnabled(!secure);
    }
}

// ---- Saving ---------------------------------------------------------------------------------

QString frmCfg::keyText(const CfgKey& k) const
{
    // Builds the text Save would store for a key from its control, by its encoding.
    QString value;
    if (IsTickEncoding(k.encoding)) {
        value = CfgTickText(k.encoding, box(k.control)->isChecked());
    } else {
        switch (k.encoding) {
        case CfgEncoding::Colour:
            // The stored colour is the number the box holds.
            value = QString::number(findChild<CfgColourBox*>(k.control)->value());
            break;
        case CfgEncoding::Distance:
            value = MakeDistanceSetting(boxText(QStringLiteral("cboSUnits")), boxText(QStringLiteral("txtSFudge")));
            break;
        case CfgEncoding::MapZoom:
            // Normalised, so the stored zoom can differ from what the box shows.
            value = NormaliseMapZoom(boxText(k.control));
            break;
        case CfgEncoding::BasePostcode:
            // The company postcode box is passed in, and cmdSave_Click shows it when the base
            // postcode was left blank.
            value = NormaliseBasePostcode(boxText(k.control), boxText(QStringLiteral("txtPostCode")));
            break;
        case CfgEncoding::MapBookList: {
            QList<MapBookRow> rows;
            for (int i = 0; i < lvwMapBk->topLevelItemCount(); ++i) {
                QTreeWidgetItem* it = lvwMapBk->topLevelItem(i);
                rows.append({it->text(1), it->checkState(0) == Qt::Checked});
            }
            // The stored list read at load is passed along with the rows when building the new
            // text.
            value = MakeMapBookList(rows, m_mapBookListStored);
            break;
        }
        case CfgEncoding::MenuButtons: {
            QList<MenuButtonRow> rows;
            for (int i = 0; i < lvwTbr->topLevelItemCount(); ++i) {
                QTreeWidgetItem* it = lvwTbr->topLevelItem(i);
                rows.append({it->text(3).toInt(), it->checkState(0) == Qt::Checked});
            }
            value = MakeMenuButtons(rows);
            break;
        }
        case CfgEncoding::TabNo:
            // Stores the tab in front when the dialog is saved.
            value = QString::number(sstCFG->currentIndex());
            break;
        default:
            value = boxText(k.control);
            break;
        }
    }
    return value;
}

QString frmCfg::shownText(const CfgKey& k) const
{
    // The boxes whose text Save normalises: what the user sees tells whether it changed.
    if (k.encoding == CfgEncoding::BasePostcode || k.encoding == CfgEncoding::MapZoom)
        return boxText(k.control);
    return keyText(k);
}

bool frmCfg::checkNumberBoxes()
{
    auto check = [this](const QString& control, FieldKind kind, const QString& field) {
        auto* e = findChild<QLineEdit*>(control);
        // Returning true leaves the box unchecked, so a value that was never edited is stored
        // again as it was.
        if (!e || e->text() == m_loadedNumbers.value(control))
            return true; // left as loaded: stored again as it was
        // Empty when the text cannot be read as the given kind.
        const std::optional<double> v = BoxNumber(e->text(), kind);
        if (!v) {
            // The box's tab comes to the front, so the user sees what is refused.
            for (int t = 0; t < sstCFG->count(); ++t)
                if (sstCFG->widget(t)->isAncestorOf(e))
                    sstCFG->setCurrentIndex(t);
            // CheckedBoxNumber shows the refusal to the user; returning false stops Save.
            CheckedBoxNumber(e, e->text(), kind, field, QStringLiteral("System Configuration"));
            return false;
        }
        // What is stored is the number read, and the box shows it.
        if (!e->text().trimmed().isEmpty())
            e->setText(vb::CStr(*v));
        return true;
    };
    // The first refused box ends the check, so only one message is shown.
    for (const NumberBox& b : kNumberBoxes)
        if (!check(QString::fromLatin1(b.control), b.kind, QString::fromLatin1(b.field)))
            return false;
    for (int n = 1; n <= 10; ++n)
        if (!check(QStringLiteral("txtVATRate%1").arg(n), FieldKind::Number, QStringLiteral("VAT Rate %1").arg(n)))
            return false;
    return true;
}

std::vector<ReadBack> frmCfg::changedItems(std::function<void()>* then)
{
    std::vector<ReadBack> items;
    // Each ReadBack holds a name for the stale message, the stamp as read, a reader of the current
    // stored text and a writer.
    const auto setting = [](const QString& name, const QString& stampAsRead, const QString& station, const QString& key,
                            const QString& value, bool alsoDefault) {
        return ReadBack{name, stampAsRead, [station, key] { return storedOpt(station, key); },
                        [station, key, value, alsoDefault] { SetOpt(station, key, value, alsoDefault); }};
    };

    // The company columns changed, each as read; written together, with the keys their boxes
    // also edit.
    const CompanyTexts boxes = companyBoxes();
    CompanyTexts columns;
    for (const CompanyField& f : CompanyFields()) {
        // Unchanged columns are neither written nor checked.
        if (boxes.value(f.column) == m_loadedCompany.value(f.column))
            continue;
        columns[f.column] = boxes.value(f.column);
        // The writer is empty because the columns are written together in then.
        items.push_back({QString::fromUtf8(f.name), m_companyStamps.value(f.column), [f] { return storedCompanyStamp(f); }, [] {}});
    }
    QList<std::pair<const CfgKey*, QString>> companyKeys;

    // The keys in the order of the table; the gates follow SecType.
    for (const CfgKey& k : ConfigKeys()) {
        // A touched colour box counts as changed even when its colour ends where it began, as when
        // the default is chosen again.
        const bool changed = shownText(k) != m_loadedKeys.value(k.key) || m_touched.contains(QString::fromLatin1(k.control));
        if (changed) {
            // Keys edited by company boxes are held back and written in then, with the columns.
            if (companyFieldOf(k.control))
                companyKeys.append({&k, keyText(k)});
            else
                items.push_back(setting(QString::fromUtf8(k.name), m_keyStamps.value(k.key), scopeOf(k), k.key, keyText(k), k.alsoDefault));
        }
        // Gates are compared only while Security is unticked, because a ticked Security box shows
        // them all cleared.
        if (k.key == QLatin1String("SecType") && !chkSecurity->isChecked()) {
            for (const GateKey& g : GateKeys()) {
                const QString gate = CfgTickText(CfgEncoding::Gate, box(g.box)->isChecked());
                if (gate != m_loadedGates.value(g.key))
                    items.push_back(setting(QStringLiteral("Password Protect %1").arg(g.caption), m_gateStamps.value(g.key),
                                            QStringLiteral("#Global"), g.key, gate, false));
            }
        }
    }

    // Each VAT line and payment type into the row it was read from.
    for (int i = 0; i < 10; ++i) {
        const VatLine& loaded = m_loadedVat[size_t(i)];
        VatLines one;
        // WriteVatLines gets a set filled in only at this line's slot.
        one[size_t(i)] = {true, boxText(QStringLiteral("txtVATCode%1").arg(i + 1)), boxText(QStringLiteral("txtVATRate%1").arg(i + 1)), {}};
        const VatLine& line = one[size_t(i)];
        // Only lines read from a row are written; text typed into an empty slot is not saved.
        if (loaded.present && (line.code != loaded.code || line.rate != loaded.rate))
            items.push_back({QStringLiteral("VAT line %1").arg(i + 1), loaded.stamp, [i] { return VatLineStamp(i); }, [one] { WriteVatLines(one); }});
    }
    for (int i = 0; i < 10; ++i) {
        const PmtTypeLine& loaded = m_loadedPmt[size_t(i)];
        PmtTypeLines one;
        one[size_t(i)] = {true, boxText(QStringLiteral("txtPType%1").arg(i + 1)), {}};
        if (loaded.present && one[size_t(i)].desc != loaded.desc)
            items.push_back({QStringLiteral("Payment type %1").arg(i + 1), loaded.stamp, [i] { return PaymentTypeStamp(i); },
                             [one] { WritePaymentTypes(one); }});
    }

    // then is set only when at least one company column changed.
    if (!columns.isEmpty()) {
        *then = [columns, companyKeys] {
            WriteCompanyColumns(columns);
            for (const auto& [k, value] : companyKeys)
                SetOpt(scopeOf(*k), k->key, value, k->alsoDefault);
        };
    }
    return items;
}

void frmCfg::cmdSave_Click()
{
    // Number boxes are checked before anything is written.
    if (!checkNumberBoxes())
        return;
    ui::WaitCursor wait;
    // The company row, every key and the VAT and payment rows are one change, written only while
    // each is stored as it was read.
    std::function<void()> then;
    const std::vector<ReadBack> items = changedItems(&then);
    // Returns the names of items whose stored value no longer matches the stamp read at load.
    QStringList stale = WriteUnlessChanged(*gDB, gStationID, items, then);
    if (!stale.isEmpty()) {
        // The normal cursor comes back before the message is shown.
        wait.restore();
        stale.removeDuplicates();
        // Whether or not the stored values are taken, the dialog stays open and nothing was
        // written.
        if (TakeStored(ChangedElsewhereMessage(stale), AppTitle() + QStringLiteral(": System Configuration")))
            reloadStored();
        return;
    }
    // The box shows what is stored: the company postcode when it was left blank.
    if (const CfgKey* base = FindConfigKey(QStringLiteral("BasePC")); base && shownText(*base) != m_loadedKeys.value(base->key))
        setBoxText(base->control, keyText(*base));
    // The toolbar is applied, then the settings are reloaded for the whole program.
    if (frmMain* w = MainWindow())
        w->ApplyToolbarButtons();
    LoadSettings();
    wait.restore();
    if (frmMain* w = MainWindow())
        w->statusBar()->showMessage(QStringLiteral("System Configuration saved."), 10000);
    accept();
}

void frmCfg::BuildOneLineAddress()
{
    setBoxText(QStringLiteral("txt1LineAdr"),
               OneLineAddress(boxText("txtAddr1"), boxText("txtAddr2"), boxText("txtAddr3"), boxText("txtAddr4"),
                              boxText("txtPostCode")));
}

// ---- Buttons and boxes ----------------------------------------------------------------------

void frmCfg::cmdCancel_Click()
{
    // Cancel still stores the tab in front for this station, outside the stale check, so the
    // dialog reopens on it.
    SetOpt(gStationID, QStringLiteral("CfgTabNo"), QString::number(sstCFG->currentIndex()), false);
    reject();
}

void frmCfg::cmdHelp_Click() { ShowHelp(); }

void frmCfg::sstCFG_Click()
{
    // The tab's caption chooses the help topic, as helpTopicOf shows.
    gHelpTopic = helpTopicOf(sstCFG->tabText(sstCFG->currentIndex()));
}

void frmCfg::chkSecurity_Click(bool byUser)
{
    // Only a user's tick that turns Security on goes on to check the accounts.
    if (!byUser || !chkSecurity->isChecked())
        return;
    // With login required the built-in accounts are the way back in. One that has been deleted
    // is made again, with its known default password, only when the user says so.
    for (const char* name : {"MANAGER", "SYSTEM"}) {
        // An account that exists is left alone.
        if (FindUser(name))
            continue;
        const QString question =
            QStringLiteral("The built-in user %1 does not exist.\n\n"
                           "Do you want to create %1 again with its default password?")
                .arg(name);
        if (Confirm(question, QStringLiteral("System Configuration"), true))
            CreateBuiltInUser(name);
    }
}

void frmCfg::chkTFTD_Click()
{
    if (chkTFTD->isChecked())
        ShowTFTD();
}

void frmCfg::cmdBULoc_Click()
{
    setBoxText(QStringLiteral("txtBakUpLoc"), BrowseFolderDlg(this, QStringLiteral("Select location to backup the data to")));
}

void frmCfg::cmdMBMapURLDef_Click()
{
    setBoxText(QStringLiteral("txtMBMapURL"), kDefaultMapURL);
}

void frmCfg::txtBasePC_Change()
{
    const QString pc = txtBasePC->text();
    const auto mapReference = core::Subsystems().Get(kMapReference);
    // An empty postcode, or no map reference subsystem, leaves the label blank.
    lblBaseA2Z->setText(pc.isEmpty() || !mapReference ? QString() : mapReference(pc));
}

void frmCfg::colourBox_MouseDown(CfgColourBox* b, Qt::MouseButton button)
{
    // Either button marks the box touched, so Save writes its key even if the colour is unchanged.
    if (button == Qt::LeftButton || button == Qt::RightButton)
        m_touched.insert(b->objectName());
    if (button == Qt::LeftButton) {
        bool ok = false;
        const QColor chosen = ui::GetColor(ColourOfValue(b->value()), &ok);
        // A cancelled picker, or the same colour chosen, leaves the value as it was.
        if (ok && chosen.isValid() && chosen != ColourOfValue(b->value()))
            b->setValue(ValueOfColour(chosen));
    } else if (button == Qt::RightButton) {
        // A right click returns the box to its default colour.
        b->setValue(b->defaultValue());
    }
}

bool frmCfg::eventFilter(QObject* watched, QEvent* e)
{
    return ui::HandleEvent(this, e, [&] {
        // A focus loss from any of the address lines or the postcode rebuilds the one-line
        // address, replacing whatever was typed in that box. The base filter's result is returned,
        // so the event still goes on.
        if (e->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched))
            BuildOneLineAddress();
        return QDialog::eventFilter(watched, e);
    });
}

} // namespace shell
