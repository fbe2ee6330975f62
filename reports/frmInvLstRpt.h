// The Invoice List dialog: the invoices of the current month, of one month of a year or of a
// custom range, in the chosen order, printed or previewed through invoicelist.rpt. The choices
// are kept company-wide in the setting InvList (six fields): those changed on screen are stored at
// a Report click.
#pragma once

#include "reports/misctables.h"

#include "core/formkit.h"
#include "core/settingsonscreen.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

namespace reports {

class frmInvLstRpt : public QDialog, public core::OutputBox {
    Q_OBJECT
public:
    explicit frmInvLstRpt(QWidget* owner = nullptr);

    void SetPeriodCtrls();
    // The choices changed on screen stored; false when refused (the user was asked).
    bool SaveInvListParams();
    // The chosen period; nothing (with a message) when the month or year box holds no month or year.
    std::optional<std::pair<QDate, QDate>> Range(const QDate& today = QDate::currentDate());
    void Report();

    QRadioButton *optCurMth, *optSpfMth, *optCustom;
    QComboBox *cboMonth, *cboYear, *cboOrdBy;
    QDateEdit *dtFrom, *dtTo;
    QPushButton *cmdRep, *cmdClose;

private:
    // The choices as stored, shown (at opening, or when the stored ones are asked for).
    void showSettings();
    // The choices as InvList holds them.
    QString paramsText() const;

    QStringList m_loaded; // the six fields as loaded
    core::SettingsOnScreen m_settings;
};

} // namespace reports
