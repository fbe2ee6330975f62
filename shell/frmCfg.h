// System Configuration: the company details and document texts, the VAT codes and payment
// types, the company-wide options, this station's options, the map books and the toolbar
// buttons, on nine tabs (sstCFG). Nothing is written while it is open except what the Security
// and TFTD boxes do at once (loading adds no settings rows either); Save writes every value the
// user changed, and nothing else, reloads the settings and the toolbar and closes; Cancel keeps
// only the tab shown. Save writes nothing over another station's save: when another station has
// changed a setting, company column, VAT line or payment type this screen changed, since it was
// read, nothing is saved, and the user keeps what was typed or takes what is stored. Every control
// is found under its own objectName; the keys each one edits are in cfgkeys.h.
#pragma once

#include "shell/company.h"

#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QSet>
#include <cstdint>
#include <functional>
#include <vector>

namespace core {
struct ReadBack;
}

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace shell {

struct CfgKey;

// A colour picture box: shows and holds a colour value (cfgkeys.h); 0 is never held, the
// default colour is held instead.
class CfgColourBox : public QFrame {
    Q_OBJECT
public:
    CfgColourBox(const QString& name, int32_t defaultValue, QWidget* parent = nullptr);
    int32_t value() const { return m_value; }
    void setValue(int32_t value); // 0 gives the default
    int32_t defaultValue() const { return m_default; }
    std::function<void(Qt::MouseButton)> onMouseDown;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    int32_t m_value = 0;
    int32_t m_default = 0;
};

class frmCfg : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog and loads every value (Form_Load).
    explicit frmCfg(QWidget* owner = nullptr);

    // Settings > Configuration: the dialog, modal over the main window.
    static void Open();

    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

    // The company boxes from the Comp row (Save writes the columns changed, with corvane.ini and
    // the mirror keys); the one-line address from the address lines and the postcode.
    void LoadCompanyDetails();
    void BuildOneLineAddress();

    // The mouse-down of a colour box (picGoodsIn ...): left picks a colour, right the default.
    void colourBox_MouseDown(CfgColourBox* box, Qt::MouseButton button);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildUi();
    QWidget* buildCompanyTab();
    QWidget* buildGlobalTab();
    QWidget* buildStationTab();
    QWidget* buildListsTab();
    QWidget* buildNoteTab(const QString& prefix);
    QWidget* buildMapBooksTab();
    QWidget* buildToolBarTab();
    QWidget* buildInvTab();

    void Form_Load();
    // Every value the dialog shows, read from what is stored (the tab shown apart).
    void loadValues();
    // Shows every value as stored now, the tab kept, over what was typed.
    void reloadStored();
    void loadKey(const char* key);
    // What Save stores for the key, from its control(s) as they stand.
    QString keyText(const CfgKey& key) const;
    // What tells whether the user changed the key: keyText, or the box as typed where Save
    // normalises it.
    QString shownText(const CfgKey& key) const;
    // What every control would save, taken once the dialog has loaded: Save writes only what
    // differs from it, so an unchanged dialog writes nothing.
    void rememberLoaded();
    // What Save writes: each thing the user changed, with what it was read from and its write;
    // then() writes the company columns changed, and the keys their boxes also edit.
    std::vector<core::ReadBack> changedItems(std::function<void()>* then);
    CompanyTexts companyBoxes() const;
    // Refuses (with a message naming the field) a number box holding no number; else puts the
    // number read into each number box.
    bool checkNumberBoxes();
    void LoadVatAndPaymentTypes();
    void LoadMapBooks();
    void LoadToolbarList();
    void SetSecurityBoxes();

    void chkSecurity_Click(bool byUser);
    void chkTFTD_Click();
    void cmdBULoc_Click();
    void cmdMBMapURLDef_Click();
    void txtBasePC_Change();
    void sstCFG_Click();

    QString boxText(const QString& control) const;
    void setBoxText(const QString& control, const QString& text);
    QCheckBox* box(const QString& control) const;

    QTabWidget* sstCFG = nullptr;
    QCheckBox* chkSecurity = nullptr;
    QCheckBox* chkTFTD = nullptr;
    QLineEdit* txtBasePC = nullptr;
    QLabel* lblBaseA2Z = nullptr;
    QTreeWidget* lvwMapBk = nullptr;
    QTreeWidget* lvwTbr = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
    QString m_mapBookListStored;
    // As read from the store when the dialog loaded: each key's text, each gate's text, what each
    // company box was shown from (companyStamp), the VAT and payment type rows.
    QHash<QString, QString> m_keyStamps;
    QHash<QString, QString> m_gateStamps;
    QHash<QString, QString> m_companyStamps;
    VatLines m_readVat;
    PmtTypeLines m_readPmt;
    QHash<QString, QString> m_loadedKeys;
    QSet<QString> m_touched; // colour boxes the user set, stored even when the colour shown is the same
    QHash<QString, QString> m_loadedGates;
    QHash<QString, QString> m_loadedNumbers;
    CompanyTexts m_loadedCompany;
    VatLines m_loadedVat;
    PmtTypeLines m_loadedPmt;
};

} // namespace shell
