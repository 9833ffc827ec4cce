#include "planner/executeCFWOrder.h"

#include <QtDebug>

#include "camera/cameraSdk.h"
#include "app/ixState.h"

ExecuteCFWOrder::ExecuteCFWOrder(QObject* parent) : QThread(parent) { }

void ExecuteCFWOrder::run()
{
    // The target is set before this thread starts and not touched while it runs.
    const char order = char(ix.cfwTargetPos);
    if (sdk::SendOrder2KAVRINCFW(camHandle, &order, 1) != 0)
        qCritical("SendOrder2KAVRINCFW failure");
}
