// Camera connect and disconnect, window title and the connection slots.
#include "tarvo.h"

// Not built yet: these bodies are filled in with their features.
void TARVO::showCameraChooser() {}
void TARVO::camera_connected() {}
void TARVO::camera_disconnected() {}
