#include "dbfstructure.h"
