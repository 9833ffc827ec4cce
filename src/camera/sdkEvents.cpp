#include "camera/sdkEvents.h"

#include "camera/cameraSdk.h"
#include "app/logging.h"

extern "C" {
void pnp_Event_Out_Func(const char* id, unsigned int, unsigned int)
{
    writeLog("TARVO | %s | %s | Cam -  [%s]", __FILE__, __FUNCTION__, id ? id : "");
}

void pnp_Event_In_Func(const char* id, unsigned int, unsigned int)
{
    writeLog("TARVO | %s | %s | .....pnp_Event_In_Func......", __FILE__, __FUNCTION__);
    writeLog("TARVO | %s | %s | Cam +  [%s]", __FILE__, __FUNCTION__, id ? id : "");
}

void data_Event_Single_Func(const char* id, unsigned int)
{
    writeLog("TARVO | %s | %s | img +Single  [%s]", __FILE__, __FUNCTION__, id ? id : "");
}

void data_Event_Live_Func(const char* id, unsigned int)
{
    writeLog("TARVO | %s | %s img +Live  [%s]", __FILE__, __FUNCTION__, id ? id : "");
}

void pnpEventExFunc(unsigned int, const char*)
{
    writeLog("TARVO | %s | %s | .....pnpEventExFunc......", __FILE__, __FUNCTION__);
}

void transferEventErrorFunc(unsigned int, const char*)
{
    writeLog("TARVO | %s | %s | .....transferEventErrorFunc......", __FILE__, __FUNCTION__);
}
}

void registerSdkEventCallbacks()
{
    sdk::RegisterPnpEventOut(pnp_Event_Out_Func);
    sdk::RegisterPnpEventIn(pnp_Event_In_Func);
    sdk::RegisterDataEventSingle(data_Event_Single_Func);
    sdk::RegisterDataEventLive(data_Event_Live_Func);
    sdk::RegisterPnpEvent(pnpEventExFunc);
    sdk::RegisterTransferEventError(transferEventErrorFunc);
}
