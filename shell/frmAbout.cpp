/*
 * Builds a fixed-size About dialog. A picture covering the whole box shows text drawn over
 * built-in artwork, a version label sits just above the middle, and a read-only monospace text box
 * in the lower half lists the folders and files in use. The constructor lays the widgets out from
 * the twip size, then fills the title, version and info text from globals. Clicks on bare dialog
 * area go to mousePressEvent, and clicks on the picture or the text's viewport go through
 * eventFilter; both close the box. ShowAbout runs it modally as a stack object.
 */
#include "shell/frmAbout.h"

#include "core/files.h"
#include "core/globals.h"
#include "core/winapi.h"
#include "shell/commands.h"
#include "shell/frmSplash.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

using namespace core;

namespace shell {

namespace {

// The picture of the About box: the artwork with the product, the maker and how to reach them.
QPixmap aboutPicture(const QSize& size)
{
    // The artwork is made at the dialog's own size, so the text rectangles below are measured from
    // that same width.
    QPixmap pm = BuiltInArtwork(size);
    QPainter p(&pm);
    p.setPen(QColor(0x20, 0x30, 0x50));
    QFont f("Arial");
    f.setPointSize(22);
    f.setBold(true);
    p.setFont(f);
    // Each text rectangle keeps a 16-pixel margin on both sides, which is why the width is
    // size.width() - 32.
    p.drawText(QRect(16, 10, size.width() - 32, 44), Qt::AlignLeft | Qt::AlignVCenter, "Corvane");
    f.setPointSize(10);
    f.setBold(false);
    f.setItalic(true);
    p.setFont(f);
    p.drawText(QRect(16, 52, size.width() - 32, 40), Qt::AlignLeft | Qt::AlignTop,
               "Skip hire and waste management\nOrbeck  -  support: 01632 960418");
    p.end();
    return pm;
}

} // namespace

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("frmAbout");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Twips are 1/1440 inch, so this is a 5 by 3.75 inch box, converted to pixels for the current
    // screen.
    const QSize size(ui::TwipsToPixels(7200), ui::TwipsToPixels(5400));
    setFixedSize(size);

    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    // The picture fills the client area and is created first, so the label and text box made after
    // it are drawn on top of it.
    Picture1->setGeometry(QRect(QPoint(0, 0), size));
    Picture1->setPixmap(aboutPicture(size));

    lblVersion = new QLabel(this);
    lblVersion->setObjectName("lblVersion");
    QFont vf("Arial");
    vf.setPointSize(9);
    lblVersion->setFont(vf);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label starts 24 pixels above the middle and is 20 high, so it ends 4 pixels above the
    // text box, which starts at the middle.
    lblVersion->setGeometry(8, size.height() / 2 - 24, size.width() - 16, 20);

    txtInfo = new QPlainTextEdit(this);
    txtInfo->setObjectName("txtInfo");
    txtInfo->setReadOnly(true);
    txtInfo->setFrameStyle(QFrame::NoFrame);
    txtInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont tf("Courier New");
    tf.setStyleHint(QFont::Monospace);
    tf.setPointSize(9);
    txtInfo->setFont(tf);
    // The text box takes the lower half less an 8-pixel bottom margin, with the same 8-pixel side
    // margins as the label.
    txtInfo->setGeometry(8, size.height() / 2, size.width() - 16, size.height() / 2 - 8);

    // Form_Load.
    gAppTitle = AppTitle();
    setWindowTitle(gAppTitle + ": About");
    lblVersion->setText("Ver: " + AppVersion());
    txtInfo->setPlainText(InfoText());

    // A click on the picture or the text closes the box as well.
    Picture1->installEventFilter(this);
    // The filter goes on the viewport because a QPlainTextEdit receives its mouse presses there,
    // not on the widget itself.
    txtInfo->viewport()->installEventFilter(this);
}

QString frmAbout::InfoText()
{
    // When no map file is known, the path is read from the ini file's Locations section and marked
    // as missing.
    const QString map = gMapFile.isEmpty()
                            ? IniRead("Locations", "Map File", gIniFile).toLower() + " *** Missing ***"
                            : gMapFile.toLower();
    // The labels are padded so their colons line up in the monospace font.
    const QStringList lines{
        " System Information: ",
        " Database Location: " + gDataDir.toLower(),
        "          Map Data: " + map,
        "           Reports: " + gReportsDir.toLower(),
        "         .INI File: " + gIniFile.toLower(),
        "       Data Folder: " + gDataLocation.toLower(),
        "        App Folder: " + ProgramFolder().toLower(),
    };
    return lines.join('\n');
}

void frmAbout::ShowAbout()
{
    // The box has no owner and lives on the stack, so it is destroyed once ExecModal returns.
    frmAbout box(nullptr);
    ui::ExecModal(&box);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // The press is consumed, so it never reaches the label or starts a text selection.
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Covers clicks that land on the dialog itself rather than on a filtered child.
void frmAbout::mousePressEvent(QMouseEvent*) { close(); }

} // namespace shell
