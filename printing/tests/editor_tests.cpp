// The Template Editor driven offscreen on the demonstration company: its lists and status bar,
// new and opened templates, markers and the clipboard, printer drivers, the preview against a
// saved order, saving, and closing with changes.
#include "printing/frmEditor.h"
#include "printing/install.h"

#include "printing_fixture.h"

#include "shell/commands.h"
#include "shell/frmMain.h"
#include "testsupport/user.h"
#include "ui/scripted.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolBar>

#include <functional>
#include <vector>

using namespace printing;

namespace {

const QChar kOpen(0x00AB);
const QChar kClose(0x00BB);

class EditorTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        // Two catalogue entries of known width, listed last.
        db().Execute("INSERT INTO MM_Fields ([Field], Ref, Description, DataField, DispOrd, DefW, DefFmt) "
                     "VALUES (9001, 'SOCode7', 'Test wide field', 'SO_Code', 900, 20, 'L')");
        db().Execute("INSERT INTO MM_Fields ([Field], Ref, Description, DataField, DispOrd, DefW, DefFmt) "
                     "VALUES (9002, 'SONarrow', 'Test narrow field', 'SO_Code', 901, 2, '')");
        editor = new frmEditor;
    }
    void TearDown() override
    {
        delete editor.data();
        PrintingTest::TearDown();
    }

    QString text() const { return editor->txtOp->toPlainText(); }
    void setText(const QString& t) { editor->txtOp->setPlainText(t); }
    void select(int from, int length)
    {
        QTextCursor c = editor->txtOp->textCursor();
        c.setPosition(from);
        c.setPosition(from + length, QTextCursor::KeepAnchor);
        editor->txtOp->setTextCursor(c);
    }
    static void choose(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    QString fileText(const QString& path) { return QString::fromLatin1(readBytes(path)); }
    void expectModals(ui::ScriptedModals& m) { EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString(); }

    // The editor as the user has it: a window of its own, active, with the focus in its text.
    void showEditor()
    {
        testsupport::showActive(editor);
        testsupport::focusOn(editor->txtOp);
    }
    // A click on a button of the toolbar.
    void clickTool(const char* key)
    {
        QToolBar* bar = editor->findChild<QToolBar*>("Toolbar1");
        ASSERT_NE(bar, nullptr);
        QWidget* button = bar->widgetForAction(editor->toolbarButton(key));
        ASSERT_NE(button, nullptr) << key;
        testsupport::clickOn(button);
    }
    // The template opened through Open's file dialog.
    void openTemplate(const QString& path)
    {
        ui::ScriptedModals modals;
        modals.expectFile("Open an Existing Template File.", path);
        clickTool("Open");
        expectModals(modals);
        ASSERT_EQ(editor->CurrentFile(), path);
    }
    // Keys typed at the end of the text.
    void typeAtEnd(const QString& keys)
    {
        testsupport::focusOn(editor->txtOp);
        editor->txtOp->moveCursor(QTextCursor::End);
        testsupport::typeKeys(keys);
    }

    QPointer<frmEditor> editor;
};

using EditorTestBoth = testsupport::OnBothBackends<EditorTest>;
CV_BOTH_BACKENDS(EditorTestBoth);

TEST_P(EditorTestBoth, OpensWithItsListsStatusBarAndLayoutValuesFromTheToolsMenu)
{
    EXPECT_EQ(editor->windowTitle(), "Corvane: Template Editor");
    EXPECT_EQ(core::gHelpTopic, "editor");
    const std::pair<const char*, const char*> panels[] = {{"tm", "TM"}, {"bm", "BM"}, {"lm", "LM"}, {"rm", "RM"}, {"df", "DF"}, {"pl", "PL"}, {"pr", "Pr"}, {"fn", "Template File Name"}};
    for (const auto& [key, shown] : panels)
        EXPECT_EQ(editor->panel(key)->text(), shown) << key;
    const Layout& l = Template().layout;
    EXPECT_EQ((std::vector<int>{l.pageLength, l.topMargin, l.bottomMargin, l.leftMargin, l.rightMargin, l.fontSize}),
              (std::vector<int>{66, 2, 2, 0, 80, 8}));

    // Drivers by full name, each carrying its ID.
    ASSERT_EQ(editor->cboPrinters->count(), 3);
    EXPECT_EQ(editor->cboPrinters->itemText(0), "Epson ESC/P (FX, LX, LQ)");
    EXPECT_EQ(editor->cboPrinters->itemData(0).toInt(), 1);
    EXPECT_EQ(editor->cboPrinters->itemText(2), "Plain Text (no codes)");
    // The catalogue in display order.
    EXPECT_EQ(editor->cboFields->count(), count("MM_Fields", "DispOrd > 0"));
    const int wide = editor->cboFields->findText("Test wide field");
    ASSERT_GE(wide, 0);
    EXPECT_EQ(editor->cboFields->itemData(wide).toInt(), 9001);
    EXPECT_EQ(editor->cboFields->itemText(wide + 1), "Test narrow field");
    // 18 named printer codes, then the 42 others; never 8 or 9.
    ASSERT_EQ(editor->cboPrCd->count(), 60);
    EXPECT_EQ(editor->cboPrCd->itemText(0), "1: 10 Characters Per Inch");
    EXPECT_EQ(editor->cboPrCd->itemText(17), "w: Double Width Print Off");
    EXPECT_EQ(editor->cboPrCd->itemText(18), "2: Printer Code for .P2");
    EXPECT_EQ(editor->cboPrCd->itemText(59), "z: Printer Code for .Pz");
    EXPECT_EQ(editor->cboPrCd->findText("8: Printer Code for .P8"), -1);

    EXPECT_TRUE(editor->toolbarButton("Preview")->isEnabled());
    EXPECT_FALSE(editor->toolbarButton("TMPL")->isEnabled());

    // Tools > Template Editor opens one editor, and brings it forward when asked again.
    shell::frmMain w;
    shell::SetMainWindow(&w);
    printing::Install(core::Subsystems());
    w.RefreshCommandStates();
    ASSERT_TRUE(w.menuControl("mnuTools_TEd")->isEnabled());
    w.menuControl("mnuTools_TEd")->trigger();
    frmEditor* shown = ShowTemplateEditor();
    w.menuControl("mnuTools_TEd")->trigger();
    EXPECT_EQ(ShowTemplateEditor(), shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->parentWidget(), nullptr);
    shown->close();
    core::Subsystems().ClearCommands();
    shell::SetMainWindow(nullptr);
}

TEST_P(EditorTestBoth, NewTemplateMarkersAndTheClipboard)
{
    editor->NewTemplate();
    const QString start = vb::FromCp1252(readBytes(layouts() + "Default.lyt")).replace("\r\n", "\n");
    EXPECT_EQ(text(), start);
    EXPECT_EQ(editor->CurrentFile(), core::gAppPath + "NoName.Lyt");
    EXPECT_EQ(editor->windowTitle(), "Corvane: Template Editor | " + core::gAppPath + "NoName.Lyt");

    QApplication::clipboard()->setText("kept by the user");
    setText("Ref: XXXX here\n");
    struct Case {
        const char* field; // entry of the field list, or of the printer-code list
        bool code;
        QString inserted;
    };
    const Case cases[] = {
        {"Test wide field", false, kOpen + QStringLiteral("SOCode7:L") + QString(9, ' ') + kClose},
        {"Test narrow field", false, kOpen + QStringLiteral("SONarrow") + kClose},
        {"B: Bold Print On", true, kOpen + QStringLiteral("B") + kClose},
        {"z: Printer Code for .Pz", true, kOpen + QStringLiteral("z") + kClose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        setText("Ref: XXXX here\n");
        select(5, 4); // the selection is replaced
        choose(c.code ? editor->cboPrCd : editor->cboFields, QString::fromLatin1(c.field));
        EXPECT_EQ(text(), "Ref: " + c.inserted + " here\n");
        EXPECT_EQ(QApplication::clipboard()->text(), "kept by the user");
    }
    EXPECT_EQ(cases[0].inserted.size(), 20);

    // Cut takes exactly the selection to the clipboard; with nothing selected nothing changes.
    setText("abcdef\nline two\n");
    select(2, 2);
    editor->menuItem("Cut")->trigger();
    EXPECT_EQ(text(), "abef\nline two\n");
    EXPECT_EQ(QApplication::clipboard()->text(), "cd");
    select(3, 0);
    editor->CutText();
    EXPECT_EQ(text(), "abef\nline two\n");
    EXPECT_EQ(QApplication::clipboard()->text(), "cd");
}

TEST_P(EditorTestBoth, UseWritesTheDriversPrinterBlockAndAsksBeforeReplacingAnother)
{
    auto pad = [](const QString& s) { return s.leftJustified(40, ' '); };
    const QString epson = ".P8 EPSON\n.P9 Epson ESC/P (FX, LX, LQ)\n" + pad(".PR 27,64") + "; \u00ABR\u00BB Printer Reset\n" +
                          pad(".PF 12") + "; \u00ABF\u00BB Page Eject / Form Feed\n" + pad(".P6 27,50") +
                          "; \u00AB6\u00BB Line Spacing - 6 Lines per Inch\n" + pad(".P1 27,80") +
                          "; \u00AB1\u00BB Line Spacing - 10 Lines per Inch\n" + pad(".PC 15") +
                          "; \u00ABC\u00BB Start Printing in Condensed Mode\n" + pad(".Pc 18") +
                          "; \u00ABc\u00BB Stop Printing in Condensed Mode\n" + pad(".PB 27,69") +
                          "; \u00ABB\u00BB Start Printing in Bold Mode\n" + pad(".Pb 27,70") +
                          "; \u00ABb\u00BB Stop Printing in Bold Mode\n" + pad(".PW 27,87,1") +
                          "; \u00ABW\u00BB Start Printing in Wide (Double) Character Mode\n" + pad(".Pw 27,87,0") +
                          "; \u00ABw\u00BB Stop Printing in Wide (Double) Character Mode\n";
    // A driver with fewer codes writes lines only for those it has.
    EXPECT_EQ(PrinterBlock("TEXT", "Plain", ";12;;"), ".P8 TEXT\n.P9 Plain\n" + pad(".PF 12") + "; \u00ABF\u00BB Page Eject / Form Feed\n");
    // A code line of 40 characters or more is kept whole.
    EXPECT_TRUE(PrinterBlock("X", "Y", QString(40, '1')).contains(".PR " + QString(40, '1') + "; \u00ABR\u00BB"));

    // A template without printer-code lines gets an empty line and the block at its end.
    setText("Title\nBody\n");
    choose(editor->cboPrinters, "Epson ESC/P (FX, LX, LQ)");
    editor->cmdUse->click();
    EXPECT_EQ(text(), "Title\nBody\n\n" + epson);
    EXPECT_EQ(PrinterCode("9"), "Epson ESC/P (FX, LX, LQ)");
    EXPECT_EQ(editor->panel("pr")->text(), "Epson ESC/P (FX, LX, LQ)");

    // Another driver: asked, Cancel changes nothing.
    setText("Head\n.PR 27,64 ; old reset\n.PA 1,2\nBody\n.Pb 27,70\n");
    choose(editor->cboPrinters, "IBM Proprinter");
    {
        ui::ScriptedModals modals;
        modals.expectMsg("Replace Existing (Epson ESC/P (FX, LX, LQ)) Printer with IBMPRO ?", ui::vbCancel,
                         "Corvane: Use - New Printer Driver", ui::vbOKCancel);
        editor->cmdUse->click();
        expectModals(modals);
    }
    EXPECT_EQ(text(), "Head\n.PR 27,64 ; old reset\n.PA 1,2\nBody\n.Pb 27,70\n");
    EXPECT_EQ(PrinterCode("9"), "Epson ESC/P (FX, LX, LQ)");
    // OK: the block takes the first code line's place; other code lines stay behind it.
    {
        ui::ScriptedModals modals;
        modals.expectMsg("Replace Existing", ui::vbOK);
        editor->cmdUse->click();
        expectModals(modals);
    }
    EXPECT_EQ(text(), "Head\n" + PrinterBlock("IBMPRO", "IBM Proprinter", ";12;27,50;18;15;18;27,69;27,70;27,87,1;27,87,0") +
                          "\n.PA 1,2\nBody\n");
}

TEST_P(EditorTestBoth, PreviewMergesTheTicketAndSaveNeverWritesTheMergedPage)
{
    const int32_t ticket = saveOrder();
    const QString templ = QStringLiteral(".TK %1\n.TM 0\n.LM 0\n[\u00ABCuCuRef.5\u00BB]").arg(ticket);
    setText(templ);
    editor->toolbarButton("Preview")->trigger();
    ASSERT_TRUE(editor->InPreview());
    EXPECT_TRUE(text().contains("[PRT01]")) << text().toStdString();
    EXPECT_EQ(vb::FromCp1252(readBytes(core::gAppPath + "Preview.txt")).replace("\r\n", "\n").trimmed(), text().trimmed());
    for (const char* key : {"New", "Open", "Save", "SaveAs", "Preview", "DOTCMD"})
        EXPECT_FALSE(editor->toolbarButton(key)->isEnabled()) << key;
    EXPECT_TRUE(editor->toolbarButton("TMPL")->isEnabled());
    EXPECT_FALSE(editor->menuItem("Save")->isEnabled());
    EXPECT_FALSE(editor->cmdUse->isEnabled());

    // Back to the template: exactly as it was.
    editor->toolbarButton("TMPL")->trigger();
    EXPECT_FALSE(editor->InPreview());
    EXPECT_EQ(text(), templ);

    // Without a TK line the preview is of ticket 3000, which has no data.
    setText("[\u00ABCuCuRef.5\u00BB]\n");
    editor->PreviewTemplate();
    EXPECT_TRUE(text().contains("No data for ticket No: 3000")) << text().toStdString();

    // Saving while the merged page is shown saves the template.
    const QString path = layouts() + "Previewed.lyt";
    {
        ui::ScriptedModals modals;
        modals.expectFile("Choose a File Name & Location for the Template.", path);
        editor->SaveTemplateFile(false);
        expectModals(modals);
    }
    EXPECT_EQ(readBytes(path), QByteArray("[\xAB"
                                          "CuCuRef.5\xBB]\r\n"));
    EXPECT_FALSE(editor->InPreview());
}

TEST_P(EditorTestBoth, SaveWritesLinesInPlaceOrUnderAChosenNameAndKeepsTheTextWhenCancelled)
{
    struct Name {
        const char* file;
        bool asks;
    };
    const Name names[] = {{"", true}, {"/x/NoName.Lyt", true}, {"/x/Default.lyt", true}, {"/x/T.LYT", true}, {"/x/AULT.LYT", true}, {"/x/MYDEFAULT.LYT", false}, {"/x/Skip.lyt", false}};
    for (const Name& n : names)
        EXPECT_EQ(SaveAsksForName(n.file), n.asks) << n.file;

    // An opened template is saved in place: two lines, no empty third.
    const QString mine = layouts() + "MYDEFAULT.LYT";
    writeBytes(mine, "old\r\n");
    {
        ui::ScriptedModals modals;
        modals.expectFile("Open an Existing Template File.", mine);
        editor->OpenTemplate();
        expectModals(modals);
    }
    EXPECT_EQ(text(), "old\n");
    EXPECT_EQ(editor->panel("fn")->text(), mine);
    setText(".LM 3\nLine two\n");
    editor->toolbarButton("Save")->trigger();
    EXPECT_EQ(readBytes(mine), QByteArray(".LM 3\r\nLine two\r\n"));
    // Saved and closed: the box empty, the status cleared; UnDo brings the template back.
    EXPECT_EQ(text(), "");
    EXPECT_EQ(editor->CurrentFile(), "");
    EXPECT_EQ(editor->panel("fn")->text(), "");
    EXPECT_EQ(editor->panel("lm")->text(), "LM: 0");
    editor->toolbarButton("UnDo")->trigger();
    EXPECT_EQ(text(), ".LM 3\nLine two\n");
    EXPECT_EQ(editor->CurrentFile(), mine);
    // .CMD reads the text as it stands and shows it.
    setText(".LM 7\n.LP 40\n");
    editor->toolbarButton("DOTCMD")->trigger();
    EXPECT_EQ(editor->panel("lm")->text(), "LM: 7");
    EXPECT_EQ(editor->panel("pl")->text(), "PL: 40");
    EXPECT_EQ(editor->panel("fn")->text(), mine);
    setText(".LM 3\nLine two\n");

    // Save As: a cancelled dialog or a declined overwrite keeps the text and its file.
    setText("kept\nno end");
    for (const char* answer : {"cancel", "no"}) {
        SCOPED_TRACE(answer);
        ui::ScriptedModals modals;
        if (QLatin1String(answer) == QLatin1String("cancel")) {
            modals.expectFile("Choose a File Name", "");
        } else {
            modals.expectFile("Choose a File Name", mine);
            modals.expectMsg("Overwrite Existing File, " + mine + " ?", ui::vbNo, "Corvane: Save As",
                             ui::vbExclamation | ui::vbYesNo | ui::vbDefaultButton2);
        }
        editor->toolbarButton("SaveAs")->trigger();
        expectModals(modals);
        EXPECT_EQ(text(), "kept\nno end");
        EXPECT_EQ(editor->CurrentFile(), mine);
        EXPECT_EQ(readBytes(mine), QByteArray(".LM 3\r\nLine two\r\n"));
    }
    // Yes: a last line without its end is written with one.
    {
        ui::ScriptedModals modals;
        modals.expectFile("Choose a File Name", mine);
        modals.expectMsg("Overwrite Existing File", ui::vbYes);
        editor->SaveTemplateFile(true);
        expectModals(modals);
    }
    EXPECT_EQ(readBytes(mine), QByteArray("kept\r\nno end\r\n"));
}

TEST_P(EditorTestBoth, ClosingWithUnsavedChangesAsksAndTheDiscardQuestionProtectsTheText)
{
    // Nothing typed: the close box asks nothing.
    {
        QPointer<frmEditor> untouched = new frmEditor;
        untouched->show();
        untouched->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(untouched.isNull());
    }

    editor->show();
    editor->txtOp->insertPlainText("typed by hand\n");
    {
        ui::ScriptedModals modals;
        modals.expectMsg("You will Loose All Changes to Your Current Template!\nDo You Want to Continue ?", ui::vbNo,
                         "Corvane: Exit", ui::vbExclamation | ui::vbYesNo | ui::vbDefaultButton2);
        editor->close();
        expectModals(modals);
    }
    EXPECT_TRUE(editor->isVisible());
    // Clear and New ask the same; No leaves the text.
    for (const char* subject : {"Clear", "New"}) {
        ui::ScriptedModals modals;
        modals.expectMsg("You will Loose All Changes", ui::vbNo, QStringLiteral("Corvane: ") + subject);
        editor->toolbarButton(subject)->trigger();
        expectModals(modals);
        EXPECT_EQ(text(), "typed by hand\n");
    }
    // Also while the merged page is shown, the template's changes are what is asked about.
    editor->PreviewTemplate();
    {
        ui::ScriptedModals modals;
        modals.expectMsg("You will Loose All Changes", ui::vbYes, "Corvane: Exit");
        editor->close();
        expectModals(modals);
    }
    EXPECT_TRUE(editor.isNull() || !editor->isVisible());
}

TEST_P(EditorTestBoth, DisplayFontSizeStaysWithinItsLimits)
{
    struct Case {
        double start;
        bool bigger;
        int after;
    };
    const Case cases[] = {{8.25, true, 9}, {31, true, 31}, {30, true, 31}, {2, false, 2}, {10, false, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        QFont f = editor->txtOp->font();
        f.setPointSizeF(c.start);
        editor->txtOp->setFont(f);
        if (c.bigger)
            editor->toolbarButton("Big")->trigger();
        else
            editor->toolbarButton("Small")->trigger();
        EXPECT_EQ(editor->txtOp->font().pointSize(), c.after);
        EXPECT_EQ(Template().layout.fontSize, c.after);
        EXPECT_EQ(editor->panel("df")->text(), QStringLiteral("DF: %1").arg(c.after));
    }
}

// The question before a template's changes are lost has No as its default, so Enter keeps the
// template; with nothing changed since the template was read, nothing is asked and the command
// goes ahead.
TEST_P(EditorTestBoth, TheDiscardQuestionKeepsTheTemplateAtEnterAndIsAskedOnlyOfChanges)
{
    const QString mine = layouts() + "Mine.lyt";
    const QString other = layouts() + "Other.lyt";
    writeBytes(mine, "mine\r\n");
    writeBytes(other, "other\r\n");
    struct Way {
        const char* subject; // the question's title
        std::function<void()> run;
        std::function<void(ui::ScriptedModals&)> then; // what follows when nothing is asked
        bool closes;
    };
    const std::vector<Way> ways = {
        {"New", [this] { clickTool("New"); }, {}, false},
        {"Open", [this] { clickTool("Open"); }, [other](ui::ScriptedModals& m) { m.expectFile("Open an Existing Template File.", other); },
         false},
        {"Clear", [this] { clickTool("Clear"); }, {}, false},
        {"Exit", [this] { clickTool("Exit"); }, {}, true},
        {"Exit", [this] { editor->close(); }, {}, true}, // the window's close box
    };
    for (const Way& way : ways) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(std::string(way.subject) + (changed ? ", changed" : ", as read"));
            delete editor.data();
            editor = new frmEditor;
            showEditor();
            openTemplate(mine);
            if (changed)
                typeAtEnd("more");
            const QString shown = text();
            ui::ScriptedModals modals;
            if (changed)
                modals.expectMsg("You will Loose All Changes to Your Current Template!\nDo You Want to Continue ?", ui::vbNo,
                                 QStringLiteral("Corvane: ") + way.subject, ui::vbExclamation | ui::vbYesNo | ui::vbDefaultButton2);
            else if (way.then)
                way.then(modals);
            way.run();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            expectModals(modals);
            if (changed) {
                // No, Enter's answer: the template stays exactly as it was.
                ASSERT_FALSE(editor.isNull());
                EXPECT_TRUE(editor->isVisible());
                EXPECT_EQ(text(), shown);
                EXPECT_EQ(editor->CurrentFile(), mine);
                EXPECT_EQ(readBytes(mine), QByteArray("mine\r\n"));
            } else if (way.closes) {
                EXPECT_TRUE(editor.isNull() || !editor->isVisible());
            } else {
                EXPECT_NE(editor->CurrentFile(), mine);
            }
        }
    }
}

// A Save back to the file the template was read from writes only a change, and only over the file
// as it was read: another station's save of it since is never written over. The question's
// default is No, which keeps the template on screen as typed; Yes shows the file as stored.
TEST_P(EditorTestBoth, ASaveNeverWritesOverAnotherStationsChangeToItsTemplate)
{
    const QString mine = layouts() + "Shared.lyt";
    struct Case {
        const char* name;
        bool typedHere;
        bool savedThere;
        int answer; // to the stale-save question; 0 when none is asked
        QByteArray stored; // the file after the Save
        QString shown; // the editor's text after the Save
        bool closed; // Save closed the template into the undo store
    };
    const Case cases[] = {
        {"typed here, saved there, Enter", true, true, ui::vbNo, "theirs\r\n", "read\nmine", false},
        {"typed here, saved there, Yes", true, true, ui::vbYes, "theirs\r\n", "theirs\n", false},
        {"nothing typed here, saved there", false, true, 0, "theirs\r\n", "", true},
        {"typed here only", true, false, 0, "read\r\nmine\r\n", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete editor.data();
        editor = new frmEditor;
        writeBytes(mine, "read\r\n");
        showEditor();
        openTemplate(mine);
        if (c.typedHere)
            typeAtEnd("mine");
        if (c.savedThere)
            writeBytes(mine, "theirs\r\n");
        {
            ui::ScriptedModals modals;
            if (c.answer)
                modals.expectMsg("Template " + mine + " has been changed by another station since it was loaded, so nothing "
                                 "was saved. Load the stored details again?",
                                 c.answer, "Corvane: Save", ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
            clickTool("Save");
            expectModals(modals);
        }
        EXPECT_EQ(readBytes(mine), c.stored);
        EXPECT_EQ(text(), c.shown);
        EXPECT_EQ(editor->CurrentFile(), c.closed ? QString() : mine);
        if (!c.closed) {
            // Saved again as it now stands: what the editor shows is the stored file or the typing
            // over it, never the other station's change undone.
            ui::ScriptedModals modals;
            if (c.answer == ui::vbNo)
                modals.expectMsg("has been changed by another station", ui::vbNo);
            clickTool("Save");
            expectModals(modals);
            EXPECT_EQ(readBytes(mine), QByteArray("theirs\r\n"));
        }
    }
}

} // namespace
