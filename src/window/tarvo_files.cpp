// Save-as routes, snapshots, calibration frames and video.
#include "window/tarvo.h"

// Not built yet: these bodies are filled in with their features.
void TARVO::saveAsFIT() { }
void TARVO::saveAsBMP() { }
void TARVO::saveAsJPG() { }
void TARVO::saveAsTIF() { }
void TARVO::saveAsPNG() { }
void TARVO::openFolder() { }
void TARVO::saveSnapShot() { }
void TARVO::saveSnapShot2Image() { }
void TARVO::saveCal2Image() { }
void TARVO::openVideo() { }
void TARVO::displayVideoImage() { }
void TARVO::saveVideo() { }
void TARVO::saveImage2Video() { }

void TARVO::endPendingLiveSaves()
{
    // The request belonged to the thread that is gone; the next thread would
    // serve it to nobody.
    ix.saveRequest = 0;
}
