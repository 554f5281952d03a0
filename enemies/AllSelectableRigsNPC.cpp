#include "enemies/AllSelectableRigsNPC.h"
