#include "archive/zip_walker.h"
