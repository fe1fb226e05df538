#include "archive/decompressors.h"
