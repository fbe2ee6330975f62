// Spreadsheet workbooks (.xlsx): a zip of XML parts, read and written through libzip and Qt's
// DOM. A workbook is opened (or made new), a sheet found by its name through the workbook part
// and its relationships, text and number cells written (and read back), thin borders added to
// a range, and the whole saved under a file name. Every other part of the file (charts, column
// widths, formulas, printing set-up) is carried over unchanged.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace sheet {

// A file that is no workbook, a sheet that is not there, a file that cannot be written.
class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class Workbook;

// One worksheet of an open workbook. Rows and columns count from 1 (row 1, column 2 is "B1").
class Worksheet {
public:
    QString Name() const { return m_name; }

    // The cell holds this text (stored in the cell itself) or this number; its style stays.
    // Characters a workbook cannot hold (control characters other than tab and line breaks)
    // are left out of the text.
    void SetText(int row, int col, const QString& text);
    void SetNumber(int row, int col, double value);
    // The cell holds the date as a date: its day number, shown dd/mm/yyyy (the cell's style
    // otherwise kept).
    void SetDate(int row, int col, const QDate& date);
    // Thin lines on all four sides of every cell of the range (corners in any order); cells
    // keep the rest of their style.
    void SetThinBorders(int row1, int col1, int row2, int col2);

    // What a cell shows as text (shared, inline or formula strings, a date cell's date as
    // dd/mm/yyyy, or a number in its shortest form); "" for an empty or missing cell.
    QString Text(int row, int col) const;
    // The number of a number cell; nothing for text, empty or missing cells.
    std::optional<double> Number(int row, int col) const;
    // The date of a number cell whose format shows a date; nothing otherwise.
    std::optional<QDate> Date(int row, int col) const;
    // The format code of the cell's number format ("dd/mm/yyyy"); "" for the general format.
    QString NumberFormat(int row, int col) const;
    // True when the cell's style draws a thin line on each of its four sides.
    bool HasThinBorders(int row, int col) const;
    // The highest row number holding a cell with a value (0 for an empty sheet).
    int LastRow() const;

    // "B7" for row 7, column 2.
    static QString CellName(int row, int col);

private:
    friend class Workbook;
    Worksheet(Workbook* book, QString name, QString part);
    QDomElement cell(int row, int col, bool create) const;
    QDomElement findCell(int row, int col) const { return cell(row, col, false); }
    int borderedStyle(int style);
    int dateStyle(int style);

    Workbook* m_book;
    QString m_name;
    QString m_part; // "xl/worksheets/sheet1.xml"
    mutable QDomDocument m_doc;
    std::map<int, int> m_borderStyles; // a cell style -> the same style with thin borders
    std::map<int, int> m_dateStyles; // a cell style -> the same style showing a date
};

class Workbook {
public:
    // Opens an .xlsx file. SheetError when it is missing or not a workbook.
    static std::unique_ptr<Workbook> Open(const QString& path);
    // A new workbook of one empty sheet of that name.
    static std::unique_ptr<Workbook> New(const QString& sheetName);

    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // The sheet names in the workbook's order.
    QStringList SheetNames() const;
    // The sheet of that name (compared without regard to case); SheetError when there is none.
    Worksheet& Sheet(const QString& name);

    // Writes the workbook to path (replacing a file there) through a temporary file beside it,
    // so a failed save leaves any earlier file whole. SheetError when it cannot be written.
    void SaveAs(const QString& path);

private:
    friend class Worksheet;
    Workbook() = default;
    QDomDocument& dom(const QString& part); // a part parsed (kept until saved)
    bool hasPart(const QString& part) const { return m_parts.count(part) > 0; }
    QString sharedString(int index);

    std::vector<QString> m_order; // part names in the order of the file
    std::map<QString, QByteArray> m_parts;
    std::map<QString, QDomDocument> m_doms;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    std::vector<std::pair<QString, QString>> m_sheetParts; // name -> part
    std::optional<QStringList> m_shared;
};

} // namespace sheet
