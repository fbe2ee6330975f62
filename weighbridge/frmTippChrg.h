// Tipping Charges: the editor of the tipping tariffs (TippChrg), one tariff at a time, picked by
// number or reference, started with New and written with Save. Nothing deletes a tariff.
#pragma once

#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/recordform.h"
#include "weighbridge/tariff.h"

#include <QDialog>
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace weighbridge {

// A box's text tidied when it is left: "" when the text as typed starts with no number other
// than 0 (",5" too); otherwise its number, read with every "," removed so thousands stay whole,
// in the pattern ("#,###", "#,###.00", "#.00").
QString TidyNumberBox(const QString& text, const QString& pattern);

class frmTippChrg : public QDialog {
    Q_OBJECT
public:
    explicit frmTippChrg(QWidget* owner = nullptr);
    ~frmTippChrg() override;

    // Shows the tariff of that number and disables cboID; nothing changes when there is none.
    void LoadTariff(int32_t id);

    QComboBox* cboID;
    QComboBox* cboRef;
    QLineEdit* txtSWFind;
    QLineEdit* txtMatCode;
    QPlainTextEdit* txtMatDesc;
    QLineEdit* txtHaz;
    QTreeWidget* lvwFind;
    QLineEdit* txtDocNet;
    QComboBox* cboDCVATCd;
    QLineEdit* txtDVRate;
    QLineEdit* txtDDesc;
    QComboBox* cboVATCd;
    QLineEdit* txtVRate;
    QLabel* lblSB;
    QLabel* lblSC;
    // Per band A, B, C.
    std::array<QLineEdit*, 3> txtMinChrg;
    std::array<QLineEdit*, 3> txtRoundD;
    std::array<QLineEdit*, 3> txtIncr;
    std::array<QLineEdit*, 3> txtRoundU;
    std::array<QLineEdit*, 3> txtProRata;
    QLabel* lblDisp;
    QPushButton* cmdHelp;
    QPushButton* cmdSave;
    QPushButton* cmdNew;
    QPushButton* cmdClear;
    QPushButton* cmdClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillLists();
    void newTariff();
    bool save();
    void clear();
    void pickWaste();
    void lookUpWasteCode();
    void placeFindList();
    Tariff screenTariff() const;

    // The number box left or picked with another tariff's number.
    void lookUpNumber(const QString& key);
    // A pick from the reference list.
    void pickReference(int index);
    // What a save stores, as compared: the tariff's boxes and its bands'.
    QStringList values() const;

    QString m_stamp; // of the tariff on screen as loaded: its save writes over nothing newer
    QString m_refTyped; // the reference box as typed or shown, before a pick from its list
    std::unique_ptr<core::RecordForm<Tariff>> m_fields;
    std::array<std::unique_ptr<core::RecordForm<TariffBand>>, 3> m_bands;
    // Last, so it goes first: its handlers never outlive the bindings.
    std::unique_ptr<core::RecordOnScreen> m_shown; // keyed by cboID
};

} // namespace weighbridge
