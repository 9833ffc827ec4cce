/*
 * Stores the two bounds that minimum() and maximum() return.
 */
#include "planner/cfwDelegate.h"

void CFWDelegate::setRange(int min, int max)
{
    minValue = min;
    maxValue = max;
}
