// Orders paid and not paid: a range of delivery dates, paid / unpaid / both, the parts of the
// details text, and Browse (the HTML page) or Report (orderpaid.rpt). The choices, but for the
// last date, are kept per station and saved whenever the dialog closes.
#pragma once

#include "reports/ordnp.h"

#include "core/formkit.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace reports {

class frmRepPaid : public QDialog, public core::PeriodBox, public core::OutputBox {
    Q_OBJECT
public:
    explicit frmRepPaid(QWidget* owner = nullptr);

    PaidChoice Paid() const;
    // Fills empty date boxes (the first of the month, today) and reads the choice for the
    // station's OrdNP rows; none (with a message) when a date box holds no date.
    std::optional<OrdNPChoice> Choice();
    void Browse();
    void Report();
    void RunOrdPaidReport(const OrdNPChoice& choice);
    void SaveSettings();

    void done(int r) override;

    QRadioButton *optYes, *optNo, *optBoth;
    QCheckBox *chkContact, *chkAdr, *chkTel;
    QPushButton *cmdHelp, *cmdRep, *cmdBrowse, *cmdClose;

private:
    bool m_saved = false;
};

} // namespace reports
