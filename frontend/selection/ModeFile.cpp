#include "frontend/selection/ModeFile.h"
