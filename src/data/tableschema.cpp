#include "tableschema.h"
