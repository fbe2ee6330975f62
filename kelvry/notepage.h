// What every note layout of kelvry shares: the settings reader, the page of 80-character
// lines, the station's print record, writing the note file and starting the end command.
#pragma once

#include "db/db.h"
#include "printing/outputfile.h"
#include "vb/vb.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>
#include <stdexcept>

namespace kelvry {

// A fault kelvry reports in its error box (a short print record, a file it cannot write...).
class NoteError : public std::runtime_error {
public:
    explicit NoteError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// One run: the station of the command line and the two open databases.
struct NoteRun {
    QString station;
    std::shared_ptr<db::Database> cv; // cv.mdb: settings and company row
    std::shared_ptr<db::Database> misc; // cv_misc.mdb: the note tables
};

// The station's Opts value of key; a missing station row is copied from the "#" row. No empty
// rows are made: with neither row the result is "".
QString GetNoteOpt(db::Database& cv, const QString& station, const QString& key);

// line with text placed after column characters (a column below 0 counts as 0).
QString OverlayText(const QString& line, int column, const QString& text);
// The next piece of text that fits width; text keeps what is left.
QString TakeLine(int width, QString& text);

// An amount as "0.00" right-aligned in 8 characters; a wider amount is shown whole.
QString MoneyText(const QString& amount);
// "Ddd " followed by the date text as stored; the text alone when it is not a date.
QString DayDateText(const QString& date);

// The station's print record, fields taken as the layouts use them.
struct NoteSettings {
    int topMargin = 0;
    int leftMargin = 0;
    bool blankPaper = false;
    bool pageEject = false;
    bool capitals = false;
    QString outputFile;
    QString endCommand;
};
// NoteError when the record has fewer than 12 fields or a margin is out of range.
NoteSettings ReadNoteSettings(db::Database& cv, const QString& station, const QString& key);
// A margin field: the number the text begins with, rounded half to even; 0 when none.
int MarginValue(const QString& field);

// The company texts of the first Comp row, trimmed ("" without a row).
struct CompanyTexts {
    QString company, address1, address2, address3, address4, postCode, telephone, fax, vatRegNo, coRegNo,
        wTxfrID, wMgmtPermit;
    bool found = false; // Comp has a row
    QString shortName, oneLineAddr; // ShortName and 1LineAddr as stored (Null as "")
    QString wasteStation; // the number beside "Waste Stn:"
};
// The company texts with wasteStation the row's WTxfrID.
CompanyTexts ReadCompany(db::Database& cv);
// The same for the collection notes: wasteStation is the "#Global" "WTxfrID" setting, replaced
// by the row's WTxfrID (even an empty one) when Comp has a row.
CompanyTexts ReadCollectionCompany(db::Database& cv);

// Page lines 1 to 33 of 80 spaces (0 and 34 unused), and the texts placed on them.
struct Page {
    void clear();
    // The text on one line of the page: a line break or a control character from the data must
    // not move what follows on a pre-printed form.
    void place(int line, int column, const QString& text);
    // Lines 1 to 6: company, address and postcode on the left, the labelled numbers at 56.
    void placeCompanyHeader(const CompanyTexts& c);
    // The line as it is printed: its texts put in as they were placed (OverlayText), each cut
    // to leave one blank before the next text to its right on the line, so a long value never
    // runs into a label or value placed after it.
    QString line(int n) const;

private:
    struct Placed {
        int column;
        QString text;
    };
    std::vector<std::vector<Placed>> m_placed = std::vector<std::vector<Placed>>(35);
};

// The layout's own part: fills the page from the note row and returns its last line.
using LayoutBody = std::function<int(const db::RowValues& row, const NoteSettings& s, const CompanyTexts& c, Page& page)>;
// Whether the page eject goes at the end of the last line or on a line of its own; with
// OwnLineAlways that line is written empty when the eject is off.
enum class EjectAt { LastLine, OwnLine, OwnLineAlways };

// The frame every layout runs: print record, company, output file from the note table named
// prefix + station, then the end command. Without that table there is no note to print: a
// NoteError says so and nothing is written or started.
void RunLayout(NoteRun& run, const QString& key, const QString& prefix, EjectAt eject, const LayoutBody& body,
               const std::function<CompanyTexts(db::Database&)>& readCompany = ReadCompany);

// The bytes of the note file: top margin lines, then lines 1..last with the left margin, CR LF.
QByteArray NoteBytes(const Page& page, int last, const NoteSettings& s, EjectAt eject);

// Starts command through the shell, watched for printing::kEndCommandWatchMs and not waited for
// beyond; NoteError when it fails in that time.
void StartEndCommand(const QString& command);

// The end command with each mention of the configured file replaced by the file written (the
// printing routine every text-template print uses).
using printing::CommandForFile;

} // namespace kelvry
