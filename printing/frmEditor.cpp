/*
 * A template editor window for the text-template note mode. The user edits template text in a
 * plain editor, inserts merge markers from the MM_Fields catalogue and printer-code markers, and
 * can swap in a printer driver's dot-command block from DOS_Prn. Each action copies the screen
 * text into the engine's template (SetTemplateLines) before reading layout or printer codes back
 * for the status bar. Preview merges the template with fixed arguments and shows the merged page
 * in the editor, parking the template in the m_undo* fields that Clear and UnDo also use. Saving
 * back to the file last read is stamp-checked so another station's newer save is not overwritten.
 */
#include "printing/frmEditor.h"

#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/recordonscreen.h"
#include "core/storedstamp.h"
#include "db/db.h"
#include "printing/merge.h"
#include "sys/paths.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

using namespace core;

namespace printing {

namespace {

// The guillemets delimit every marker the editor inserts: merge fields from MergeMarker and
// printer codes from InsertPrinterCode.
const QChar kOpen(0x00AB); // «
const QChar kClose(0x00BB); // »

// The ten driver codes in the order of ESCCodes: the dot code and what the block says of it.
struct DriverCode {
    const char* code;
    const char* description;
};
// Entry i answers the i-th semicolon field of a driver's ESCCodes in PrinterBlock; its code "PR"
// becomes the dot line ".PR".
const DriverCode kDriverCodes[] = {
    {"PR", "\u00ABR\u00BB Printer Reset"},
    {"PF", "\u00ABF\u00BB Page Eject / Form Feed"},
    {"P6", "\u00AB6\u00BB Line Spacing - 6 Lines per Inch"},
    {"P1", "\u00AB1\u00BB Line Spacing - 10 Lines per Inch"},
    {"PC", "\u00ABC\u00BB Start Printing in Condensed Mode"},
    {"Pc", "\u00ABc\u00BB Stop Printing in Condensed Mode"},
    {"PB", "\u00ABB\u00BB Start Printing in Bold Mode"},
    {"Pb", "\u00ABb\u00BB Stop Printing in Bold Mode"},
    {"PW", "\u00ABW\u00BB Start Printing in Wide (Double) Character Mode"},
    {"Pw", "\u00ABw\u00BB Stop Printing in Wide (Double) Character Mode"},
};

// The printer-code list: the named entries first, then one per other code character.
const char* const kNamedCodes[] = {
    "1: 10 Characters Per Inch",
    "6: 6 Lines per Inch",
    "B: Bold Print On",
    "b: Bold Print Off",
    "C: Condensed Print On",
    "c: Condensed Print Off",
    "D: Current Date",
    "F: Form Feed / Page Eject",
    "L: Set Lower Mode Case On",
    "l: Set Lower Case Mode Off",
    "R: Reset Printer",
    "T: Current Time",
    "U: Set UPPER Case On",
    "u: Set upper Case Off",
    "V: Set FirstCase Capital On",
    "v: Set FirstCase Capital Off",
    "W: Double Width Print On",
    "w: Double Width Print Off",
};
// These are the code characters that the named list above covers. '8' and '9' are in this set but
// have no named entry, so they appear in neither part of the printer-code list.
const QString kNamedChars = QStringLiteral("1689BbCcDFLlRTUuVvWw");

// Caption ('&' marks the mnemonic), key and tip of one toolbar button. The upper-cased key selects
// the action in the constructor's dispatch and is the m_buttons key that setEditMode and
// toolbarButton use.
struct Button {
    const char* caption;
    const char* key;
    const char* tip;
};
// Toolbar order is this array's order.
const Button kButtons[] = {
    {"&New", "New", " Start a New Default Template "},
    {"&Open", "Open", " Open an Existing Template File "},
    {"Save", "Save", " Save and Close Template File "},
    {"Clear", "Clear", " Clear / Delete Entire Template from Screen "},
    {"UnDo", "UnDo", " Un-Do Clear Template Action "},
    {"SaveAs", "SaveAs", " Save Template File Under a Different Name "},
    {".CMD", "DOTCMD", " Read and Display Dot Commands Settings in Status Bar at Bottom "},
    {"Small", "Small", "Smaller Display Font "},
    {"Big", "Big", "Bigger Display Font "},
    {"Preview", "Preview", " Preview Template After Processing "},
    {"Template", "TMPL", " Close Preview Window and Return to Edit Template "},
    {"Test", "Test", " Run the Test Option"},
    {"Help", "Help", " View How to Use Template Editor Documentation "},
    {"E&xit", "Exit", " Exit from Template Editor "},
};

// One status-bar panel: key is its m_panels key and object name, which ShowDotCommands fills by;
// text is the caption shown until then.
struct Panel {
    const char* key;
    const char* text;
    const char* tip;
};
// Only "fn" is given stretch, so the file name takes the spare width of the bar.
const Panel kPanels[] = {
    {"tm", "TM", " Top Margins (Lines) "},
    {"bm", "BM", " Bottom Margin (Lines) "},
    {"lm", "LM", " Left Margins (Character Columns) "},
    {"rm", "RM", " Right Margins (Character Columns) "},
    {"df", "DF", " Display Font Size "},
    {"pl", "PL", " Page Length (Lines) "},
    {"pr", "Pr", " Printer Assigned to Template "},
    {"fn", "Template File Name", " Template File Name "},
};

QString boxTitle(const QString& subject) { return gAppTitle + QStringLiteral(": ") + subject; }

// gAppPath is joined with no separator here, as it is for NoName.Lyt and Preview.txt, so it is
// taken to end with one.
QString layoutsFolder() { return gAppPath + QStringLiteral("Layouts"); }

// The template's lines as the engine keeps them: a last line ended by "\n" leaves no empty line.
QStringList templateLines(const QString& text)
{
    // For example, "a\nb\n" and "a\nb" both give ["a","b"], while "" gives one empty line [""].
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

// A QPointer clears itself when the window is deleted on close (WA_DeleteOnClose), so
// ShowTemplateEditor then builds a fresh editor.
QPointer<frmEditor> g_editor;

const QString kDiscardQuestion = QStringLiteral("You will Loose All Changes to Your Current Template!\nDo You Want to Continue ?");

// Two names of one file.
bool sameFile(const QString& a, const QString& b)
{
    // An existing file is compared by canonical path, which resolves links and relative parts. A
    // file not yet on disk is compared by its absolute path only.
    const auto path = [](const QString& name) {
        const QFileInfo info(sys::NativePath(name));
        return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    };
    return path(a) == path(b);
}

} // namespace

// Builds «ref[:fmt]» padded so the whole marker is DefW characters wide. For example, "Qty",
// "0.00" and "12" give "Qty:0.00" (8 characters), padded to 10 and wrapped to 12. Longer text is
// never cut, and a width of 2 or less adds no padding.
QString MergeMarker(const QString& ref, const QString& defFmt, const QString& defW)
{
    QString text = ref;
    if (!defFmt.isEmpty())
        text += QLatin1Char(':') + defFmt;
    const int width = int(vb::Val(defW)) - 2;
    if (text.size() < width)
        text = text.leftJustified(width, QLatin1Char(' '));
    return kOpen + text + kClose;
}

// The block opens with .P8 (short name) and .P9 (full name), then one dot line per non-empty
// ESCCodes field. The ten extra semicolons make sure at least eleven fields exist, so at(i) holds
// for i < 10 even for an empty or short ESCCodes. Fields past the tenth are ignored. For example,
// "27,64;;12" yields ".PR 27,64" and ".P6 12" only.
QString PrinterBlock(const QString& sName, const QString& fName, const QString& escCodes)
{
    QString block = QStringLiteral(".P8 ") + sName + QLatin1Char('\n') + QStringLiteral(".P9 ") + fName + QLatin1Char('\n');
    const QStringList fields = (escCodes + QStringLiteral(";;;;;;;;;;")).split(QLatin1Char(';'));
    for (int i = 0; i < 10; ++i) {
        if (fields.at(i).isEmpty())
            continue;
        QString line = QLatin1Char('.') + QString::fromLatin1(kDriverCodes[i].code) + QLatin1Char(' ') + fields.at(i);
        // Pads to 40 so the "; «x» description" comments line up. A longer code line is kept
        // whole.
        if (line.size() < 40)
            line = line.leftJustified(40, QLatin1Char(' '));
        block += line + QStringLiteral("; ") + QString::fromUtf8(kDriverCodes[i].description) + QLatin1Char('\n');
    }
    return block;
}

// The block goes where the first dot line (".P" in any case) stood. Lines before it are kept.
// After it, only the lines whose third character marks a block code (R F 6 1 C c B b W w 8 9) are
// dropped, and other dot lines and body text follow the block. A text with no dot line keeps
// everything and gets the block at the end. For example, "Title\n.P8 Old\n.PR 27\nBody" gives
// "Title\n" + block + "\nBody".
QString ReplacePrinterBlock(const QString& text, const QString& block)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    auto isCodeLine = [](const QString& l) { return l.left(2).toUpper() == QLatin1String(".P"); };
    QStringList before;
    QStringList after;
    int i = 0;
    for (; i < lines.size() && !isCodeLine(lines.at(i)); ++i)
        before << lines.at(i);
    for (; i < lines.size(); ++i) {
        const QString& l = lines.at(i);
        const bool blockLine = isCodeLine(l) && l.size() >= 3 && QStringLiteral("RF61CcBbWw89").contains(l.at(2));
        if (!blockLine)
            after << l;
    }
    QString out = before.join(QLatin1Char('\n')) + QLatin1Char('\n') + block;
    for (const QString& l : after)
        out += QLatin1Char('\n') + l;
    return out;
}

// A missing name asks. Otherwise the upper-cased file part is looked for inside the text naming
// both defaults, so Default.lyt or NoName.Lyt in any case also asks.
bool SaveAsksForName(const QString& currentFile)
{
    return currentFile.isEmpty() || QStringLiteral("DEFAULT.LYT, NONAME.LYT").contains(FileNamePart(currentFile).toUpper());
}

frmEditor::frmEditor(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmEditor"));
    // The window is deleted when closed, and g_editor then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(ProgramIcon());
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Template Editor")));

    // ---- menus ----
    auto item = [this](QMenu* menu, const char* name, const char* caption, const char* shortcut = nullptr) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        m_items.insert(a->objectName(), a);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File"));
    ui::Connect(item(file, "New", "New"), &QAction::triggered, this, [this] { NewTemplate(); });
    ui::Connect(item(file, "Open", "Open"), &QAction::triggered, this, [this] { OpenTemplate(); });
    ui::Connect(item(file, "Save", "Save"), &QAction::triggered, this, [this] { SaveTemplateFile(false); });
    ui::Connect(item(file, "SaveAs", "Save As"), &QAction::triggered, this, [this] { SaveTemplateFile(true); });
    ui::Connect(item(file, "DotCmd", "Dot Commands"), &QAction::triggered, this, [this] { ReadDotCommands(); });
    ui::Connect(item(file, "Preview", "Preview"), &QAction::triggered, this, [this] { PreviewTemplate(); });
    // "Template" also calls PreviewTemplate, which leaves the preview when one is showing.
    // setEditMode enables only one of Preview and Template at a time.
    ui::Connect(item(file, "Template", "Template"), &QAction::triggered, this, [this] { PreviewTemplate(); });
    ui::Connect(item(file, "Exit", "Exit"), &QAction::triggered, this, [this] { ExitEditor(); });
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit"));
    ui::Connect(item(edit, "SelAll", "Salect All", "Ctrl+A"), &QAction::triggered, this, [this] {
        txtOp->setFocus();
        txtOp->selectAll();
    });
    ui::Connect(item(edit, "Copy", "Copy", "Ctrl+C"), &QAction::triggered, this, [this] { txtOp->copy(); });
    ui::Connect(item(edit, "Cut", "Cut", "Ctrl+X"), &QAction::triggered, this, [this] { CutText(); });
    ui::Connect(item(edit, "Paste", "Paste", "Ctrl+V"), &QAction::triggered, this, [this] {
        txtOp->setFocus();
        txtOp->paste();
    });
    // Designed without actions.
    item(edit, "Clear", "Clear");
    item(edit, "Small", "Small");
    item(edit, "Big", "Big");
    item(edit, "UnDoClear", "Un Do");
    QAction* help = menuBar()->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help"));
    m_items.insert(help->objectName(), help);
    // The editor's help uses its own topic, set globally just before ShowHelp. This lambda is
    // captured by value into every toolbar handler.
    auto showEditorHelp = [] {
        gHelpTopic = QStringLiteral("EdHelp");
        ShowHelp();
    };
    ui::Connect(help, &QAction::triggered, this, showEditorHelp);

    // ---- toolbar ----
    auto* toolbar = addToolBar(QStringLiteral("Toolbar1"));
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const Button& b : kButtons) {
        QAction* a = toolbar->addAction(QString::fromLatin1(b.caption));
        a->setObjectName(QStringLiteral("Toolbar1_") + QString::fromLatin1(b.key));
        a->setData(QString::fromLatin1(b.key));
        a->setToolTip(QString::fromLatin1(b.tip));
        m_buttons.insert(QString::fromLatin1(b.key).toUpper(), a);
        // Keys are upper-cased both here and in toolbarButton, so button lookups ignore letter
        // case.
        const QString key = QString::fromLatin1(b.key).toUpper();
        ui::Connect(a, &QAction::triggered, this, [this, key, showEditorHelp] {
            if (key == QLatin1String("NEW"))
                NewTemplate();
            else if (key == QLatin1String("OPEN"))
                OpenTemplate();
            else if (key == QLatin1String("SAVE"))
                SaveTemplateFile(false);
            else if (key == QLatin1String("CLEAR"))
                ClearTemplate(true);
            else if (key == QLatin1String("UNDO"))
                UndoClear();
            else if (key == QLatin1String("SAVEAS"))
                SaveTemplateFile(true);
            else if (key == QLatin1String("SMALL"))
                SmallerFont();
            else if (key == QLatin1String("BIG"))
                BiggerFont();
            else if (key == QLatin1String("PREVIEW") || key == QLatin1String("TMPL"))
                PreviewTemplate();
            else if (key == QLatin1String("DOTCMD"))
                ReadDotCommands();
            else if (key == QLatin1String("HELP"))
                showEditorHelp();
            else if (key == QLatin1String("EXIT"))
                ExitEditor();
        });
    }

    // ---- the control row and the text ----
    auto* central = new QWidget(this);
    cboFields = MakeListBox(central, QStringLiteral("cboFields"),
                            QStringLiteral(" Select the Data Field You Would Like to Insert in the Template "));
    cboPrinters = MakeListBox(central, QStringLiteral("cboPrinters"), QStringLiteral(" Select a Different Printer Driver to Use "));
    cmdUse = MakeButton(central, QStringLiteral("cmdUse"), QStringLiteral("&Use"), QStringLiteral(" Use / Apply the Selected Printer Driver "));
    cboPrCd = MakeListBox(central, QStringLiteral("cboPrCd"), QStringLiteral(" Insert Printer Codes at Cursor Possition "));
    {
        // Fixed pitch keeps the "x: " prefixes of the code list aligned.
        QFont f(QStringLiteral("Courier New"));
        f.setStyleHint(QFont::Monospace);
        f.setPointSizeF(8.25);
        cboPrCd->setFont(f);
    }
    Command1 = MakeButton(central, QStringLiteral("Command1"), QStringLiteral("Test"));
    txtOp = new QPlainTextEdit(central);
    txtOp->setObjectName(QStringLiteral("txtOp"));
    txtOp->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Templates are laid out in character columns (margins count columns), so the text is shown in
    // a fixed-pitch font without wrapping.
    txtOp->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* row = new QHBoxLayout;
    row->addWidget(cboFields, 3);
    row->addWidget(cboPrinters, 2);
    row->addWidget(cmdUse);
    row->addWidget(cboPrCd, 2);
    row->addWidget(Command1);
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(row);
    layout->addWidget(txtOp, 1);
    setCentralWidget(central);

    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("stBar"));
    for (const Panel& p : kPanels) {
        QLabel* l = new QLabel(QString::fromLatin1(p.text), bar);
        l->setObjectName(QString::fromLatin1(p.key));
        l->setToolTip(QString::fromLatin1(p.tip));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addWidget(l, QLatin1String(p.key) == QLatin1String("fn") ? 1 : 0);
        m_panels.insert(QString::fromLatin1(p.key), l);
    }

    // ---- opening values ----
    Layout& layoutState = Template().layout;
    layoutState.pageLength = 66;
    layoutState.topMargin = 2;
    layoutState.bottomMargin = 2;
    layoutState.leftMargin = 0;
    layoutState.rightMargin = 80;
    layoutState.fontSize = 8;
    layoutState.upperCase = layoutState.lowerCase = layoutState.properCase = false;
    layoutState.lineNumbers = false;
    layoutState.ticketOverride = 0;

    // Only drivers with a full name are listed. The item data is the DOS_Prn ID that
    // UsePrinterDriver reads back.
    auto drivers = gDB->OpenRecordset(
        QStringLiteral("SELECT * FROM DOS_Prn WHERE F_Name <> '' AND NOT F_Name Is Null ORDER BY F_Name"));
    for (; !drivers->Eof(); drivers->MoveNext())
        cboPrinters->addItem((*drivers)["F_Name"].toString(), int((*drivers)["ID"].toLong()));
    // The item data is the field number that InsertMergeField looks up again.
    for (const db::RowValues& r : ReopenCatalogueQuery(*gDB))
        cboFields->addItem(r.Text(QStringLiteral("Description")), int(r[QStringLiteral("Field")].toLong()));
    const QString chars = PrinterCodeChars();
    for (const char* entry : kNamedCodes)
        cboPrCd->addItem(QString::fromLatin1(entry), int(chars.indexOf(QLatin1Char(entry[0]))) + 1);
    for (int i = 0; i < chars.size(); ++i)
        if (!kNamedChars.contains(chars.at(i)))
            cboPrCd->addItem(QStringLiteral("%1: Printer Code for .P%1").arg(chars.at(i)), i + 1);
    for (QComboBox* c : {cboFields, cboPrinters, cboPrCd})
        c->setCurrentIndex(-1);
    setEditMode(true);

    ui::Connect(cboFields, &QComboBox::activated, this, [this] { InsertMergeField(); });
    ui::Connect(cboPrCd, &QComboBox::activated, this, [this] { InsertPrinterCode(); });
    // Use refreshes the status bar right away, so the new printer shows in the Pr panel.
    ui::Connect(cmdUse, &QPushButton::clicked, this, [this] {
        UsePrinterDriver();
        ShowDotCommands();
    });
    ui::Connect(Command1, &QPushButton::clicked, this, [this] { RunTemplateTest(); });
    // Only user typing marks the text changed. setText raises m_settingText, and edits to a
    // preview page never count.
    ui::Connect(txtOp, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText && !m_preview)
            m_dirty = true;
    });
}

QAction* frmEditor::toolbarButton(const QString& key) const { return m_buttons.value(key.toUpper()); }
QAction* frmEditor::menuItem(const QString& name) const { return m_items.value(name); }

QString frmEditor::text() const { return txtOp->toPlainText(); }

// The guard keeps programmatic loads from setting m_dirty through textChanged.
void frmEditor::setText(const QString& text)
{
    m_settingText = true;
    txtOp->setPlainText(text);
    m_settingText = false;
}

// Hands the screen text to the engine's template. Merge, printer codes and layout read from there,
// not from the editor.
void frmEditor::copyTextToTemplate() { SetTemplateLines(templateLines(text())); }

bool frmEditor::discardQuestion(const QString& subject)
{
    // Only changes are lost; Enter keeps them.
    if (!unsaved())
        return true;
    // True means go ahead and lose the changes. Any answer but Yes keeps them.
    return ui::MsgBox(kDiscardQuestion, ui::vbExclamation | ui::vbYesNo | ui::vbDefaultButton2, boxTitle(subject)) == ui::vbYes;
}

bool frmEditor::unsaved() const
{
    // During a preview the screen holds the merged page, so the template's unsaved state is the
    // one parked in m_undoText and m_undoDirty. Empty text never counts as unsaved.
    return m_preview ? m_undoDirty && !m_undoText.isEmpty() : m_dirty && !text().isEmpty();
}

void frmEditor::setEditMode(bool edit)
{
    // Exit, Help, Small, Big and Test stay enabled in both modes. TMPL is the only button that
    // works just during a preview.
    for (const char* key : {"NEW", "OPEN", "SAVE", "CLEAR", "UNDO", "SAVEAS", "DOTCMD", "PREVIEW"})
        m_buttons.value(QString::fromLatin1(key))->setEnabled(edit);
    m_buttons.value(QStringLiteral("TMPL"))->setEnabled(!edit);
    // The file menu follows the toolbar, so the merged page is never taken for the template.
    for (const char* name : {"New", "Open", "Save", "SaveAs", "DotCmd", "Preview"})
        m_items.value(QString::fromLatin1(name))->setEnabled(edit);
    m_items.value(QStringLiteral("Template"))->setEnabled(!edit);
    // The printer-code list is not disabled here, so codes can still be inserted during a preview.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdUse, cboFields, cboPrinters})
        w->setEnabled(edit);
}

bool frmEditor::OpenTemplateFile(const QString& path)
{
    // An empty path reads Layouts/Default.lyt as a starting text, but names the editor NoName.Lyt
    // in the program folder. That way the next Save asks for a name.
    const QString file = path.isEmpty() ? layoutsFolder() + QStringLiteral("/Default.lyt") : path;
    if (!FileExists(file)) {
        ui::MsgBox(QStringLiteral("Sorry, can not find Template File, ") + file, ui::vbExclamation | ui::vbOKOnly,
                   boxTitle(QStringLiteral("New")));
        return false;
    }
    // The stamp is taken before the read. If the file changes in between, the stored stamp is
    // older and a later save is refused, not written over.
    const QString stamp = FileStamp(sys::NativePath(file));
    QString content = vb::ReadTextFile(sys::NativePath(file)).value_or(QString());
    // A final newline keeps the last line whole, and templateLines adds no empty line for it.
    if (!content.isEmpty() && !content.endsWith(QLatin1Char('\n')))
        content += QLatin1Char('\n');
    setText(content);
    m_dirty = false;
    copyTextToTemplate();
    m_currentFile = path.isEmpty() ? gAppPath + QStringLiteral("NoName.Lyt") : path;
    // m_readFrom keeps the file actually read (Default.lyt for a new template), so a save onto
    // that file is stamp-checked.
    m_readFrom = file;
    m_readStamp = stamp;
    setWindowTitle(MakeCaption(QStringLiteral("Template Editor | ") + m_currentFile));
    return true;
}

void frmEditor::NewTemplate()
{
    if (!discardQuestion(QStringLiteral("New")))
        return;
    if (!OpenTemplateFile(QString()))
        return;
    LoadPrinterCodes();
    QFont f = txtOp->font();
    // The display font follows the layout's font size as it stands after LoadPrinterCodes.
    f.setPointSize(Template().layout.fontSize);
    txtOp->setFont(f);
}

void frmEditor::OpenTemplate()
{
    if (!discardQuestion(QStringLiteral("Open")))
        return;
    const QString path = FileDialog(QStringLiteral("Lyt"), QStringLiteral("Open an Existing Template File."), true, layoutsFolder());
    // An empty path means the dialog was cancelled; the editor is left as it was.
    if (path.isEmpty())
        return;
    if (!OpenTemplateFile(path))
        return;
    LoadPrinterCodes();
    ShowDotCommands();
}

void frmEditor::SaveTemplateFile(bool saveAs)
{
    // What is saved is the template, never the merged page of a preview.
    if (m_preview)
        PreviewTemplate();
    const QString subject = saveAs ? QStringLiteral("Save As") : QStringLiteral("Save");
    QString target = m_currentFile;
    if (saveAs || SaveAsksForName(m_currentFile)) {
        target = FileDialog(QStringLiteral("Lyt"), QStringLiteral("Choose a File Name & Location for the Template."), false,
                            layoutsFolder());
        // A cancelled dialog or a declined overwrite leaves the editor as it was.
        if (target.isEmpty())
            return;
        if (FileExists(target) && ui::MsgBox(QStringLiteral("Overwrite Existing File, ") + target + QStringLiteral(" ?"),
                                             ui::vbExclamation | ui::vbYesNo | ui::vbDefaultButton2, boxTitle(subject)) != ui::vbYes)
            return;
    }
    if (!writeTemplate(target, subject))
        return;
    m_currentFile = target;
    copyTextToTemplate();
    m_dirty = false;
    // Saving also closes the template. The screen is emptied and the name dropped, but the saved
    // text, name and stamp stay in the m_undo* fields, so UnDo brings them back.
    ClearTemplate(false);
    LoadPrinterCodes();
}

// Writes the text with a final newline. Returns false when nothing was written, whether the file
// changed elsewhere or could not be written, and the user has been told either way. On success
// m_readFrom and m_readStamp name the target with its new stamp, which becomes the base for the
// next save.
bool frmEditor::writeTemplate(const QString& target, const QString& subject)
{
    QString content = text();
    if (!content.isEmpty() && !content.endsWith(QLatin1Char('\n')))
        content += QLatin1Char('\n');
    const QString native = sys::NativePath(target);
    bool written = true;
    // The write lambda records the result in written and re-reads the stamp of the file just
    // written.
    const auto write = [&] {
        written = vb::WriteTextFile(native, content);
        m_readFrom = target;
        m_readStamp = FileStamp(native);
    };
    if (!m_readFrom.isEmpty() && sameFile(target, m_readFrom)) {
        // Back to the file the text came from: only a change is written, and only over the file
        // as it was read; another station's save since is never written over.
        if (!m_dirty)
            return true;
        const QStringList stale = WriteUnlessChanged(
            *gDB, gStationID, {{QStringLiteral("Template ") + target, m_readStamp, [native] { return FileStamp(native); }, write}});
        if (!stale.isEmpty()) {
            // Nothing was written and the template stays as typed, unless the user takes the file
            // as it is stored now.
            if (TakeStored(ChangedElsewhereMessage(stale), boxTitle(subject)) && OpenTemplateFile(target)) {
                LoadPrinterCodes();
                ShowDotCommands();
            }
            return false;
        }
    } else {
        // A different file is written without a stamp check. SaveTemplateFile has already asked
        // before overwriting an existing file.
        write();
    }
    if (!written) {
        ui::MsgBox(QStringLiteral("The template could not be written to %1.").arg(target), ui::vbExclamation,
                   boxTitle(subject));
        return false;
    }
    return true;
}

// Parks the text, its changed flag, the file name and the read stamp for UndoClear, then empties
// the screen. It resets the margins and font size and blanks codes 8 and 9 so no printer shows.
// Returns false only when the user declines to lose changes.
bool frmEditor::ClearTemplate(bool ask)
{
    if (ask && !discardQuestion(QStringLiteral("Clear")))
        return false;
    m_undoText = text();
    m_undoDirty = m_dirty;
    setText(QString());
    m_dirty = false;
    Layout& l = Template().layout;
    l.topMargin = 0;
    l.bottomMargin = 0;
    l.leftMargin = 0;
    l.rightMargin = 80;
    l.fontSize = 10;
    DefinePrinterCode(QStringLiteral(".P8 "));
    DefinePrinterCode(QStringLiteral(".P9 "));
    m_undoFile = m_currentFile;
    m_currentFile.clear();
    m_undoReadFrom = m_readFrom;
    m_undoReadStamp = m_readStamp;
    m_readFrom.clear();
    m_readStamp.clear();
    ShowDotCommands();
    return true;
}

// Restores the text and the file state parked by ClearTemplate or PreviewTemplate. The layout
// values that Clear reset are not restored here; LoadPrinterCodes is called on the restored state.
// Calling it again repeats the same restore, because the parked fields are not cleared.
void frmEditor::UndoClear()
{
    setText(m_undoText);
    m_dirty = m_undoDirty;
    m_currentFile = m_undoFile;
    m_readFrom = m_undoReadFrom;
    m_readStamp = m_undoReadStamp;
    LoadPrinterCodes();
}

void frmEditor::UsePrinterDriver()
{
    if (cboPrinters->currentIndex() < 0)
        return;
    // The driver row is read afresh by ID, so a row deleted since the list was filled does
    // nothing.
    const auto driver =
        gDB->Row(QStringLiteral("SELECT * FROM DOS_Prn WHERE ID = ?"), {vb::Variant(cboPrinters->currentData().toInt())});
    if (!driver)
        return;
    const QString sName = driver->Text(QStringLiteral("S_Name"));
    const QString fName = driver->Text(QStringLiteral("F_Name"));
    const QString block = PrinterBlock(sName, fName, driver->Text(QStringLiteral("ESCCodes")));
    const QString current = PrinterCode(QStringLiteral("9"));
    // Asking happens only when a printer is already set on code 9. Cancel leaves both the codes
    // and the text untouched.
    if (!current.isEmpty() && current != sName && ui::MsgBox(QStringLiteral("Replace Existing (%1) Printer with %2 ?").arg(current, sName), ui::vbOKCancel, boxTitle(QStringLiteral("Use - New Printer Driver"))) != ui::vbOK)
        return;
    DefinePrinterCode(QStringLiteral(".P8 ") + sName);
    DefinePrinterCode(QStringLiteral(".P9 ") + fName);
    // The engine takes the text as it stands before the block is swapped in. The screen then gets
    // the new block.
    copyTextToTemplate();
    setText(ReplacePrinterBlock(text(), block));
    // Set explicitly, because setText does not mark the text changed.
    m_dirty = true;
}

void frmEditor::PreviewTemplate()
{
    // A second call ends the preview and puts the template back from the undo fields.
    if (m_preview) {
        m_preview = false;
        setEditMode(true);
        UndoClear();
        return;
    }
    const QString templateText = text();
    copyTextToTemplate();
    QString page;
    try {
        MergeOptions options;
        options.honourTicketOverride = true;
        options.tell = core::Tell;
        // Merge problems are thrown as TemplateError. On failure the editor stays in edit mode and
        // the previous undo state is kept, because nothing is parked until the merge succeeds.
        page = MergeTemplate(core::ProgramReportPlace(), 3000, QStringLiteral("B"), options);
    } catch (const TemplateError& e) {
        ui::MsgBox(QString::fromStdString(e.what()), ui::vbExclamation, boxTitle(QStringLiteral("Preview")));
        return;
    }
    m_undoText = templateText;
    m_undoDirty = m_dirty;
    m_undoFile = m_currentFile;
    m_undoReadFrom = m_readFrom;
    m_undoReadStamp = m_readStamp;
    m_preview = true;
    setEditMode(false);
    // Line ends are made "\n" for display only. Preview.txt gets the page as merged.
    setText(QString(page).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    ShowDotCommands();
    try {
        WriteTextFile(gAppPath + QStringLiteral("Preview.txt"), page);
    } catch (const TemplateError& e) {
        // A failed Preview.txt write is reported, but the preview stays on screen.
        ui::MsgBox(QString::fromStdString(e.what()), ui::vbExclamation, boxTitle(QStringLiteral("Preview")));
    }
}

void frmEditor::ReadDotCommands()
{
    // The text as it stands, not as it was last copied, and shown at once, as the button says.
    copyTextToTemplate();
    LoadPrinterCodes();
    ShowDotCommands();
}

// Reads the layout and code 9 from the engine on each call, so it must follow any change to them.
void frmEditor::ShowDotCommands()
{
    const Layout& l = Template().layout;
    auto set = [this](const char* key, const QString& text, const QString& tip) {
        QLabel* p = m_panels.value(QString::fromLatin1(key));
        p->setText(text);
        p->setToolTip(tip);
    };
    const QString tm = QString::number(l.topMargin), bm = QString::number(l.bottomMargin),
                  lm = QString::number(l.leftMargin), rm = QString::number(l.rightMargin),
                  df = QString::number(l.fontSize), pl = QString::number(l.pageLength);
    const QString printer = PrinterCode(QStringLiteral("9"));
    set("tm", QStringLiteral("TM: ") + tm, QStringLiteral(" Top Margin: ") + tm + QStringLiteral(" Lines "));
    set("bm", QStringLiteral("BM: ") + bm, QStringLiteral(" Bottom Margin: ") + bm + QStringLiteral(" Lines "));
    set("lm", QStringLiteral("LM: ") + lm, QStringLiteral(" Left Margin: ") + lm + QStringLiteral(" Characters "));
    set("rm", QStringLiteral("RM: ") + rm, QStringLiteral(" Right Margin: ") + rm + QStringLiteral(" Characterss "));
    set("df", QStringLiteral("DF: ") + df, QStringLiteral(" Display Font Size: ") + df + QStringLiteral(" "));
    set("pl", QStringLiteral("PL: ") + pl, QStringLiteral(" Page Length: ") + pl + QStringLiteral(" Lines "));
    set("pr", printer, QStringLiteral(" Template Printer: ") + printer + QStringLiteral(" "));
    set("fn", m_currentFile, QStringLiteral(" Template Name: ") + m_currentFile + QStringLiteral(" "));
}

void frmEditor::BiggerFont()
{
    // The size is rounded and then stepped by one within 2 to 31 points. For example, 8.25 becomes
    // 8 and then 9. The new size is also stored as the layout's font size.
    int size = int(std::lround(txtOp->font().pointSizeF()));
    if (size < 31)
        ++size;
    QFont f = txtOp->font();
    f.setPointSize(size);
    txtOp->setFont(f);
    Template().layout.fontSize = int16_t(size);
    ShowDotCommands();
}

void frmEditor::SmallerFont()
{
    int size = int(std::lround(txtOp->font().pointSizeF()));
    if (size > 2)
        --size;
    QFont f = txtOp->font();
    f.setPointSize(size);
    txtOp->setFont(f);
    Template().layout.fontSize = int16_t(size);
    ShowDotCommands();
}

// Lists the field names of the company table pp_test, one per line, in pp_test.txt in the program
// folder. Only a missing table is reported.
void frmEditor::RunTemplateTest()
{
    if (!gDB->TableDefs().Find(QStringLiteral("pp_test"))) {
        ui::MsgBox(QStringLiteral("The company database has no table pp_test."), ui::vbInformation, boxTitle(QStringLiteral("Test")));
        return;
    }
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM pp_test"));
    QString names;
    for (db::Field& f : rs->Fields())
        names += f.Name() + QLatin1Char('\n');
    vb::WriteTextFile(sys::NativePath(gAppPath + QStringLiteral("pp_test.txt")), names);
}

void frmEditor::ExitEditor()
{
    if (!discardQuestion(QStringLiteral("Exit")))
        return;
    // m_closing tells closeEvent that the question has already been asked.
    m_closing = true;
    close();
}

void frmEditor::closeEvent(QCloseEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // The close box asks before unsaved changes are lost; Exit has asked already.
        if (!m_closing && !discardQuestion(QStringLiteral("Exit"))) {
            e->ignore();
            return;
        }
        // The flag is reset so a later close asks again. On accept, the window is deleted
        // (WA_DeleteOnClose).
        m_closing = false;
        e->accept();
    });
}

void frmEditor::InsertMergeField()
{
    if (cboFields->currentIndex() < 0)
        return;
    // Only fields with DispOrd > 0 insert anything; a field found with no such row inserts
    // nothing.
    const auto field = gDB->Row(QStringLiteral("SELECT * FROM MM_Fields WHERE DispOrd > 0 AND [Field] = ?"),
                                {vb::Variant(cboFields->currentData().toInt())});
    if (!field)
        return;
    const QString marker = MergeMarker(field->Text(QStringLiteral("Ref")), field->Text(QStringLiteral("DefFmt")),
                                       field->Text(QStringLiteral("DefW")));
    // Typed in at the cursor, over any selection; the clipboard keeps what the user put there.
    txtOp->setFocus();
    txtOp->insertPlainText(marker);
}

void frmEditor::InsertPrinterCode()
{
    const int position = cboPrCd->currentData().toInt();
    const QString chars = PrinterCodeChars();
    // 0 (a character missing from PrinterCodeChars) or any position past its end inserts nothing.
    if (position < 1 || position > chars.size())
        return;
    txtOp->setFocus();
    // For example, data 5 inserts «x», where x is the fifth code character.
    txtOp->insertPlainText(QString(kOpen) + chars.at(position - 1) + kClose);
}

void frmEditor::CutText()
{
    // The cut text goes to the clipboard, as everywhere else.
    txtOp->cut();
}

// Keeps one editor at a time. A new one is sized from twips and centred once. An existing one
// keeps its size and place and is only brought to the front.
frmEditor* ShowTemplateEditor()
{
    if (!g_editor) {
        g_editor = new frmEditor;
        g_editor->resize(ui::TwipsToPixels(11940), ui::TwipsToPixels(8175));
        CentreWindow(g_editor);
    }
    g_editor->show();
    g_editor->raise();
    g_editor->activateWindow();
    return g_editor;
}

} // namespace printing
