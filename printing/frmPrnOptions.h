// Printing Options: the station's print mode and the settings of all three modes for delivery
// and collection notes, and those of weighbridge tickets. It shows the station's records
// (ReadPrintOptions) and Save writes back those that differ from what was read
// (SavePrintOptions), never over another station's change since; a value that cannot be
// stored is told and nothing is written. A file picked under the program folder is kept
// relative to it. A modal dialog owned by the main window, opened
// through the manager gate "PrnOpt".
#pragma once

#include "printing/printcfg.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace printing {

// The parallel ports of this computer that can be opened for reading ("LPT1:" .. "LPT4:").
QStringList OpenablePrinterPorts();

class frmPrnOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmPrnOptions(QWidget* owner = nullptr);

    // What the controls hold, as typed.
    PrintOptions Values() const;
    // Writes them for the station and closes; a value that cannot be stored, or a setting another
    // station changed since it was read, is told instead and the dialog stays open.
    void cmdSave_Click();
    void EnablePrintModeControls();

    QLineEdit* txtDNo;
    QLineEdit* txtCNo;
    QRadioButton* optP1;
    QRadioButton* optP2;
    QRadioButton* optP3;
    QGroupBox* fraP1;
    QGroupBox* fraP2;
    QGroupBox* fraP3;
    QGroupBox* fraTip;
    QComboBox* cboPSOPrnD;
    QLineEdit* txtDTmp;
    QPushButton* cmdDTmp;
    QComboBox* cboPSOPrnC;
    QLineEdit* txtCTmp;
    QPushButton* cmdCTmp;
    QLineEdit* txtDTmp2;
    QPushButton* cmdDTmp2;
    QLineEdit* txtDFile2;
    QPushButton* cmdDBFile2;
    QLineEdit* txtDComand2;
    QPushButton* cmdDCmd2;
    QLineEdit* txtCTmp2;
    QPushButton* cmdCTmp2;
    QLineEdit* txtCFile2;
    QPushButton* cmdCBFile2;
    QLineEdit* txtCComand2;
    QPushButton* cmdCCmd2;
    QComboBox* cboDPort3;
    QLineEdit* txtDTM3;
    QLineEdit* txtDLM3;
    QLineEdit* txtDFile3;
    QPushButton* cmdDBFile3;
    QLineEdit* txtDExe3;
    QPushButton* cmdDBExe3;
    QLineEdit* txtDComand3;
    QPushButton* cmdDBCmd3;
    QCheckBox* chkPBlankP;
    QCheckBox* chkPageEject;
    QCheckBox* chkPCaps;
    QComboBox* cboCPort3;
    QLineEdit* txtCTM3;
    QLineEdit* txtCLM3;
    QLineEdit* txtCFile3;
    QPushButton* cmdCBFile3;
    QLineEdit* txtCExe3;
    QPushButton* cmdCBExe3;
    QLineEdit* txtCComand3;
    QPushButton* cmdCBCmd3;
    QComboBox* cboTipPrn;
    QComboBox* cboTipPort;
    QLineEdit* txtTTmpIn;
    QPushButton* cmdTTmpIn;
    QLineEdit* txtTTmpOut;
    QPushButton* cmdTTmpOut;
    QLineEdit* txtTTmpInv;
    QPushButton* cmdTTmpInv;
    QLineEdit* txtTipTM;
    QLineEdit* txtTipLM;
    QLineEdit* txtTipNo;
    QLineEdit* txtTipFile;
    QPushButton* cmdTipFileBrow;
    QLineEdit* txtTipCmd;
    QPushButton* cmdHelp;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    // The boxes that hold a file, program or command: each as wide as its whole text.
    QList<QLineEdit*> pathBoxes() const;

private:
    void makeControls();
    void layOut();
    void layOutFrames();
    void load();
    void wireBrowseButtons();
    void showOptions(const PrintOptions& o);
    // Shows the station's stored options, and remembers them as read.
    void showStored();

    PrintRowsRead m_read; // the station's rows the screen was shown from
};

} // namespace printing
