/*
 * Keeps the header rows in order, fills in their values from the camera and frame state, and
 * converts them to and from the CSV list file. Both apply methods work through setValue, which
 * only changes existing rows and reports their indexes for a display to refresh. Reading first
 * decodes the bytes line by line into one text, then nextRecord walks through it with a shared
 * position. The keyword lists decide what may be edited, added or stored, and sameInFile has to
 * follow the same storage rules as toCsv.
 */
#include "image/fitHeaderRows.h"

#include <QRegularExpression>
#include <QTextCodec>

#include "app/ixState.h"

namespace {
const QString kString = QStringLiteral("TSTRING");

// Six significant digits without trailing zeros, with an exponent for small values: 3.76 gives
// "3.76", 0.000032 gives "3.2e-05".
QString g6(double v)
{
    return QString::number(v, 'g', 6);
}
// One fixed decimal, so -10 gives "-10.0".
QString f1(double v)
{
    return QString::number(v, 'f', 1);
}

bool needsQuotes(const QString& field)
{
    for (QChar c : field) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

// Doubles each quote inside a quoted field, which nextRecord undoes: a "b" is written as "a
// ""b""".
void appendField(QString& line, const QString& field)
{
    if (!needsQuotes(field)) {
        line += field;
        return;
    }
    line += QLatin1Char('"');
    for (QChar c : field) {
        if (c == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}

// One line from `pos` split at every comma, no quote handling: how a line
// whose quote never closes is read, so one stray quote cannot swallow the rest
// of the file.
QStringList bareRecord(const QString& text, int& pos)
{
    int end = text.indexOf(QLatin1Char('\n'), pos);
    // The last line may lack a line feed. The position then ends one past the text, which the loop
    // in fromCsv takes as the end.
    if (end < 0)
        end = text.size();
    const QStringList fields = text.mid(pos, end - pos).split(QLatin1Char(','));
    pos = end + 1;
    return fields;
}

// One record from `pos` (which moves past its line feed). A field that starts
// with a quote runs to its closing quote, line feeds and commas included.
QStringList nextRecord(const QString& text, int& pos)
{
    // Kept for the fallback: if a quote never closes, the fields read so far are dropped and the
    // line is read again from here by bareRecord.
    const int start = pos;
    const int n = text.size();
    QStringList fields;
    QString field;
    int i = pos;
    for (;;) {
        // A quote is special only at the start of a field; in ab"c it is plain text.
        if (i < n && text.at(i) == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                if (c == QLatin1Char('"')) {
                    // Two quotes in a row stand for one quote in the text, a single one closes the
                    // field.
                    if (i < n && text.at(i) == QLatin1Char('"')) {
                        field += c;
                        ++i;
                    } else {
                        closed = true;
                        break;
                    }
                } else {
                    field += c;
                }
            }
            if (!closed) {
                pos = start;
                return bareRecord(text, pos);
            }
        }
        // Bare text (or text after a closing quote) up to the next separator.
        while (i < n && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\n'))
            field += text.at(i++);
        // Reached for empty fields too, so "a,,b" gives three fields and "a," gives two, the last
        // one empty.
        fields << field;
        field.clear();
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            continue;
        }
        break;
    }
    pos = i + 1;  // past the line feed (or past the end)
    return fields;
}
}  // namespace

FitHeaderRows FitHeaderRows::defaults()
{
    // The order matters beyond the first start: restoreMissingDefaults uses it to find the place
    // of a missing row. Many of the empty values are filled in later by applyCameraInfo and
    // applyFrameInfo.
    static const char* const table[][4] = {
        {"SIMPLE", "T", "TLOGICAL", "does file conform to the Standard? T/F"},
        {"BITPIX", "", "TINT", "bits per data value"},
        {"NAXIS", "2", "TINT", "number of axes"},
        {"NAXIS1", "", "TINT", "X size of the axis"},
        {"NAXIS2", "", "TINT", "Y size of the axis"},
        {"BSCALE", "1.0", "TDOUBLE", "physical = BZERO + BSCALE*array_value."},
        {"BZERO", "0", "TDOUBLE", "physical = BZERO + BSCALE*array_value."},
        {"DATE-OBS", "", "TSTRING", "YYYY-MM-DDThh:mm:ss observation start"},
        {"EXPTIME", "", "TDOUBLE", "exposure time in seconds."},
        {"EXPOSURE", "", "TDOUBLE", "exposure time in seconds."},
        {"GAIN", "", "TINT", "Amplifier gain"},
        {"OFFSET", "", "TINT", "Analog Offset."},
        {"SET-TEMP", "", "TDOUBLE", "CCD temperature setpoint in C"},
        {"CCD-TEMP", "", "TDOUBLE", "CCD temperature at start of exposure in C"},
        {"XPIXSZ", "", "TDOUBLE", "Pixel Width in microns"},
        {"YPIXSZ", "", "TDOUBLE", "Pixel Height in microns"},
        {"XBINNING", "", "TINT", "Binning factor in width"},
        {"YBINNING", "", "TINT", "Binning factor in height"},
        {"OBJECT", "", "TSTRING", "name of observed object"},
        {"TELESCOP", "", "TSTRING", "name of telescope"},
        {"OBSERVER", "", "TSTRING", "observer who acquired the data"},
        {"AUTHOR", "", "TSTRING", "author of the data"},
        {"CAMERA", "", "TSTRING", "Camera name."},
        {"SWCREATE", "TARVO_Qt", "TSTRING", "Name of software that created the image"},
        {"INSTRUME", "KAVRIN", "TSTRING", "name of instrument"},
    };
    FitHeaderRows rows;
    for (const auto& r : table) {
        rows.append({QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2]),
                     QString::fromLatin1(r[3])});
    }
    return rows;
}

int FitHeaderRows::indexOf(const QString& keyword) const
{
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).keyword == keyword)
            return i;
    }
    return -1;
}

// Goes through all rows, as a keyword may occur more than once. A row is reported even if it
// already had this value; an unknown keyword gives an empty list and adds nothing.
QVector<int> FitHeaderRows::setValue(const QString& keyword, const QString& value)
{
    QVector<int> changed;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).keyword == keyword) {
            rows_[i].value = value;
            changed << i;
        }
    }
    return changed;
}

QVector<int> FitHeaderRows::applyCameraInfo(const IxState& s)
{
    QVector<int> touched;
    touched << setValue(QStringLiteral("XPIXSZ"), g6(s.pixelWidthUM));
    touched << setValue(QStringLiteral("YPIXSZ"), g6(s.pixelHeightUM));
    touched << setValue(QStringLiteral("CAMERA"), s.camModel);
    return touched;
}

QVector<int> FitHeaderRows::applyFrameInfo(const IxState& s)
{
    // Exposure, gain, offset, temperatures, binning and start come from the
    // record made when the frame's exposure started, not from the panel.
    const FrameRecord& f = s.frameRecord;
    QVector<int> touched;
    touched << setValue(QStringLiteral("BITPIX"), QString::number(s.Bits));
    touched << setValue(QStringLiteral("NAXIS1"), QString::number(s.imageX));
    touched << setValue(QStringLiteral("NAXIS2"), QString::number(s.imageY));
    touched << setValue(QStringLiteral("DATE-OBS"), f.dateObs);
    // Microseconds to seconds, once for both keywords so that they cannot differ: 2500000 gives
    // "2.5".
    const QString seconds = g6(f.exposureUs / 1000000.0);
    touched << setValue(QStringLiteral("EXPTIME"), seconds);
    touched << setValue(QStringLiteral("EXPOSURE"), seconds);
    // A value the camera did not confirm is left empty, which the writers
    // leave out of the file.
    if (s.Gain.available)
        touched << setValue(QStringLiteral("GAIN"), f.hasGain ? g6(f.gain) : QString());
    // Without an offset control the row is not touched and keeps its text, whereas an available
    // but unconfirmed offset empties it.
    if (s.Offset.available)
        touched << setValue(QStringLiteral("OFFSET"), f.hasOffset ? g6(f.offset) : QString());
    if (s.canCooler && f.hasTemperature) {
        touched << setValue(QStringLiteral("SET-TEMP"), f1(f.targetTemp));
        touched << setValue(QStringLiteral("CCD-TEMP"), f1(f.currentTemp));
    }
    touched << setValue(QStringLiteral("XBINNING"), QString::number(f.binx));
    touched << setValue(QStringLiteral("YBINNING"), QString::number(f.biny));
    return touched;
}

// Used by toCsv and sameInFile alike, so an empty type and "TSTRING" are written the same and also
// compare as equal.
QString FitHeaderRows::effectiveType(const FitHeaderRow& row)
{
    return row.type.isEmpty() ? kString : row.type;
}

bool FitHeaderRows::isProtectedKeyword(const QString& k)
{
    // Compared exactly as written. The list differs from the one in isStructuralKeyword: BSCALE
    // and BZERO may be edited but not added, while SWCREATE and INSTRUME are locked without being
    // structural.
    static const QStringList list = {"SIMPLE", "BITPIX", "NAXIS", "NAXIS1", "NAXIS2", "SWCREATE", "INSTRUME"};
    return list.contains(k);
}

QString fitsDateObs(const QDateTime& when)
{
    // Converted to UTC before formatting, and fractions of a second are dropped: 14:30:05.9 at
    // UTC+2 gives 12:30:05 with the same date. The quotes make the T a literal letter.
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

bool FitHeaderRows::isStructuralKeyword(const QString& keyword)
{
    static const QStringList fixed = {"SIMPLE", "BITPIX", "NAXIS", "EXTEND", "BZERO", "BSCALE", "END"};
    // Covers the numbered axes of any count, such as NAXIS1 or NAXIS12; plain NAXIS has no digit
    // and is in the fixed list instead. With the normalising below, " naxis3 " is caught as well.
    static const QRegularExpression axis(QStringLiteral("^NAXIS[0-9]+$"));
    // cfitsio takes keywords case-insensitively and ignores trailing blanks.
    const QString k = keyword.trimmed().toUpper();
    return fixed.contains(k) || axis.match(k).hasMatch();
}

bool FitHeaderRows::listKeepsValue(const QString& k)
{
    // Read by toCsv and by sameInFile, so a keyword added here is both stored and able to cause a
    // rewrite of the file.
    static const QStringList list = {"SIMPLE",   "NAXIS",    "BSCALE",   "BZERO",   "OBJECT",
                                     "TELESCOP", "OBSERVER", "SWCREATE", "INSTRUME"};
    return list.contains(k);
}

QByteArray FitHeaderRows::toCsv(const QStringList& columnTitles) const
{
    // The blank stands for the keyword column, which has no title among those passed in.
    QString out = QStringLiteral(" ");
    for (const QString& title : columnTitles) {
        out += QLatin1Char(',');
        appendField(out, title);
    }
    out += QLatin1Char('\n');
    for (const FitHeaderRow& row : rows_) {
        appendField(out, row.keyword);
        out += QLatin1Char(',');
        // The field is written even when its value is not kept, so the columns stay in place: GAIN
        // with the value 100 becomes "GAIN,,TINT,Amplifier gain".
        appendField(out, listKeepsValue(row.keyword) ? row.value : QString());
        out += QLatin1Char(',');
        appendField(out, effectiveType(row));
        out += QLatin1Char(',');
        appendField(out, row.description);
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

FitHeaderRows FitHeaderRows::fromCsv(const QByteArray& bytes, int* damaged)
{
    // Decoded line by line, so a damaged line cannot take the rest of the
    // file with it. A zero byte becomes a marker that voids its field.
    static QTextCodec* const utf8 = QTextCodec::codecForName("UTF-8");
    const QChar zeroMark(0xFDD0);  // a noncharacter: never text of the file
    int bad = 0;
    QString text;
    // Splitting the raw bytes is sound because a line feed byte never occurs inside a multi-byte
    // UTF-8 character.
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray& raw = lines.at(i);
        // A new state for each line, so an incomplete character at the end of one line cannot
        // affect the next. Such a leftover shows up in remainingChars.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        QString line = utf8->toUnicode(raw.constData(), raw.size(), &state);
        bool lineBad = false;
        if (state.invalidChars > 0 || state.remainingChars > 0) {
            line = QString::fromLatin1(raw);  // Windows-1252 text keeps its letters
            lineBad = true;
        }
        if (line.contains(QChar(0))) {
            line.replace(QChar(0), zeroMark);
            lineBad = true;
        }
        // A line counts once even if it has both an invalid character and a zero byte.
        bad += lineBad ? 1 : 0;
        // Puts back the line feeds the split removed, so a quoted field that spans several lines
        // is whole again when nextRecord reads it.
        if (i > 0)
            text += QLatin1Char('\n');
        text += line;
    }
    // Stored before the early return below, so the caller gets a count for an empty file too.
    if (damaged)
        *damaged = bad;

    FitHeaderRows rows;
    int pos = 0;
    if (text.isEmpty())
        return rows;
    nextRecord(text, pos);  // the header line: column titles of whatever language wrote it
    while (pos < text.size()) {
        QStringList f = nextRecord(text, pos);
        // A blank line gives one empty field, or a lone carriage return if the file has Windows
        // line ends.
        if (f.size() == 1 && (f.at(0).isEmpty() || f.at(0) == QLatin1String("\r")))
            continue;
        // Noted before the loop below empties the marked fields; afterwards a damaged keyword
        // would look like one that was simply empty.
        const bool keywordLost = f.value(0).contains(zeroMark);
        for (QString& field : f) {
            if (field.contains(zeroMark))
                field.clear();
        }
        if (keywordLost)
            continue;  // nothing left to name the row by
        // value() gives an empty text for missing fields, so a line with only a keyword still
        // makes a row; fields after the fourth are ignored.
        rows.append({f.value(0), f.value(1), f.value(2), f.value(3)});
    }
    return rows;
}

int FitHeaderRows::restoreMissingDefaults()
{
    const FitHeaderRows defs = defaults();
    int added = 0;
    for (int d = 0; d < defs.size(); ++d) {
        const FitHeaderRow& row = defs.at(d);
        if (indexOf(row.keyword) >= 0)
            continue;
        // After the nearest default row before it that is present.
        int at = 0;
        // Defaults are handled in order, so the one just before is already in the list, found or
        // newly added, and the first step of this loop hits it. With SIMPLE at 0 and BITPIX
        // missing, BITPIX goes in at 1. Only a missing SIMPLE is put at 0.
        for (int p = d - 1; p >= 0; --p) {
            const int i = indexOf(defs.at(p).keyword);
            if (i >= 0) {
                at = i + 1;
                break;
            }
        }
        rows_.insert(at, row);
        ++added;
    }
    return added;
}

// Compares what toCsv would write, in row order, not the rows themselves. A GAIN that went from
// 100 to 200 is no difference, because its value is not stored; a changed OBJECT is one. This
// keeps new frames alone from causing a rewrite.
bool FitHeaderRows::sameInFile(const FitHeaderRows& other) const
{
    if (size() != other.size())
        return false;
    for (int i = 0; i < size(); ++i) {
        const FitHeaderRow& a = at(i);
        const FitHeaderRow& b = other.at(i);
        const bool kept = listKeepsValue(a.keyword);
        if (a.keyword != b.keyword || effectiveType(a) != effectiveType(b) || a.description != b.description ||
            (kept && a.value != b.value))
            return false;
    }
    return true;
}
