/*
 * Builds the Encode Grid window and hands its two actions to the map routines. Each edit of the
 * postcode box shows that postcode's map reference in the progress label. Hash runs the grid
 * re-coding pass with the window itself, so the pass can read the Dummy Run and Del Bad PC boxes
 * and write to the label and the bad-postcode list. Both calls use the program's map settings, and
 * Exit closes the window.
 */
#include "customers/frmEnGrid.h"

#include "customers/mapref.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "ui/guard.h"
#include "ui/modal.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace core;

// Qt::Window makes this a top-level window even when a parent is given, so it never sits inside
// the main window.
frmEnGrid::frmEnGrid(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmEnGrid"));

    txtPC = MakeTextBox(this, QStringLiteral("txtPC"), 0, QStringLiteral(" Post Code "));

    lblProgress = MakeLabel(this, QStringLiteral("Progress"), QStringLiteral("lblProgress"));
    QFont big = lblProgress->font();
    big.setPointSize(12);
    lblProgress->setFont(big);
    lblProgress->setStyleSheet(QStringLiteral("color: blue;"));

    txtErr = new QPlainTextEdit(this);
    txtErr->setObjectName(QStringLiteral("txtErr"));
    txtErr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtErr->setPlainText(QStringLiteral("Bad Post Codes List"));

    fraHash = new QGroupBox(QStringLiteral("Create XY Hash"), this);
    fraHash->setObjectName(QStringLiteral("fraHash"));
    chkDummy = MakeCheckBox(fraHash, QStringLiteral("chkDummy"), QStringLiteral("Dummy Run"));
    // Dummy Run starts checked, so a first Hash is a dummy run unless the user clears the box.
    chkDummy->setChecked(true);
    chkDel = MakeCheckBox(fraHash, QStringLiteral("chkDel"), QStringLiteral("Del Bad PC"), QStringLiteral("Delete Bad Post Codes"));
    cmdHash = MakeButton(fraHash, QStringLiteral("cmdHash"), QStringLiteral("&Hash"));
    auto* hashRow = new QHBoxLayout(fraHash);
    hashRow->addWidget(chkDummy);
    hashRow->addWidget(chkDel);
    hashRow->addStretch();
    hashRow->addWidget(cmdHash);

    cmdExit = MakeButton(this, QStringLiteral("cmdExit"), QStringLiteral("E&xit"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtPC);
    layout->addWidget(lblProgress);
    // The stretch factor of 1 gives the bad-postcode list all the height left over when the window
    // grows.
    layout->addWidget(txtErr, 1);
    layout->addWidget(fraHash);
    auto* exitRow = new QHBoxLayout;
    exitRow->addStretch();
    exitRow->addWidget(cmdExit);
    layout->addLayout(exitRow);
    resize(420, 360);

    // Every text change looks the reference up again, one keystroke at a time, with no button
    // needed.
    ui::Connect(txtPC, &QLineEdit::textChanged, this, [this] { txtPC_Change(); });
    ui::Connect(cmdHash, &QPushButton::clicked, this, [this] { cmdHash_Click(); });
    ui::Connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Encode Grid"), true));
}

// The routines report nothing themselves; a failing map file ends at the slot's boundary, which
// tells the user and logs it.
void frmEnGrid::txtPC_Change()
{
    lblProgress->setText(customers::MapReference(customers::ProgramMapSettings(), txtPC->text()).reference);
}

void frmEnGrid::cmdHash_Click()
{
    // The whole form is passed because the pass reads its options from, and reports into, the
    // public controls.
    customers::RecodeGrid(customers::ProgramMapSettings(), *this);
}
