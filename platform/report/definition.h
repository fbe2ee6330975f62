// A report file as read: page set-up, tables, formulas, groups and bands with their objects.
// Internal to the engine.
#pragma once

#include <QFont>
#include <QPageSize>
#include <QPageLayout>
#include <QString>
#include <QVector>

namespace report {

struct TableDef {
    QString name; // as written
    QString on; // join condition (formula), "" for a table beside every record
    QString location; // database file
    int line = 0;
};

struct FormulaDef {
    QString name; // as written
    QString text;
    int line = 0;
    bool setByCaller = false;
};

struct ObjectDef {
    enum Kind { Text,
                Field,
                Sum,
                Count,
                Line,
                Box };
    Kind kind = Text;
    double x = 0, y = 0, w = 0, h = 0; // Line: x,y to w,h (the end point)
    QString text; // Text: the text; Field/Sum/Count: the reference as written ("{T.F}")
    QString format;
    int font = 0;
    int align = 0;
    bool grow = false;
    QString when; // "{ref}": the object prints only where it is true ("" always)
    double penWidth = 0.25;
    int line = 0;
};

struct BandDef {
    enum Kind { ReportHeader,
                PageHeader,
                GroupHeader,
                Detail,
                GroupFooter,
                PageFooter,
                ReportFooter };
    Kind kind = Detail;
    int group = 0; // 1-based level of a group band
    double height = 0;
    QString show; // formula: the band prints only when it is true ("" always)
    int showLine = 0;
    QVector<ObjectDef> objects;
    int line = 0;
    bool present = false;
    QString code() const; // "RH", "GH1" ...
};

struct GroupDef {
    QString key; // formula
    bool newPage = false;
    bool keep = false; // kept on one page when it fits on one
    bool repeat = false; // its header again at the top of each page it goes on to
    int line = 0;
};

struct SortDef {
    QString key;
    bool desc = false;
    int line = 0;
};

struct Definition {
    QString fileName;
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QVector<QFont> fonts; // fonts[0] the default
    QVector<TableDef> tables;
    QVector<FormulaDef> formulas;
    QString selection;
    int selectionLine = 0;
    QVector<SortDef> sorts;
    QVector<GroupDef> groups;
    BandDef reportHeader, pageHeader, detail, pageFooter, reportFooter;
    QVector<BandDef> groupHeaders, groupFooters; // by level - 1

    QString where(int line) const; // "<file>, line <n>"
};

Definition ParseDefinition(const QString& text, const QString& fileName);

} // namespace report
