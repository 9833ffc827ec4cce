#pragma once
// Editor of the plan table's CFW column: 0 (wheel stays) to the wheel's slot count.
#include "planner/spinBoxDelegate.h"

class CFWDelegate : public SpinBoxDelegate {
    Q_OBJECT

public:
    using SpinBoxDelegate::SpinBoxDelegate;

    // Editors opened afterwards use the range; an open editor keeps its own.
    void setRange(int min, int max);

    int maxValue = 9;
    int minValue = 0;

protected:
    int minimum() const override { return minValue; }
    int maximum() const override { return maxValue; }
};
