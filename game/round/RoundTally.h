#pragma once
// Moved to the round rules library, which the simulator and the server share.
#include "roundcore/RoundTally.h"
