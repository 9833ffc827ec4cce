#pragma once
// One task of a capture plan as the plan script file carries it.

struct PlanTask {
    bool Enabled = false;
    int BIN = 1;
    int EXP = 1;  // exposure, milliseconds
    int Repeat = 1;
    int CFW = 0;    // 1-based wheel slot; 0 leaves the wheel where it is
    int Delay = 0;  // seconds after each frame
    int GAIN = 0;
    bool AVGEnabled = false;
    bool SubBlackEnabled = false;
    bool SubBiasEnabled = false;
};
