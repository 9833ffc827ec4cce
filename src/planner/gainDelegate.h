#pragma once
// Editor of the plan table's Gain column, in the connected camera's gain range.
#include "planner/spinBoxDelegate.h"

class GainDelegate : public SpinBoxDelegate {
    Q_OBJECT

public:
    using SpinBoxDelegate::SpinBoxDelegate;

    // Editors opened afterwards use the range; an open editor keeps its own.
    void setRange(int min, int max);

    int maxValue = 100;
    int minValue = 0;

protected:
    int minimum() const override { return minValue; }
    int maximum() const override { return maxValue; }
};
