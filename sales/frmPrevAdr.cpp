/*
 * Lists the customer's PrevAddr rows in a pick list and passes the chosen row back through
 * gPickedAddress as nine fields, each ended by ";". FillDeliveryFromPicked splits them onto the
 * order screen's delivery fields. PickPreviousAddress clears the global, runs the dialog and
 * returns it. OK with no row selected and cancel both leave it empty, so an empty result means
 * there is nothing to fill.
 */
#include "sales/frmPrevAdr.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/formkit.h"
#include "core/text.h"
#include "db/db.h"
#include "shell/frmMain.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QPushButton>
#include <QTreeWidget>

using namespace core;

namespace sales {

namespace {

// Column indexes in the same order as the headings given to MakePickList; the two must stay
// aligned.
enum Column { PostCode, Address, AdrLn1, AdrLn2, AdrLn3, Tel, Fax, Mobile, Contact, Company };

} // namespace

frmPrevAdr::frmPrevAdr(QWidget* owner, const QString& customerRef) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPrevAdr"));
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(QStringLiteral("Previous Delivery Addresses")));

    PickListOptions options;
    options.minWidthTwips = 9000;
    const PickList pick = MakePickList(this,
                                       {QStringLiteral("Post Code"), QStringLiteral("Address"), QStringLiteral("AdrLn1"),
                                        QStringLiteral("AdrLn2"), QStringLiteral("AdrLn3"), QStringLiteral("Tel"),
                                        QStringLiteral("Fax"), QStringLiteral("Mobile"), QStringLiteral("Contact"),
                                        QStringLiteral("Company")},
                                       options);
    lvw = pick.lvw;
    cmdOK = pick.ok;
    cmdCancel = pick.cancel;
    CentreWindow(this);

    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM PrevAddr WHERE CuRef = ? ORDER BY PostCode"), {vb::Variant(customerRef)});
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString l1 = (*rs)["AddressLn1"].toString(), l2 = (*rs)["AddressLn2"].toString(), l3 = (*rs)["AddressLn3"].toString();
        QString address = l1;
        if (!l2.isEmpty())
            address += QStringLiteral(", ") + l2.trimmed();
        if (!l3.isEmpty())
            address += QStringLiteral(", ") + l3.trimmed();
        auto* line = new QTreeWidgetItem(lvw);
        line->setText(PostCode, (*rs)["PostCode"].toString());
        line->setText(Address, address);
        line->setText(AdrLn1, l1);
        line->setText(AdrLn2, l2);
        line->setText(AdrLn3, l3);
        line->setText(Tel, (*rs)["Telephone"].toString());
        line->setText(Fax, (*rs)["Fax"].toString());
        line->setText(Mobile, (*rs)["Mobile"].toString());
        line->setText(Contact, (*rs)["Contact"].toString());
        line->setText(Company, (*rs)["Company"].toString());
    }
    ShowFirstPick(lvw);

    ui::Connect(cmdOK, &QPushButton::clicked, this, [this] { choose(); });
    ui::Connect(cmdCancel, &QPushButton::clicked, this, &frmPrevAdr::reject);
}

void frmPrevAdr::choose()
{
    gPickedAddress.clear();
    if (QTreeWidgetItem* line = lvw->currentItem()) {
        // This order, three address lines, postcode, then contacts, differs from the column order
        // and matches the Field indexes 0 to 8 that FillDeliveryFromPicked reads.
        for (int c : {AdrLn1, AdrLn2, AdrLn3, PostCode, Tel, Fax, Mobile, Contact, Company})
            gPickedAddress += line->text(c) + QLatin1Char(';');
    }
    accept();
}

void frmPrevAdr::reject()
{
    ui::Handle(this, [&] {
        // Cancel and the window's close box both arrive here, so any earlier pick is dropped.
        gPickedAddress.clear();
        QDialog::reject();
    });
}

QString PickPreviousAddress(const QString& customerRef)
{
    gPickedAddress.clear();
    frmPrevAdr picker(shell::MainWindow(), customerRef);
    ui::ExecModal(&picker);
    return gPickedAddress;
}

void FillDeliveryFromPicked(OrderScreen& s, const QString& picked)
{
    // Empty means nothing was picked, and the delivery fields keep what was typed.
    if (picked.isEmpty())
        return;
    const QString sep = QStringLiteral(";");
    s.txtDAddress1 = Field(picked, 0, sep);
    s.txtDAddress2 = Field(picked, 1, sep);
    s.txtDAddress3 = Field(picked, 2, sep);
    s.txtDPostCode = Field(picked, 3, sep);
    s.txtDTelephone = Field(picked, 4, sep);
    s.txtDFax = Field(picked, 5, sep);
    s.txtDMobile = Field(picked, 6, sep);
    s.txtDContactName = Field(picked, 7, sep);
    s.txtDCompany = Field(picked, 8, sep);
}

} // namespace sales
