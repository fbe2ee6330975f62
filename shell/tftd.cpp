/*
 * Shows one thought from the table TFTD on the splash screen and moves the station's TFTD setting
 * on, so each showing picks the next row.
 */
#include "shell/tftd.h"

#include "core/globals.h"
#include "core/settings.h"
#include "db/database.h"
#include "shell/frmSplash.h"

#include <QLabel>
#include <QRegularExpression>

using namespace core;

namespace shell {

namespace {

// The whole number a text begins with (after leading blanks), 0 when none.
long leadingNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const long n = m.captured(1).toLong(&ok);
    // Digits too many for a long give -1 when negative, which the caller turns into 1, and 1000
    // otherwise, which is stored back as 1.
    return ok ? n : (m.captured(1).startsWith('-') ? -1 : 1000);
}

} // namespace

void ShowTFTD()
{
    long n = leadingNumber(GetOpt(gStationID, "TFTD"));
    if (n < 0)
        n = 1;
    if (gDB) {
        auto rs = gDB->OpenRecordset("SELECT * FROM TFTD WHERE ID = ?", {vb::Variant(int64_t(n))});
        if (!rs->Eof()) {
            if (frmSplash* s = frmSplash::Instance()) {
                s->lblTFTD->setText((*rs)["F1"].isNull() ? QString() : (*rs)["F1"].toString().trimmed());
                s->lblTFTD->setToolTip(QString(" Thought for the Day (%1) ").arg(n));
                s->Form_Resize(); // the line's height follows its text
            }
        }
    }
    // The next number is written even when no row matched. Stored "12" shows row 12 and stores
    // "13"; above 999 it stores 1.
    SetOpt(gStationID, "TFTD", QString::number(n > 999 ? 1 : n + 1), true);
}

} // namespace shell
