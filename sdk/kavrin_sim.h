/*
 * kavrin_sim.h - test functions of the simulated KAVRIN SDK.
 *
 * Only the simulated libkavrin.so exports these; a program resolves them by
 * name (the real SDK lacks them). Cameras are named by their id text as
 * GetKAVRINId reports it ("MODEL-SERIAL"). Results: 0 done (also when it
 * was so already), -1 failure: no such camera or a malformed argument, and for
 * kavrinSimPlug and kavrinSimUnplug also nothing to change (the camera is
 * already in, or out).
 *
 * Events raised here reach the registered callbacks on the library's event
 * thread, and only while the library's resources are initialised.
 */
#ifndef KAVRIN_SIM_H
#define KAVRIN_SIM_H

#include <stdint.h>

#include "kavrin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Plugs a known, unplugged camera back in: it shows in the next scan and the
 * plug-in callbacks fire. */
KAVRIN_EXPORT int kavrinSimPlug(const char* id);

/* Unplugs a camera: handles open on it fail from now on (a waiting frame read
 * returns at once), the live stream ends, the unplug callbacks fire. */
KAVRIN_EXPORT int kavrinSimUnplug(const char* id);

/* Plugs in a new camera described like one entry of the KAVRIN_SIM_CONFIG
 * list, e.g. {"profile":"colour-cmos","serial":"X2"}. It takes the next place
 * of that list: without a serial of its own it gets that place's "_N" suffix,
 * and its seed is that place's. Its id is copied to idOut (64 bytes) when
 * idOut is not null; an id already on the bus fails. */
KAVRIN_EXPORT int kavrinSimAttach(const char* cameraJson, char* idOut);

/* Raises the transfer-error callback with this code; the next dropFrames
 * frames of the camera (single or live) are lost as well. */
KAVRIN_EXPORT int kavrinSimTransferError(const char* id, uint32_t code, int dropFrames);

/* Holds the sensor at this temperature (degrees Celsius) whatever the cooler
 * does; hold = 0 hands the temperature back to the cooler model. */
KAVRIN_EXPORT int kavrinSimSetTemperature(const char* id, double celsius, int hold);

/* Pauses (1) or resumes (0) frame delivery: single frames stay in read-out
 * and live frames stop coming until resumed. */
KAVRIN_EXPORT int kavrinSimPauseFrames(const char* id, int paused);

/* Moves the simulated focuser: 0 is sharp, larger magnitudes widen the stars. */
KAVRIN_EXPORT int kavrinSimSetFocus(const char* id, double focusOffset);

/* How often a static scene (star field, hot pixels) of the camera was built
 * since the camera list was loaded: once at the first frame of each read mode,
 * again after each ReleaseKAVRINResource (and when more than four read modes
 * take turns). Re-opening the camera, restarting its stream or going back to a
 * read mode used before builds nothing. */
KAVRIN_EXPORT int kavrinSimSceneBuilds(const char* id);

/* The camera's sensor register at this address (I2C), 0 when never written
 * and not preset by the profile's "registers". */
KAVRIN_EXPORT int kavrinSimRegister(const char* id, uint16_t address);

/* The four values of the last SetKAVRINFineTone (all 0 before the first). */
KAVRIN_EXPORT int kavrinSimFineTone(const char* id, uint32_t* values);

/* Number of the library's long-lived threads running now: the event thread,
 * the exposure workers and the live producers (0 before the first
 * InitKAVRINResource and after ReleaseKAVRINResource; after a release from
 * inside a callback, once that callback has returned). The short-lived
 * workers that render one frame are not counted. */
KAVRIN_EXPORT int kavrinSimThreadCount(void);

/* Takes the camera's filter wheel off its port (plugged = 0) or puts it back
 * (1): unplugged, IsKAVRINCFWPlugged, SendOrder2KAVRINCFW and
 * GetKAVRINCFWStatus fail. */
KAVRIN_EXPORT int kavrinSimPlugWheel(const char* id, int plugged);

/* Makes the filter wheel stick (1) where it stands or is passing: orders are
 * accepted but it never arrives. 0 frees it and it goes on to its target. */
KAVRIN_EXPORT int kavrinSimStickWheel(const char* id, int stuck);

#ifdef __cplusplus
}
#endif

#endif /* KAVRIN_SIM_H */
