// The About box: the version and the folders and files the program is using. A click anywhere
// on it closes it.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace shell {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    // Help > About: shown modally, without owner.
    static void ShowAbout();

    // The lines of txtInfo.
    static QString InfoText();

    QLabel* Picture1;
    QPlainTextEdit* txtInfo;
    QLabel* lblVersion;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
};

} // namespace shell
