#pragma once
// SDK event callbacks: plug-in, unplug, plug-and-play, transfer error and the
// two frame-arrival events. They run on threads of the SDK; each writes its
// trace line there and posts the rest of its work to the GUI thread.

void registerSdkEventCallbacks();

extern "C" {
void pnp_Event_Out_Func(const char* id, unsigned int index, unsigned int reserved);
void pnp_Event_In_Func(const char* id, unsigned int index, unsigned int reserved);
void data_Event_Single_Func(const char* id, unsigned int frameLength);
void data_Event_Live_Func(const char* id, unsigned int frameLength);
void pnpEventExFunc(unsigned int event, const char* info);
void transferEventErrorFunc(unsigned int errorCode, const char* id);
}
