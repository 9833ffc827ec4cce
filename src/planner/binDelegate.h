#pragma once
// Editor of the plan table's BIN column: binning 1 to 4.
#include "planner/spinBoxDelegate.h"

class BinDelegate : public SpinBoxDelegate {
    Q_OBJECT

public:
    using SpinBoxDelegate::SpinBoxDelegate;

protected:
    int minimum() const override { return 1; }
    int maximum() const override { return 4; }
};
