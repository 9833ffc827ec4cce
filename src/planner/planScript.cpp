/*
 * Writes a plan to a settings object and reads it back task by task. writePlanScript stores a head
 * with the file name and counts, then one group CAPn per row; readPlanScriptHead and readPlanTask
 * fetch the same keys through planInt and planBool. Exposures change unit on the way: the table
 * holds seconds, the script milliseconds.
 */
#include "planner/planScript.h"

#include <QDir>
#include <QSettings>
#include <QVariant>

#include <cmath>
#include <limits>

#include "app/appPaths.h"

QString planScriptPath()
{
    return QDir::toNativeSeparators(applicationFolder() + QStringLiteral("/Script.ini"));
}

int planExpMs(const QString& seconds)
{
    bool ok = false;
    float s = seconds.toFloat(&ok);
    if (!ok || !std::isfinite(s))
        s = 0.0f;
    // "0.5" gives 500; "0.0009" gives 0.9 and so 0.
    const float ms = s * 1000.0f;
    // Outside the 32-bit range the truncation has no value; a loaded plan
    // file can hold any number.
    if (ms >= 2147483520.0f)
        return std::numeric_limits<int>::max();
    if (ms <= -2147483520.0f)
        return std::numeric_limits<int>::min();
    return int(ms);
}

void writePlanScript(QSettings& settings, const PlanScript& script)
{
    // Without this, groups of an earlier, longer plan would stay in the file, and so would an old
    // CAP1 when the first task is skipped.
    settings.clear();
    settings.setValue(QStringLiteral("/ScriptName/FileName"), script.fileName);
    settings.beginGroup(QStringLiteral("Total"));
    settings.setValue(QStringLiteral("TaskNum"), script.rows.size());
    settings.endGroup();
    settings.beginGroup(QStringLiteral("Loop"));
    settings.setValue(QStringLiteral("LoopNum"), script.loopNum);
    settings.endGroup();

    for (int r = 0; r < script.rows.size(); ++r) {
        if (r == 0 && script.skipFirstTask)
            continue;
        const PlanRow& row = script.rows[r];
        // Rows count from 0 and groups from 1: row 2 is stored as CAP3.
        settings.beginGroup(QStringLiteral("CAP%1").arg(r + 1));
        // Only an ordinary first row stores its Use mark as a boolean; the
        // reader takes both forms.
        if (r == 0 && !script.biasRowFixed)
            settings.setValue(QStringLiteral("Enabled"), row.checkState == 2);
        else
            settings.setValue(QStringLiteral("Enabled"), row.checkState);
        settings.setValue(QStringLiteral("BIN"), row.cell(1));
        // The only cell converted here; the others are stored as their display text.
        settings.setValue(QStringLiteral("EXP"), QString::number(planExpMs(row.cell(2))));
        settings.setValue(QStringLiteral("Repeat"), row.cell(3));
        settings.setValue(QStringLiteral("CFW"), row.cell(4));
        settings.setValue(QStringLiteral("Delay"), row.cell(5));
        settings.setValue(QStringLiteral("GAIN"), row.cell(6));
        settings.setValue(QStringLiteral("AVGEnabled"), row.cell(7));
        settings.setValue(QStringLiteral("SubBlackEnabled"), row.cell(8));
        settings.setValue(QStringLiteral("SubBiasEnabled"), row.cell(9));
        settings.endGroup();
    }
}

bool planBool(const QVariant& value, bool fallback)
{
    if (!value.isValid())
        return fallback;
    // A value just set can still be a real boolean, while one read from an INI file arrives as
    // text, so both are handled. A check state of 2 reads as true.
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString t = value.toString().trimmed();
    return !(t.isEmpty() || t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

int planInt(const QVariant& value, int fallback)
{
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const int v = value.toString().trimmed().toInt(&ok);
    // The fallback is for a missing key only. An empty BIN cell is a stored empty text and reads
    // as 0, not as the fallback 1.
    return ok ? v : 0;
}

PlanScriptHead readPlanScriptHead(QSettings& settings)
{
    PlanScriptHead h;
    h.fileName = settings.value(QStringLiteral("/ScriptName/FileName")).toString().trimmed();
    h.taskNum = planInt(settings.value(QStringLiteral("Total/TaskNum")), 0);
    h.loopNum = planInt(settings.value(QStringLiteral("Loop/LoopNum")), 0);
    return h;
}

PlanTask readPlanTask(QSettings& settings, int n)
{
    PlanTask t;
    settings.beginGroup(QStringLiteral("CAP%1").arg(n));
    // The keys are relative to the group opened above, so the reads must stay between beginGroup
    // and endGroup.
    const auto v = [&settings](const char* key) { return settings.value(QLatin1String(key)); };
    t.Enabled = planBool(v("Enabled"), false);
    t.BIN = planInt(v("BIN"), 1);
    t.EXP = planInt(v("EXP"), 1);
    t.Repeat = planInt(v("Repeat"), 1);
    t.CFW = planInt(v("CFW"), 0);
    t.Delay = planInt(v("Delay"), 0);
    t.GAIN = planInt(v("GAIN"), 0);
    t.AVGEnabled = planBool(v("AVGEnabled"), false);
    t.SubBlackEnabled = planBool(v("SubBlackEnabled"), false);
    t.SubBiasEnabled = planBool(v("SubBiasEnabled"), false);
    settings.endGroup();
    return t;
}
