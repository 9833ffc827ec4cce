/*
 * Holds the program's single instance of the shared focus measurement.
 */
#include "image/focusStats.h"

FocusStats focusStats;
