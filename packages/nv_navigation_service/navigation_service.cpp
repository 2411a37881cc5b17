#include "navigation_service.h"
