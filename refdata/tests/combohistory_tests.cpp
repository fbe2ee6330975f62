/*
 * Tests that combo history, saved per form and box, comes back sorted, remembered once per value
 * without regard to case, limited by a count, and appended to whatever a box already holds. The
 * fixture makes two editable boxes. save() puts text into a box's edit field and stores it. Each
 * load goes into a fresh box whose object name picks which history it reads.
 */
#include "refdata/combohistory.h"

#include "refdata_company.h"
#include "testsupport/backends.h"

#include <QComboBox>

using namespace core;
using namespace refdata;

namespace {

class ComboHistoryTest : public RefdataCompanyTest {
protected:
    void SetUp() override
    {
        RefdataCompanyTest::SetUp();
        custRef = std::make_unique<QComboBox>();
        custRef->setObjectName("cboCustRef");
        custRef->setEditable(true);
        ref = std::make_unique<QComboBox>();
        ref->setObjectName("cboRef");
        ref->setEditable(true);
    }
    // SaveComboHistory is given the box rather than the text, so the edit text is set before the
    // call.
    void save(QComboBox* combo, const QString& form, const QString& text)
    {
        combo->setEditText(text);
        SaveComboHistory(db(), combo, form);
    }
    static QStringList items(const QComboBox& combo)
    {
        QStringList list;
        for (int i = 0; i < combo.count(); ++i)
            list << combo.itemText(i);
        return list;
    }
    long rows() { return long(scalar("SELECT COUNT(*) FROM CBOHistory").toLong()); }

    std::unique_ptr<QComboBox> custRef;
    std::unique_ptr<QComboBox> ref;
};

using ComboHistoryTestBoth = testsupport::OnBothBackends<ComboHistoryTest>;
CV_BOTH_BACKENDS(ComboHistoryTestBoth);

TEST_P(ComboHistoryTestBoth, SavedValuesComeBackInValueOrderPerBox)
{
    for (const char* v : {"ZED", "ACME", "MID", "O'HARA"})
        save(custRef.get(), "frmPOBatch", v);
    save(ref.get(), "frmGenInv4", "INV-REF");
    // The key is the form name and the box's object name joined by a dot, so these four values sit
    // under one key, apart from frmGenInv4's.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CBOHistory WHERE cbo = 'frmPOBatch.cboCustRef'").toLong(), 4);

    QComboBox all;
    all.setObjectName("cboCustRef");
    LoadComboHistory(db(), &all, "frmPOBatch", 0);
    EXPECT_EQ(items(all), (QStringList{"ACME", "MID", "O'HARA", "ZED"}));

    QComboBox firstTwo;
    firstTwo.setObjectName("cboCustRef");
    // A count of 2 keeps the first two values in sorted order, where the count of 0 above returned
    // all four.
    LoadComboHistory(db(), &firstTwo, "frmPOBatch", 2);
    EXPECT_EQ(items(firstTwo), (QStringList{"ACME", "MID"}));

    QComboBox other;
    other.setObjectName("cboRef");
    LoadComboHistory(db(), &other, "frmGenInv4", -1);
    EXPECT_EQ(items(other), (QStringList{"INV-REF"}));
}

TEST_P(ComboHistoryTestBoth, EachValueIsRememberedOncePerKeyIgnoringCase)
{
    save(custRef.get(), "frmPOBatch", "acme");
    save(custRef.get(), "frmPOBatch", "ACME");
    save(custRef.get(), "frmPOBatch", "acme");
    // Three saves that differ only in case leave one row. The same text saved under another form
    // and box becomes a new row.
    EXPECT_EQ(rows(), 1);
    save(ref.get(), "frmGenInv4", "ACME");
    EXPECT_EQ(rows(), 2);
}

TEST_P(ComboHistoryTestBoth, LoadingAddsToTheListAndAnUnknownBoxAddsNothing)
{
    save(custRef.get(), "frmPOBatch", "ACME");
    QComboBox box;
    box.setObjectName("cboCustRef");
    box.addItem("typed");
    LoadComboHistory(db(), &box, "frmPOBatch");
    LoadComboHistory(db(), &box, "frmPOBatch");
    // Loading does not clear the box: the typed item stays first, and the second load appends ACME
    // again.
    EXPECT_EQ(items(box), (QStringList{"typed", "ACME", "ACME"}));

    QComboBox empty;
    empty.setObjectName("cboNothing");
    empty.addItem("kept");
    LoadComboHistory(db(), &empty, "frmPOBatch");
    EXPECT_EQ(items(empty), (QStringList{"kept"}));
}

} // namespace
