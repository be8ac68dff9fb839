#include "app/ProjectInc.h"
