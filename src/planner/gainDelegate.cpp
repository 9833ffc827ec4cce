/*
 * Holds the gain limits that minimum() and maximum() report.
 */
#include "planner/gainDelegate.h"

void GainDelegate::setRange(int min, int max)
{
    minValue = min;
    maxValue = max;
}
