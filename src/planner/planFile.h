#pragma once
// Plan files (*.PLN): a data stream (version 12, big-endian) of the magic
// number 0xA0B0C0D0 and one string, the table as lines of comma-separated
// fields. Plain functions, shared by the planner, the dark-frame library tool
// and the tests.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "planner/planScript.h"

constexpr int32_t kPlanFileMagic = int32_t(0xA0B0C0D0);
// Lines of a plan file loaded into the table at most; the rest is left out
// with a warning (a table of that many rows is no plan anyone types).
constexpr int kPlanFileMaxRows = 1000;

// The text of rows: one line per row, "1" or "0" for the Use mark, then ","
// and the cell texts of columns 1 to 9; lines joined by "\n" with no final one.
QString planTextFromRows(const QList<PlanRow>& rows);

// Writes the magic number and the text; false when the file cannot be opened
// or written.
bool writePlanFile(const QString& path, const QString& text);

enum class PlanFileStatus { Ok, CannotOpen, BadMagic, Truncated };
struct PlanFileContent {
    PlanFileStatus status = PlanFileStatus::CannotOpen;
    QString text;  // empty unless Ok
};
// Reads a plan file. A string length that runs past the end of the file, or
// is odd, counts as a file cut short: nothing is read.
PlanFileContent readPlanFile(const QString& path);

// The text split into lines at "\n" and each line into fields at ",", empty
// lines and fields kept.
QList<QStringList> planLines(const QString& text);
