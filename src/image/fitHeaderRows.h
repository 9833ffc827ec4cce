#pragma once
// The FITS header rows every written file carries: keyword, value, data type
// and description (the card's comment), in table order. Plain data, free of
// widgets: the header editor shows it, the FITS writers read it, and the list
// file FITHEADER.csv keeps it from one run to the next.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

struct IxState;

struct FitHeaderRow {
    QString keyword;
    QString value;
    QString type;  // "TSTRING", "TINT", "TDOUBLE", "TLOGICAL"; empty = no type cell (a string)
    QString description;

    bool operator==(const FitHeaderRow& o) const
    {
        return keyword == o.keyword && value == o.value && type == o.type && description == o.description;
    }
    bool operator!=(const FitHeaderRow& o) const { return !(*this == o); }
};

// DATE-OBS text of a moment: UTC, as FITS readers take a date without a zone.
QString fitsDateObs(const QDateTime& when);

class FitHeaderRows {
public:
    FitHeaderRows() = default;
    explicit FitHeaderRows(QVector<FitHeaderRow> rows) : rows_(std::move(rows)) { }

    // The 25 rows a fresh installation starts with.
    static FitHeaderRows defaults();

    int size() const { return rows_.size(); }
    bool isEmpty() const { return rows_.isEmpty(); }
    const FitHeaderRow& at(int i) const { return rows_.at(i); }
    FitHeaderRow& operator[](int i) { return rows_[i]; }
    const QVector<FitHeaderRow>& rows() const { return rows_; }
    void append(const FitHeaderRow& row) { rows_.append(row); }
    void removeAt(int i) { rows_.removeAt(i); }
    void clear() { rows_.clear(); }
    bool operator==(const FitHeaderRows& o) const { return rows_ == o.rows_; }

    // First row with that keyword, or -1.
    int indexOf(const QString& keyword) const;
    // Sets the value of every row with that keyword; returns the rows changed.
    QVector<int> setValue(const QString& keyword, const QString& value);

    // Values that follow the open camera (pixel size, model); returns the rows touched.
    QVector<int> applyCameraInfo(const IxState& state);
    // Values that follow each new single frame (depth, size, date, exposure,
    // gain, offset, temperatures, binning); returns the rows touched.
    QVector<int> applyFrameInfo(const IxState& state);

    // The data type a writer uses: an empty type cell counts as a string.
    static QString effectiveType(const FitHeaderRow& row);
    // Rows the editor lets nobody edit or delete.
    static bool isProtectedKeyword(const QString& keyword);
    // Keywords that describe the image structure; cfitsio writes them from the
    // image type, so a header row never may (a string BITPIX would corrupt the file).
    static bool isStructuralKeyword(const QString& keyword);
    // Rows whose value the list file keeps; the others are refilled by the program.
    static bool listKeepsValue(const QString& keyword);

    // The list file: a header line (a blank, then the column titles), then one
    // line per row. Fields holding a comma, a double quote or a line feed are
    // quoted ("" for a quote); others are written bare, as files always had them.
    QByteArray toCsv(const QStringList& columnTitles) const;
    // Reads what toCsv writes, and hand-edited files: the header line is
    // skipped, a last line without line feed is kept, missing fields are empty,
    // blank lines are skipped. Damage stays on its own line: a field holding a
    // zero byte is read as empty (a row without keyword is dropped), and a
    // line that is not valid UTF-8 is read as Latin-1. `damaged` (optional)
    // counts the lines read with such an error.
    static FitHeaderRows fromCsv(const QByteArray& bytes, int* damaged = nullptr);

    // Puts back the default rows whose keyword is missing, each at its
    // default place as far as the rows allow; returns how many were added.
    int restoreMissingDefaults();
    // Whether both give the same list file (the values the file keeps, the
    // types as written, the descriptions; the column titles aside).
    bool sameInFile(const FitHeaderRows& other) const;

private:
    QVector<FitHeaderRow> rows_;
};
