/*
 * Handles the skip tab's waste lines: the three waste-code boxes with their descriptions, tips and
 * note pictures, and the split of the net weight across them by percentage. It also checks typed
 * weights and shares, and loads the lists of transfer codes, skip stock, tare weights and disposal
 * sites. Every look-up reads the db::Database it is passed, and the handlers write straight into
 * the OrderScreen. TakeWasteCode goes through ShowWasteCode, and cboTareW_Click reruns
 * SplitWasteWeights once it has set the tare.
 */
#include "sales/wastelines.h"

#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "vb/vb.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <cstdlib>

namespace sales {

namespace {

// The note picture of a note id, "" when there is none or it cannot be read.
QString notePicture(const QString& noteID)
{
    if (noteID.trimmed().isEmpty())
        return QString();
    // Looks for i/<id>.jpg under the program folder, with the id trimmed and lower-cased; the file
    // must exist and read as an image.
    const QString path = core::ProgramFolder() + QStringLiteral("i/") + noteID.trimmed().toLower() + QStringLiteral(".jpg");
    if (!QFileInfo::exists(path) || !QImageReader(path).canRead())
        return QString();
    return path;
}

// Divides and rounds a tie to the even quotient, assuming a positive denominator and a numerator
// of zero or more. For 10050/100, q is 100 and r2 is 100, equal to the denominator, and q is even,
// so the result is 100. For 10150/100, q is 101, which is odd, so the result is 102.
int64_t roundHalfEven(int64_t numerator, int64_t denominator)
{
    int64_t q = numerator / denominator;
    const int64_t r2 = 2 * (numerator % denominator);
    if (r2 > denominator || (r2 == denominator && (q % 2) != 0))
        ++q;
    return q;
}

// A weight the split works out: none (an empty box) unless above 0.
core::NumberBox kg(int64_t w)
{
    return w > 0 ? core::NumberBox(double(w)) : core::NumberBox();
}

// A share rewritten as the whole number it holds; a text that is no number is left for the user
// to mend (it counts as 0).
int64_t percent(core::NumberBox& share)
{
    // Text that is no number returns 0 and stays in the box as typed; an empty box goes on to be
    // written back as 0.
    if (!share.HasValue() && !share.IsEmpty())
        return 0;
    const double v = share.ValueOr(0);
    // Clamped to a million either way before the conversion to int64_t, then cut to a whole number
    // by vb::Int, so 12.7 becomes 12.
    const int64_t p = v > 1e6 ? 1000000 : v < -1e6 ? -1000000
                                                   : int64_t(vb::Int(v));
    share = core::NumberBox(double(p));
    return p;
}

} // namespace

QStringList LoadTransferWasteCodes(db::Database& d)
{
    QStringList codes;
    // Each code comes once, sorted by the query.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT DISTINCT EEC FROM WasteTxfr ORDER BY EEC"));
    for (; !rs->Eof(); rs->MoveNext())
        codes << (*rs)["EEC"].toString();
    return codes;
}

WasteCodeShown ShowWasteCode(db::Database& d, OrderScreen& s, int index)
{
    WasteCodeShown r;
    // An index outside the lines returns an empty result and touches nothing.
    if (index < 0 || index >= kWasteLines)
        return r;
    const QString code = s.cboSW[index].trimmed();
    // A look-alike of a code names none, whatever a server's compare would find.
    if (!code.isEmpty() && !core::HasLookAlikeCharacters(s.cboSW[index])) {
        // Looks up the trimmed code; on a hit, the box takes the stored WRef so its spelling
        // follows the list.
        auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM WasteList WHERE WRef = ?"), {vb::Variant(code)});
        if (!rs->Eof()) {
            r.found = true;
            s.cboSW[index] = (*rs)["WRef"].toString();
            s.wasteDesc[index] = (*rs)["Desc"].toString();
            r.tip = s.wasteDesc[index];
            const QString note = (*rs)["NoteID"].toString();
            r.notePicture = notePicture(note);
            // The note id is given only with a readable picture, so the two are empty together.
            if (!r.notePicture.isEmpty())
                r.noteID = note.trimmed();
            return r;
        }
    }
    // When the code is not found or empty, the description is cleared. The tip, set only past the
    // first line, says 'Waste N' for an empty box or names the code as not defined.
    s.wasteDesc[index].clear();
    if (index > 0)
        r.tip = code.isEmpty() ? QStringLiteral("Waste ") + QString::number(index + 1) : s.cboSW[index] + QStringLiteral(" - Not Defined !");
    return r;
}

WastePick TakeWasteCode(db::Database& d, OrderScreen& s, const QString& code, const QString& haz,
                        const QString& description)
{
    WastePick p;
    // The first line whose code is blank takes the pick; with none, the line stays -1 and nothing
    // is written.
    for (int i = 0; i < kWasteLines; ++i) {
        if (s.cboSW[i].trimmed().isEmpty()) {
            p.line = i;
            break;
        }
    }
    if (p.line < 0)
        return p;
    s.cboSW[p.line] = code;
    p.shown = ShowWasteCode(d, s, p.line);
    p.hazardous = haz == QLatin1String("Y");
    // The search list's description replaces the one the look-up wrote, whether the code was found
    // or not.
    s.wasteDesc[p.line] = description;
    if (p.line > 0)
        p.tip = (p.hazardous ? QStringLiteral(" HAZARDOUS: ") : QStringLiteral(" ")) + description + QLatin1Char(' ');
    return p;
}

void SplitWasteWeights(OrderScreen& s)
{
    // Both weights are rounded to whole kilograms. Unless both are above zero, all four weight
    // boxes are emptied and the shares are left as typed.
    const int64_t laden = int64_t(vb::Round(s.txtSLaidenWeight.ValueOr(0), 0));
    const int64_t tare = int64_t(vb::Round(s.txtSTareWeight.ValueOr(0), 0));
    int64_t total = 0, w2 = 0, w3 = 0, main = 0;
    if (laden > 0 && tare > 0) {
        int64_t p2 = percent(s.txtSW2Per);
        int64_t p3 = percent(s.txtSW3Per);
        total = std::llabs(laden - tare);
        // Each share is capped at 100, then the third is cut so the two come to at most 100, with
        // the second keeping its value: 70 and 50 become 70 and 30.
        if (p2 > 100) {
            p2 = 100;
            s.txtSW2Per = core::NumberBox(100.0);
        }
        if (p3 > 100) {
            p3 = 100;
            s.txtSW3Per = core::NumberBox(100.0);
        }
        if (p2 + p3 > 100) {
            p3 = 100 - p2;
            s.txtSW3Per = core::NumberBox(double(p3));
        }
        // A share of zero or below adds no weight; the main line is the total less the two shares.
        w2 = p2 > 0 ? roundHalfEven(total * p2, 100) : 0;
        w3 = p3 > 0 ? roundHalfEven(total * p3, 100) : 0;
        main = total - w2 - w3;
    }
    s.txtSWasteWt = kg(main);
    s.txtSW2Kg = kg(w2);
    s.txtSW3Kg = kg(w3);
    s.txtSWTot = kg(total);
}

QString WeightInputProblem(const QString& text)
{
    // Accepts plain digits up to nine, or groups of three after commas, with spaces round them.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,3}(,\d{3})+|\d{1,9})\s*$)"));
    if (text.trimmed().isEmpty() || re.match(text).hasMatch())
        return QString();
    return QStringLiteral("'") + text.trimmed() + QStringLiteral("' is not a weight, please enter whole kilograms such as 7500 !");
}

QString PercentInputProblem(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*\d{1,3}\s*$)"));
    // At most three digits and not above 100; empty text has no problem.
    if (text.trimmed().isEmpty() || (re.match(text).hasMatch() && text.trimmed().toInt() <= 100))
        return QString();
    return QStringLiteral("'") + text.trimmed() + QStringLiteral("' is not a percentage, please enter a whole number from 1 to 99 !");
}

std::vector<SkipStockRow> LoadSkipStock(db::Database& d)
{
    std::vector<SkipStockRow> rows;
    // A zero count shows as an empty cell; other counts, negatives included, show as numbers.
    auto count = [](const vb::Variant& v) {
        const int64_t n = v.toLong();
        return n != 0 ? QString::number(n) : QString();
    };
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM Types ORDER BY TypesNo"));
    for (; !rs->Eof(); rs->MoveNext())
        rows.push_back({(*rs)["TypesNo"].toString() + QLatin1Char('S'), (*rs)["Desc"].toString(),
                        count((*rs)["InYard"].Value()), count((*rs)["OnRoad"].Value()), count((*rs)["OffRoad"].Value())});
    return rows;
}

QStringList cboSColLorry_Click(db::Database& d, const QString& lorryReg)
{
    QStringList items;
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM TareWeights WHERE Lorry = ? ORDER BY Ref"), {vb::Variant(lorryReg)});
    // The Ref is padded with 20 spaces, then the description and weight follow after semicolons;
    // cboTareW_Click reads the Ref back from before the first semicolon.
    for (; !rs->Eof(); rs->MoveNext())
        items << (*rs)["Ref"].toString() + QString(20, QLatin1Char(' ')) + QLatin1Char(';') + (*rs)["Desc"].toString() + QLatin1Char(';') + (*rs)["Weight"].toString();
    return items;
}

void cboTareW_Click(db::Database& d, OrderScreen& s)
{
    const QString ref = s.cboTareW.section(QLatin1Char(';'), 0, 0).trimmed();
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM TareWeights WHERE Ref = ? ORDER BY Ref"), {vb::Variant(ref)});
    // No matching tare leaves the description, weight and split as they were.
    if (rs->Eof())
        return;
    s.txtSTWDesc = (*rs)["Desc"].toString();
    // The stored weight shows as it stands.
    s.txtSTareWeight = WeightOf((*rs)["Weight"].toString());
    // The new tare changes the net weight, so the split is redone.
    SplitWasteWeights(s);
}

void cboSDispSite_Click(db::Database& d, OrderScreen& s)
{
    // The first site by ID gives the licence; no match keeps the one already shown.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM DisposalSites WHERE DisposalSite = ? ORDER BY ID"), {vb::Variant(s.cboSDispSite)});
    if (!rs->Eof())
        s.lblLicenseNo = (*rs)["LicenseNo"].toString();
}

} // namespace sales
