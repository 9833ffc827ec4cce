#pragma once
// The plan script file Script.ini: the one hand-over from the planner's table
// to the plan executor. Plain functions on a QSettings object, so the plan
// start, the executor and the tests share one definition of keys and rules.

#include <QList>
#include <QString>
#include <QStringList>

#include "planner/planTask.h"

class QSettings;
class QVariant;

// One table row as the script and the plan file see it: the Use cell's check
// state (0 or 2) and the display texts of columns 1 to 9 (a cell without an
// item is an empty text; fewer texts than columns read as empty).
struct PlanRow {
    int checkState = 0;
    QStringList cells;
    QString cell(int column) const { return column >= 1 && column <= cells.size() ? cells[column - 1] : QString(); }
};

// <application folder>/Script.ini in native separators.
QString planScriptPath();

// The ExpTime(s) text as whole milliseconds: the text as a 32-bit float (0 when
// it is no number) times 1000 in float, truncated toward zero; held to the
// 32-bit range.
int planExpMs(const QString& seconds);

// Everything the plan start writes. Rows are table rows 0..n-1; task n is row
// n - 1. With skipFirstTask no group CAP1 is written (the fixed bias row whose
// library file already exists); TaskNum still counts every row.
struct PlanScript {
    QString fileName;
    QList<PlanRow> rows;
    int loopNum = 1;
    bool biasRowFixed = false;
    bool skipFirstTask = false;
};
// Clears every key of the settings object, then writes the script.
void writePlanScript(QSettings& settings, const PlanScript& script);

// Reading back, with the defaults of missing keys.
struct PlanScriptHead {
    QString fileName;  // trimmed
    int taskNum = 0;
    int loopNum = 0;
};
PlanScriptHead readPlanScriptHead(QSettings& settings);
// Task n (1-based); a missing group is a disabled task.
PlanTask readPlanTask(QSettings& settings, int n);

// The reading rules of single values: a boolean is false for an empty text,
// "0" and "false" (any case), true otherwise; an integer that holds no whole
// number reads as 0. A missing value (invalid variant) gives the default.
bool planBool(const QVariant& value, bool fallback);
int planInt(const QVariant& value, int fallback);
