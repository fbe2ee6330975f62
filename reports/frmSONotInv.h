// Orders not yet invoiced: a form whose log box shows the listing of its last run (credit
// account or house customers, one customer, a range of delivery dates) until Zap Log empties
// it. Only the two dates are kept, company-wide, and only when the Close button closes it.
#pragma once

#include "core/formkit.h"
#include "core/settingsonscreen.h"

#include <QDialog>
#include <memory>

namespace db {
class BackgroundRead;
}

class QCheckBox;
class QEventLoop;
class QProgressBar;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace reports {

class frmSONotInv : public QDialog, public core::PeriodBox {
    Q_OBJECT
public:
    explicit frmSONotInv(QWidget* owner = nullptr);
    ~frmSONotInv() override;

    void SetRefEnabled();
    // The period changed on screen stored; false when refused (the user was asked).
    bool SaveSONotInvParams();
    // Puts the run's listing in the emptied log; returns once it is in or stopped (Esc, closing).
    void Run();
    bool Running() const;

    QLabel* lblRef;
    QComboBox* cboRef;
    QCheckBox* chkShowBlank;
    QRadioButton *optTrade, *optHouse;
    QPushButton *cmdHelp, *cmdRun, *cmdClear, *cmdExit;
    QPlainTextEdit* txtLog;
    QProgressBar* pb; // the orders listed of those found, while a run is under way

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The period as stored, shown (at opening, or when the stored one is asked for).
    void showSettings();
    void addPart(const QString& text, long listed, long orders);
    void finishRun();

    std::unique_ptr<db::BackgroundRead> m_read; // the run under way
    QEventLoop* m_waiting = nullptr; // Run's wait for it
    core::SettingsOnScreen m_settings;
};

} // namespace reports
