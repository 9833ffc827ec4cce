#include "planner/cfwControl.h"

#include <QCoreApplication>
#include <QListView>
#include <QtDebug>

#include <cmath>

#include "app/ixState.h"
#include "app/logging.h"
#include "camera/cameraSdk.h"
#include "planner/cfwSetup.h"
#include "planner/executeCFWOrder.h"
#include "ui_cfwControl.h"
#include "window/tarvo.h"

namespace {
// Slots a wheel can report as one order byte after '0'.
constexpr int kMaxReportedSlot = 255 - '0';
}  // namespace

CFWControl::CFWControl(QWidget* parent) : QDialog(parent), ui(new Ui::CFWControl)
{
    ui->setupUi(this);
    setFixedSize(size());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    stepTimer_.setTimerType(Qt::PreciseTimer);  // 100 steps must make the 28 s, not 5 % less
    stepTimer_.setInterval(kStepMs);
    connect(&stepTimer_, &QTimer::timeout, this, &CFWControl::stepMove);
}

CFWControl::~CFWControl()
{
    stepTimer_.stop();
    delete ui;
    // The setup dialog is this dialog's child; it goes here, and its
    // process-wide pointer with it.
    delete cfwSetup;
    cfwSetup = nullptr;
}

CfwMoveResult CFWControl::requestPosition(int index)
{
    if (!positionsLoaded)
        return CfwMoveResult::Ignored;
    const quint64 ticket = ++nextTicket_;
    if (moveActive_) {
        // Asked for from inside a move's event processing: it runs once that
        // move has ended, and only the latest such request is kept.
        if (pendingTicket_)
            finished_.insert(pendingTicket_, CfwMoveResult::Superseded);
        pendingIndex_ = index;
        pendingTicket_ = ticket;
    } else {
        startMove(index, ticket);
    }
    // The move runs on timers; this caller returns once its own move has ended.
    while (!finished_.contains(ticket))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const CfwMoveResult result = finished_.take(ticket);
    lastRequestResult_.store(int(result));
    return result;
}

void CFWControl::startMove(int index, quint64 ticket)
{
    // The order thread reads the target when it starts: while an earlier order
    // is still with the SDK, the target stays and this move is not made.
    ExecuteCFWOrder* order = mainWindow ? mainWindow->cfwOrderThread : nullptr;
    if (order && order->isRunning()) {
        writeLog("TARVOWARNING | %s | %s | the previous filter-wheel order has not returned", "cfwControl",
                 "startMove");
        currentTicket_ = ticket;
        moveIndex_ = index;
        finishMove(CfwMoveResult::Failed);
        return;
    }
    moveActive_ = true;
    progressStarted_ = false;
    waitingForOrder_ = false;
    currentTicket_ = ticket;
    moveIndex_ = index;
    ix.cfwTargetPos = uint8_t('0' + index);
    // The main window checks the camera and sends the order; it starts the
    // progress only when it did.
    emit changeCFWPosition();
    if (!progressStarted_)
        finishMove(CfwMoveResult::Failed);
}

void CFWControl::runMoveProgress()
{
    progressStarted_ = true;
    ui->label_curFilterPos->setText(tr("Moving ..."));
    ui->label_curFilterName->setText(QStringLiteral("-"));
    step_ = 0;
    ui->progressBar_cfwRunning->setValue(0);
    stepTimer_.start(kStepMs);
}

void CFWControl::stepMove()
{
    if (waitingForOrder_) {
        // The order thread is waited for with events served, and not forever.
        ExecuteCFWOrder* order = mainWindow ? mainWindow->cfwOrderThread : nullptr;
        orderWaitedMs_ += stepTimer_.interval();
        if (!order || order->isFinished() || !order->isRunning()) {
            CfwMoveResult result = CfwMoveResult::Arrived;
            if (ix.cfwMoving == 1)
                result = order && order->orderResult() != 0 ? CfwMoveResult::Failed : CfwMoveResult::TimedOut;
            else if (uint8_t(ix.cfwStatus[0]) != ix.cfwTargetPos)
                result = CfwMoveResult::Failed;  // stopped from outside before it arrived
            finishMove(result);
        } else if (orderWaitedMs_ >= kOrderWaitMs) {
            qCritical("SendOrder2KAVRINCFW did not return");
            finishMove(CfwMoveResult::Failed);
        }
        return;
    }
    if (ix.cfwMoving == 0) {
        endSteps();
        return;
    }
    // A refused order moves nothing: once the poll has had its turn, the move ends.
    ExecuteCFWOrder* order = mainWindow ? mainWindow->cfwOrderThread : nullptr;
    if (step_ >= 1 && order && order->isFinished() && order->orderResult() != 0) {
        endSteps();
        return;
    }
    if (++step_ >= kSteps) {
        endSteps();
        return;
    }
    ui->progressBar_cfwRunning->setValue(step_);
}

void CFWControl::endSteps()
{
    ui->progressBar_cfwRunning->setValue(100);
    emit endCFWProgress();
    if (ix.cfwMoving == 1) {
        ui->label_curFilterPos->setText(tr("-"));
        ui->label_curFilterName->setText(QStringLiteral("-"));
    } else {
        const int idx = int(static_cast<signed char>(ix.cfwStatus[0])) - '0';
        if (idx < 0 || idx >= ix.filterNames.size()) {
            qCritical().noquote() << QStringLiteral("Filter wheel Index illeagal   curIndex=[%1]  count=[%2]")
                                         .arg(idx)
                                         .arg(ix.filterNames.size());
        } else {
            ui->label_curFilterPos->setText(QString::number(idx + 1));
            ui->label_curFilterName->setText(ix.filterNames.at(idx));
        }
    }
    // The move ends once the order thread has ended; the timer now checks it often.
    waitingForOrder_ = true;
    orderWaitedMs_ = 0;
    stepTimer_.start(10);
    stepMove();
}

void CFWControl::finishMove(CfwMoveResult result)
{
    stepTimer_.stop();
    waitingForOrder_ = false;
    moveActive_ = false;
    lastMoveIndex_ = moveIndex_;
    lastMoveResult_ = result;
    finished_.insert(currentTicket_, result);
    if (pendingTicket_) {
        const int index = pendingIndex_;
        const quint64 ticket = pendingTicket_;
        pendingIndex_ = -1;
        pendingTicket_ = 0;
        startMove(index, ticket);
    }
}

void CFWControl::fillPositionCombo()
{
    QComboBox* combo = ui->comboBox_cfwPos;
    // Filling moves nothing.
    disconnect(combo, SIGNAL(currentIndexChanged(int)), nullptr, nullptr);
    combo->clear();
    for (int i = 0; i < ix.cfwSlotsNum && i < ix.filterNames.size(); ++i)
        combo->addItem(ix.filterNames.at(i));
    if (combo->count() > 0)
        combo->setView(new QListView(combo));
    positionsLoaded = true;
    connect(combo, SIGNAL(currentIndexChanged(int)), this, SLOT(on_comboBox_cfwPos_currentIndexChanged(int)));
}

void CFWControl::on_comboBox_cfwPos_currentIndexChanged(int index)
{
    if (index >= 0)
        requestPosition(index);
}

void CFWControl::on_pushButton_setupCFW_clicked()
{
    if (!cfwSetup)
        return;
    cfwSetup->show();
    cfwSetup->loadFilterTable();
}

int CFWControl::readWheelPosition()
{
    // The port reads as the character code of the position; a failed read
    // (4294967295) or a value no order byte can have is no position.
    const double v = sdk::GetKAVRINParam(camHandle, CONTROL_CFWPORT);
    if (!std::isfinite(v) || v < '0' || v > '0' + kMaxReportedSlot) {
        writeLog("TARVOWARNING | %s | %s | GetKAVRINParam() CONTROL_CFWPORT = %.0f is no wheel position", "cfwControl",
                 "readWheelPosition", v);
        return -1;
    }
    return int(v) - '0';
}

void CFWControl::selectWheelPosition(int pos)
{
    QComboBox* combo = ui->comboBox_cfwPos;
    if (pos != combo->currentIndex())
        combo->setCurrentIndex(pos < combo->count() ? pos : -1);
    else if (pos >= 0)
        requestPosition(pos);
}

void CFWControl::camera_connected()
{
    if (!ix.canCFW)
        return;
    fillPositionCombo();
    const int pos = readWheelPosition();
    writeLog("KAVRINTARVO | %s | %s | GetCFWStatus GetKAVRINParam() CONTROL_CFWPORT", "cfwControl", "connected");
    selectWheelPosition(pos);
}

void CFWControl::filterNames_updated()
{
    QComboBox* combo = ui->comboBox_cfwPos;
    const int count = combo->count();
    for (int i = 0; i < ix.cfwSlotsNum && i < ix.filterNames.size(); ++i) {
        if (i < count)
            combo->setItemText(i, ix.filterNames.at(i));
        else
            combo->addItem(ix.filterNames.at(i));
    }
    // Removing the current item announces the new one like a user's choice.
    for (int i = count - 1; i >= ix.cfwSlotsNum && i >= 0; --i)
        combo->removeItem(i);
    selectWheelPosition(readWheelPosition());
}

int CFWControl::curCFWPos_changed(int dstIndex)
{
    QComboBox* combo = ui->comboBox_cfwPos;
    CfwMoveResult result;
    if (dstIndex < 0 || dstIndex >= combo->count()) {
        qCritical().noquote() << QStringLiteral("index %1 out of range").arg(dstIndex);
        result = CfwMoveResult::Ignored;
    } else if (dstIndex != combo->currentIndex()) {
        combo->setCurrentIndex(dstIndex);
        result = lastRequestResult();
    } else if (lastMoveIndex_ == dstIndex && lastMoveResult_ == CfwMoveResult::Arrived && !moveActive_) {
        // Already there: nothing moves.
        result = CfwMoveResult::Arrived;
    } else {
        // Shown as current, but the wheel never reported it: a plan must not
        // take frames through a filter it is not at.
        result = requestPosition(dstIndex);
    }
    lastRequestResult_.store(int(result));
    return int(result);
}
