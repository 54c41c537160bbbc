#include "engine/app_host.h"
