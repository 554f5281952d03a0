#include "enemies/AIMotorController.h"
