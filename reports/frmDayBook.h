// The Day Book dialog: a range of days, an optional skip type and lorry, the parts of the
// details text, and Browse (the HTML page; the dialog then closes) or Report (daybook.rpt,
// previewed or printed; the dialog stays). Its choices are kept per station and saved whenever
// it closes. One instance at a time: the menu shows it modeless, the toolbar modally.
#pragma once

#include "core/formkit.h"
#include "reports/daybook.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace reports {

class frmDayBook : public QDialog, public core::PeriodBox, public core::OutputBox {
    Q_OBJECT
public:
    explicit frmDayBook(QWidget* owner = nullptr);

    // The open instance, nullptr when none.
    static frmDayBook* Instance();
    // The menu's way: the instance shown modeless. The toolbar's: shown modally over the owner.
    static void ShowModeless();
    static void ShowModal();

    // The boxes' choice; none (with a message) when a date box holds no date.
    std::optional<DayBookChoice> Choice();
    // Builds the station's DayBook rows from the boxes; false (with a message) when a date box
    // holds no date.
    bool MakeDayBook();
    void Browse();
    void Report();
    void RunDayBookReport();
    void SaveSettings();

    void done(int r) override;

    QComboBox *cboSkip, *cboLorry;
    QCheckBox *chkContact, *chkBAdr, *chkAdr, *chkTel, *chkNotes, *chkItmNo;
    QPushButton *cmdHelp, *cmdRep, *cmdBrowse, *cmdClose;

private:
    bool m_saved = false;
};

} // namespace reports
