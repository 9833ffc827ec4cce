#pragma once
// Editor of the plan table's Repeat column: 1 to 999 frames.
#include "planner/spinBoxDelegate.h"

class RepeatDelegate : public SpinBoxDelegate {
    Q_OBJECT

public:
    using SpinBoxDelegate::SpinBoxDelegate;

protected:
    int minimum() const override { return 1; }
    int maximum() const override { return 999; }
};
