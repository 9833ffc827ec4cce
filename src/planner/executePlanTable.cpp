#include "planner/executePlanTable.h"

ExecutePlanTable::ExecutePlanTable(QObject* parent) : QThread(parent) { }

void ExecutePlanTable::run()
{
    // the plan loop (script file, captures, filter moves, files) comes with the plan executor
}
