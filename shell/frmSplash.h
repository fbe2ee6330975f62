// The splash screen: a child window that fills the main window's work area behind every other
// child for the whole run, with the artwork, the company's name and address, the product and
// maker names and the thought for the day (lblTFTD, written by ShowTFTD).
#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QMdiSubWindow;

namespace shell {

// The built-in artwork: a pale picture of a skip lorry, drawn at the given size.
QPixmap BuiltInArtwork(const QSize& size);

class frmSplash : public QWidget {
    Q_OBJECT
public:
    // Loads the splash screen into the main window's MDI area (MainMdiArea), or returns the one
    // already loaded. nullptr when there is no MDI area.
    static frmSplash* Load();
    // The loaded splash screen, nullptr when none.
    static frmSplash* Instance();
    // Closes it (File > Select Company does before start-up runs again).
    static void Unload();

    ~frmSplash() override;

    bool showsBuiltInArtwork() const { return m_builtIn; }
    // Lays out the labels and the picture for the current size.
    void Form_Resize();

    QLabel* imgBackG;
    QLabel* lblCompany;
    QLabel* lblAddress;
    QLabel* lblProduct;
    QLabel* lblMaker;
    QLabel* lblTFTD;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmSplash();
    void Form_Load();
    void showCompany();
    QPixmap m_picture;
    bool m_builtIn = true;
    QMdiSubWindow* m_sub = nullptr;
};

} // namespace shell
