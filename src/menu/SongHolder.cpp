#include "menu/SongHolder.h"

// The controller's operations arrive with the main menu.
