#pragma once
// The filter-wheel control dialog: picks the wheel position and shows the move.
//
// Every move, by hand, from a plan, after a connect or after the names were
// edited, takes one road: the position combo's index changes, the target is
// set, the main window sends the order on its order thread and polls the
// wheel every 300 ms, and this dialog steps the progress in 280 ms steps
// until the wheel reports the target or 100 steps have passed. A request
// returns once its move has ended, with events served meanwhile; one that
// comes while a move is under way is run after it (the latest one wins).
#include <QDialog>
#include <QHash>
#include <QTimer>

#include <atomic>

namespace Ui {
class CFWControl;
}

// How a filter-wheel request ended.
enum class CfwMoveResult : int {
    Arrived = 0,     // the wheel reports the target
    TimedOut = 1,    // 100 steps passed without the wheel reporting the target
    Failed = 2,      // no camera, the order was refused, or an earlier order never came back
    Superseded = 3,  // a later request replaced this one before it ran
    Ignored = 4,     // the positions were never loaded, or the slot is not in the list
};

class CFWControl : public QDialog {
    Q_OBJECT

public:
    explicit CFWControl(QWidget* parent = nullptr);
    ~CFWControl() override;

    // Orders the wheel to slot `index` (0-based) and returns after the move.
    CfwMoveResult requestPosition(int index);
    // Rebuilds the combo from the names without moving the wheel.
    void fillPositionCombo();
    // Starts the progress of a move; the main window calls it once it has sent the order.
    void runMoveProgress();
    // Outcome of the request that returned last (the plan executor reads it
    // after its blocking call of curCFWPos_changed).
    CfwMoveResult lastRequestResult() const { return CfwMoveResult(lastRequestResult_.load()); }
    bool moveInProgress() const { return moveActive_; }

    Ui::CFWControl* ui;
    bool positionsLoaded = false;

    // Progress step and its count; the longest wait for the order thread after the steps.
    static constexpr int kStepMs = 280;
    static constexpr int kSteps = 100;
    static constexpr int kOrderWaitMs = 5000;

signals:
    // The target is set: the main window sends the order.
    void changeCFWPosition();
    // A move's progress has ended: the main window stops its status poll.
    void endCFWProgress();

public slots:
    void on_pushButton_setupCFW_clicked();
    void on_comboBox_cfwPos_currentIndexChanged(int index);
    void filterNames_updated();
    // The plan executor's request (blocking queued); returns a CfwMoveResult.
    int curCFWPos_changed(int dstIndex);
    void camera_connected();

private:
    void startMove(int index, quint64 ticket);
    void stepMove();
    void endSteps();
    void finishMove(CfwMoveResult result);
    // The wheel position from the port control, -1 when the read makes no sense.
    int readWheelPosition();
    void selectWheelPosition(int pos);

    QTimer stepTimer_;
    bool moveActive_ = false;  // a move is under way (steps or the order wait)
    bool progressStarted_ = false;
    bool waitingForOrder_ = false;
    int step_ = 0;
    int moveIndex_ = -1;
    int orderWaitedMs_ = 0;
    quint64 nextTicket_ = 0;
    quint64 currentTicket_ = 0;
    int pendingIndex_ = -1;
    quint64 pendingTicket_ = 0;
    QHash<quint64, CfwMoveResult> finished_;
    // The last move that ran to its end, for a plan asking for the slot already shown.
    int lastMoveIndex_ = -1;
    CfwMoveResult lastMoveResult_ = CfwMoveResult::Failed;
    std::atomic<int> lastRequestResult_ {int(CfwMoveResult::Failed)};
};
