/*
 * Turns table rows into text, stores the text behind a magic number and brings it back. Saving
 * runs planTextFromRows, then writePlanFile; loading runs readPlanFile, then planLines. Writer and
 * reader must agree on the stream version and on the order of what is stored.
 */
#include "planner/planFile.h"

#include <QDataStream>
#include <QFile>

QString planTextFromRows(const QList<PlanRow>& rows)
{
    QString text;
    for (const PlanRow& row : rows) {
        // Even a row of empty cells gives "0" and nine commas, so the text is empty only before
        // the first row.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += row.checkState == 2 ? QLatin1Char('1') : QLatin1Char('0');
        for (int c = 1; c <= 9; ++c) {
            text += QLatin1Char(',');
            text += row.cell(c);
        }
    }
    return text;
}

bool writePlanFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out.setVersion(12);
    out << qint32(kPlanFileMagic);
    // The stream stores a string as a 32-bit byte count, then big-endian UTF-16; readPlanFile
    // takes that layout apart by hand.
    out << text;
    // Closing flushes the buffer, so a late write error shows only after it.
    file.close();
    return out.status() == QDataStream::Ok && file.error() == QFileDevice::NoError;
}

PlanFileContent readPlanFile(const QString& path)
{
    PlanFileContent content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return content;
    QDataStream in(&file);
    in.setVersion(12);
    qint32 magic = 0;
    in >> magic;
    if (in.status() != QDataStream::Ok) {
        content.status = PlanFileStatus::Truncated;
        return content;
    }
    if (magic != kPlanFileMagic) {
        content.status = PlanFileStatus::BadMagic;
        return content;
    }
    // The length is checked against what the file holds before anything is
    // allocated: the stream's own string reader would trust it.
    quint32 bytes = 0;
    in >> bytes;
    if (in.status() != QDataStream::Ok) {
        content.status = PlanFileStatus::Truncated;
        return content;
    }
    // 0xFFFFFFFF is the stream's mark for a null string; both cases are a valid file without text.
    if (bytes == 0xFFFFFFFFu || bytes == 0) {
        content.status = PlanFileStatus::Ok;
        return content;
    }
    const qint64 left = file.size() - file.pos();
    if ((bytes & 1u) || qint64(bytes) > left) {
        content.status = PlanFileStatus::Truncated;
        return content;
    }
    const QByteArray raw = file.read(bytes);
    if (raw.size() != int(bytes)) {
        content.status = PlanFileStatus::Truncated;
        return content;
    }
    QString text(int(bytes / 2), Qt::Uninitialized);
    const auto* p = reinterpret_cast<const uchar*>(raw.constData());
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(ushort((p[2 * i] << 8) | p[2 * i + 1]));
    content.status = PlanFileStatus::Ok;
    content.text = text;
    return content;
}

QList<QStringList> planLines(const QString& text)
{
    QList<QStringList> lines;
    // An empty text still gives one line with one empty field.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::KeepEmptyParts))
        lines.append(line.split(QLatin1Char(','), Qt::KeepEmptyParts));
    return lines;
}
