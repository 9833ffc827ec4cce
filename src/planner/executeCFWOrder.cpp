#include "planner/executeCFWOrder.h"

#include <QtDebug>

#include "app/ixState.h"
#include "camera/cameraSdk.h"

ExecuteCFWOrder::ExecuteCFWOrder(QObject* parent) : WorkerThread(parent) { }

void ExecuteCFWOrder::run()
{
    // The target is set before this thread starts and not touched while it runs.
    const char order = char(ix.cfwTargetPos);
    const uint32_t result = sdk::SendOrder2KAVRINCFW(camHandle, &order, 1);
    result_.store(result, std::memory_order_release);
    if (result != 0)
        qCritical("SendOrder2KAVRINCFW failure");
}
