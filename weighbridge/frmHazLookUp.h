// Hazards: the Environment Agency's hazard codes (EA_Hazard) with a tick box each; returns the
// codes ticked for a weighbridge ticket's hazard box.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace weighbridge {

class frmHazLookUp : public QDialog {
    Q_OBJECT
public:
    explicit frmHazLookUp(QWidget* owner = nullptr);

    // Shows the list modally and returns the ticked codes joined by ", "; "" when saved with none
    // ticked; selected unchanged when closed without saving (or when saved empty-handed over an
    // empty text).
    static QString StartUp(const QString& selected, QWidget* owner = nullptr);

    QLabel* Label1;
    QTreeWidget* lvwHazards;
    QPushButton* cmdSave;
    QPushButton* cmdClose;

private:
    QString m_result;
};

} // namespace weighbridge
