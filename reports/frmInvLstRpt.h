// The Invoice List dialog: the invoices of the current month, of one month of a year or of a
// custom range, in the chosen order, printed or previewed through invoicelist.rpt. The choices
// are kept company-wide in the setting InvList (six fields), stored at every Report click.
#pragma once

#include "reports/misctables.h"

#include "core/formkit.h"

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
    void SaveInvListParams();
    // The chosen period; nothing (with a message) when the month or year box holds no month or year.
    std::optional<std::pair<QDate, QDate>> Range(const QDate& today = QDate::currentDate());
    void Report();

    QRadioButton *optCurMth, *optSpfMth, *optCustom;
    QComboBox *cboMonth, *cboYear, *cboOrdBy;
    QDateEdit *dtFrom, *dtTo;
    QPushButton *cmdRep, *cmdClose;

private:
    QStringList m_loaded; // the six fields as loaded
};

} // namespace reports
