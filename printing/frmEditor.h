// The Template Editor: writes the text templates (.lyt) of the text-template print mode. A plain
// text editor with the templates of the Layouts folder (a new one starts from Default.lyt),
// merge markers from the merge-field catalogue, printer-code markers, a printer block written
// from a driver of DOS_Prn, the layout values in the status bar and a preview that merges the
// template with a sales-order ticket. It works on the merge engine's one template state, which
// the print paths share. A window of its own, modeless, one instance.
//
// Text in the box uses "\n" between lines; files have CR LF after every line.
#pragma once

#include <QHash>
#include <QMainWindow>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace printing {

// "«<Ref>[:<DefFmt>]»", the text padded with blanks to DefW - 2 characters when shorter.
QString MergeMarker(const QString& ref, const QString& defFmt, const QString& defW);
// The printer block of a driver: its ".P8 "/".P9 " name lines, then one line per code it has,
// each padded to 40 characters and followed by "; " and the code's description; every line
// ends with "\n".
QString PrinterBlock(const QString& sName, const QString& fName, const QString& escCodes);
// The text with its printer block replaced: the block takes the place of the first ".P" line,
// the old block's lines (".P" and one of "RF61CcBbWw89") go wherever they stood, other lines
// stay in order behind the block; a text without ".P" lines gets the block at its end.
QString ReplacePrinterBlock(const QString& text, const QString& block);
// Save asks for a name for no file, or for a file whose name (upper case) occurs within
// "DEFAULT.LYT, NONAME.LYT".
bool SaveAsksForName(const QString& currentFile);

class frmEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit frmEditor(QWidget* parent = nullptr);

    // A toolbar button by its key ("New", "Save", "Preview", "TMPL" ...).
    QAction* toolbarButton(const QString& key) const;
    // A menu item by its name ("New", "SaveAs", "Cut" ...).
    QAction* menuItem(const QString& name) const;

    QString CurrentFile() const { return m_currentFile; }
    bool InPreview() const { return m_preview; }

    void NewTemplate();
    void OpenTemplate();
    void SaveTemplateFile(bool saveAs);
    // Asks (when asking and the box holds text) before clearing; false when declined.
    bool ClearTemplate(bool ask);
    void UndoClear();
    void UsePrinterDriver();
    void PreviewTemplate();
    void ShowDotCommands();
    // Reads the dot commands of the text and shows the layout values.
    void ReadDotCommands();
    void BiggerFont();
    void SmallerFont();
    void RunTemplateTest();
    void ExitEditor();
    void InsertMergeField();
    void InsertPrinterCode();
    void CutText();

    QComboBox* cboFields;
    QComboBox* cboPrinters;
    QPushButton* cmdUse;
    QComboBox* cboPrCd;
    QPushButton* Command1;
    QPlainTextEdit* txtOp;
    QLabel* panel(const QString& key) const { return m_panels.value(key); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool OpenTemplateFile(const QString& path);
    // Asked before the template's changes are lost; true when there are none or the user agrees.
    bool discardQuestion(const QString& subject);
    // Writes the text to target; false, after telling why, when nothing was written and the
    // template stays on screen.
    bool writeTemplate(const QString& target, const QString& subject);
    void setText(const QString& text);
    QString text() const;
    void copyTextToTemplate();
    void setEditMode(bool edit);
    bool unsaved() const;

    QHash<QString, QAction*> m_buttons;
    QHash<QString, QAction*> m_items;
    QHash<QString, QLabel*> m_panels;
    QString m_currentFile;
    QString m_undoText;
    QString m_undoFile;
    // The file the text was read from (or last written to) and its stamp then: a Save back to it
    // writes only over the file as it read it, never over another station's change since.
    QString m_readFrom;
    QString m_readStamp;
    QString m_undoReadFrom;
    QString m_undoReadStamp;
    bool m_preview = false;
    bool m_dirty = false; // the template text holds changes not written to a file
    bool m_undoDirty = false; // the same for the text in the undo store
    bool m_settingText = false;
    bool m_closing = false; // Exit has asked already
};

// Opens the editor, or brings the open one forward.
frmEditor* ShowTemplateEditor();

} // namespace printing
