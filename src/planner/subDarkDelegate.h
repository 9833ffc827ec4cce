#pragma once
// Editor of the plan table's Avg, SubBlack and SubBias columns: a 0/1 switch.
#include "planner/spinBoxDelegate.h"

class SubDarkDelegate : public SpinBoxDelegate {
    Q_OBJECT

public:
    using SpinBoxDelegate::SpinBoxDelegate;

protected:
    int minimum() const override { return 0; }
    int maximum() const override { return 1; }
};
