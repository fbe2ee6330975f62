/*
 * Builds the two-line order summary from one So row and the order's totals, and makes the
 * read-only box that shows it. OrderInfoText reads the row and assembles a billing line and a
 * delivery line with the helpers in the anonymous namespace, then joins the two with CR LF.
 * ShowOrderInfo finds the box by the object name "txtOrdInfo", which MakeOrderInfoBox sets, so the
 * two functions must keep that name the same.
 */
#include "despatch/orderinfo.h"

#include "core/text.h"
#include "db/db.h"
#include "refdata/totals.h"
#include "vb/vb.h"

#include <QFontMetrics>
#include <QPlainTextEdit>

using namespace core;

namespace despatch {

namespace {

// A column's text, trimmed; Null counts as empty.
QString Txt(const db::RowValues& row, const char* column) { return row.Text(QLatin1String(column)).trimmed(); }
// Empty means Null or ""; a value of blanks is not empty (its trimmed text is then shown).
bool Has(const db::RowValues& row, const char* column) { return !row.Text(QLatin1String(column)).isEmpty(); }
// A Null or empty value is false before any conversion. Only a set value that converts to true
// gives a flag.
bool Flag(const db::RowValues& row, const char* column)
{
    const vb::Variant v = row[QLatin1String(column)];
    return !v.isNullOrEmpty() && v.toBool();
}

// An address column as shown: trimmed, one trailing comma dropped, in title case.
QString AddressText(const db::RowValues& row, const char* column)
{
    // Trimming comes first, so "1 Mill Lane, " loses its comma. Only one comma is chopped: "x,,"
    // becomes "x,".
    QString a = Txt(row, column);
    if (a.endsWith(QLatin1Char(',')))
        a.chop(1);
    return ProperCaseAddress(a);
}

// ", <tel>" and "/<mob>" (", <mob>" without a telephone) after what is already there; with
// nothing before, the phones start the text.
QString Phones(const db::RowValues& row, const char* tel, const char* mob, bool afterText)
{
    // Example: tel "0113", mob "0770" after text gives ", 0113/0770". With only the mobile it
    // gives ", 0770", and with no text before it gives "0770". With neither phone it gives "".
    QString s;
    if (Has(row, tel))
        s += (afterText ? QStringLiteral(", ") : QString()) + Txt(row, tel);
    if (Has(row, mob)) {
        if (Has(row, tel))
            s += QLatin1Char('/');
        else if (afterText)
            s += QStringLiteral(", ");
        s += Txt(row, mob);
    }
    return s;
}

// A Date or Double is formatted directly as a date serial. Any other type is parsed as date text.
// Text that does not parse gives "", so the caller also leaves out its label.
QString Stamp(const vb::Variant& v)
{
    if (v.isNullOrEmpty())
        return QString();
    if (v.type() == vb::VarType::Date || v.type() == vb::VarType::Double)
        return vb::FormatDate(v.toDouble(), QStringLiteral("dd/MM/yyyy hh:mm"));
    const auto d = vb::ParseDate(v.toString());
    return d ? vb::FormatDate(*d, QStringLiteral("dd/MM/yyyy hh:mm")) : QString();
}

} // namespace

QString OrderInfoText(db::Database& d, int32_t soNo)
{
    const auto row = d.Row(QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), {vb::Variant(soNo)});
    // With no order row, neither line is built and there is no call for the totals.
    if (!row)
        return QStringLiteral("\r\n");
    const db::RowValues& r = *row;

    QString line1 = QStringLiteral("Bill: ");
    if (Has(r, "BAdr")) {
        line1 += AddressText(r, "BAdr");
        if (Has(r, "BPc"))
            line1 += QStringLiteral(", ") + Txt(r, "BPc");
        line1 += Phones(r, "BTel", "BMob", true);
    } else {
        line1 += Phones(r, "BTel", "BMob", false);
    }
    // The value always brings its own ", ", so a bill line with nothing else reads like "Bill: ,
    // £0.00".
    line1 += QStringLiteral(", ") + vb::Format(refdata::GetOrderTotals(d, soNo, true), QStringLiteral("Currency"));
    if (Flag(r, "Paid"))
        line1 += QStringLiteral(", Paid");
    if (const QString cr = Stamp(r["Created"]); !cr.isEmpty())
        line1 += QStringLiteral(", Cr: ") + cr;
    if (const QString up = Stamp(r["Updated"]); !up.isEmpty())
        line1 += QStringLiteral(", Up: ") + up;

    QString line2 = QStringLiteral(" Del: ");
    // DDAdr decides whether a delivery address is shown. When it is set, the phones get their ", "
    // even if DAdr itself is empty.
    if (Flag(r, "DDAdr")) {
        if (Has(r, "DAdr")) {
            line2 += AddressText(r, "DAdr");
            if (Has(r, "DPc"))
                line2 += QStringLiteral(", ") + Txt(r, "DPc");
        }
        line2 += Phones(r, "DTel", "DMob", true);
    } else {
        line2 += Phones(r, "DTel", "DMob", false);
    }
    if (Flag(r, "OnRoad"))
        line2 += QStringLiteral(", On Road");
    if (Flag(r, "SmLorry"))
        line2 += QStringLiteral(", Sml Lorry");
    return line1 + QStringLiteral("\r\n") + line2;
}

void ShowOrderInfo(QWidget* form, db::Database& d, int32_t soNo)
{
    // A null form gives nullptr without a lookup. findChild searches all descendants, not only
    // direct children.
    if (auto* box = form ? form->findChild<QPlainTextEdit*>(QStringLiteral("txtOrdInfo")) : nullptr)
        box->setPlainText(OrderInfoText(d, soNo));
}

QPlainTextEdit* MakeOrderInfoBox(QWidget* parent)
{
    // The parent takes ownership through Qt's object tree.
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("txtOrdInfo"));
    box->setReadOnly(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);
    box->setFont(font);
    QPalette pal = box->palette();
    // The text background (Base) takes the button-face colour of the same palette.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    box->setPalette(pal);
    // The height fits exactly two lines: two line spacings, the document margin above and below,
    // and 2 more pixels. For example, spacing 14 and margin 4 give 28 + 8 + 2 = 38.
    box->setFixedHeight(QFontMetrics(font).lineSpacing() * 2 + 2 * int(box->document()->documentMargin()) + 2);
    return box;
}

} // namespace despatch
