#include "enemies/RigsSelectionController.h"
