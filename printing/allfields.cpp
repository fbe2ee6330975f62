/*
 * Turns the merge-field catalogue into a sample text template on disk. WriteAllFieldsTemplate
 * resets the catalogue query and writes a fixed heading and the sample printer block. It then asks
 * AllFieldsLine for one line per catalogue row, built from that row's Ref, Description and DefW,
 * and returns the path with the row count.
 */
#include "printing/allfields.h"

#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "printing/merge.h"
#include "sys/paths.h"
#include "vb/vb.h"

#include <QDir>
#include <QFileInfo>

namespace printing {

namespace {

// The sample printer block and page commands, as the sample's lines 5 to 29 carry them.
const char* const kSampleBlock[] = {
    ".P8 Epson Generic               ;   Printer Name",
    ".P9 Epson Compatible Printer    ;   Printer Description",
    ".PR 27,64                       ; 1 Printer Reset           «R»",
    ".PF 12                          ; 2 Form Feed               «F»",
    ".P6 27,50                       ; 3 6 Lines Per Inch        «6»",
    ".P1 27,80                       ; 4 10 Characters per Inch  «1»",
    ".PC 27,15                       ; 5 Compress On             «C»",
    ".PX 11, 22, 33, 44",
    ".PY 12, 13, 14, 15",
    ".P2 2.22222222222222",
    ".P3 3.33333333333333",
    ".Pc 18                          ; 6  Compress Off           «c»",
    ".PB 27,69                       ; 7  Bold On                «B»",
    ".Pb 27,70                       ; 8  Bold Off               «b»",
    ".PW 27,87,49                    ; 9  Double Width On        «W»",
    ".Pw 27,87,48                    ;10  Double Width Off       «w»",
    ";",
    ".DF 10                          ; Display Font Size",
    ".IN «R»                         ; Printer Initilisation - Reset Printer",
    ".TR                             ; Printer Termination Codes - None",
    ".LP 200                         ; Length of Page 200 Lines, including TM & BM",
    ".LM 5                           ; Left Margin, 5 Characters",
    ".RM 132",
    ".TM 1                           ; Top Margin, 1 Line",
    ".BM 1                           ; Bottom Margin, 1 Line",
};

} // namespace

QString AllFieldsLine(const QString& ref, const QString& description, double defW)
{
    // The marker's two brackets count toward the field's width, so the name fills the rest. For
    // example, DefW 30 gives a name padded to 28 and a marker of 30 characters, which is then
    // padded out to 51.
    const int w = int(vb::Round(defW - 2));
    QString name = ref.trimmed();
    if (name.size() < w)
        name = core::PadRight(name, w);
    int extra = 0;
    if (name.size() > w) {
        // An explicit width: the marker prints the field's default width whatever its length,
        // and the blanks after it make up for the difference.
        name += QLatin1Char('.') + QString::number(w + 2);
        // For example, Ref CUAddress1 with DefW 8 gives w 6 and the name CUAddress1.8, which is 12
        // characters long, so extra is 6 and six blanks follow the padded marker.
        extra = int(name.size()) - w;
    }
    // This cut keeps the bracketed marker at no more than 46 characters, so the padding to 51
    // below always applies and the descriptions line up.
    if (name.size() > 44)
        name.truncate(44);
    QString marker = QChar(0x00AB) + name + QChar(0x00BB);
    if (marker.size() < 51)
        marker = core::PadRight(marker, 51);
    // The description is trimmed so its text starts one blank, plus any extra blanks, after the
    // 51-character marker column.
    return marker + QLatin1Char(' ') + QString(extra, QLatin1Char(' ')) + description.trimmed();
}

AllFieldsTemplate WriteAllFieldsTemplate(db::Database& cv)
{
    // The query is dropped before ReopenCatalogueQuery opens it again on cv, so the rows listed
    // below come from this company.
    DropCatalogueQuery();
    const QString folder = core::gAppPath + QStringLiteral("Layouts");
    QDir().mkpath(sys::NativePath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("AllFields.Lyt"));

    QStringList lines;
    lines << QStringLiteral(".LN");
    lines << QStringLiteral("File: ") + path + QStringLiteral(", Created ") +
                 vb::FormatDate(vb::Now(), QStringLiteral("Ddd dd/mm/yyyy hh:mm"));
    lines << QStringLiteral("List of all Template Fields and Description, ") + QString::fromLatin1(kProductHomePage);
    lines << QString();
    for (const char* l : kSampleBlock)
        lines << QString::fromUtf8(l);
    lines << QString();

    const auto rows = ReopenCatalogueQuery(cv);
    for (const db::RowValues& r : rows)
        lines << AllFieldsLine(r.Text(QStringLiteral("Ref")), r.Text(QStringLiteral("Description")),
                               r[QStringLiteral("DefW")].toDouble());
    if (!rows.empty())
        lines << QStringLiteral(".ln");
    // Every line ends in CR LF, including the last one.
    WriteTextFile(path, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The count is the number of catalogue rows listed; CreateAllFieldsTemplate shows its message
    // only when the count is above 0.
    return {path, int(rows.size())};
}

} // namespace printing
