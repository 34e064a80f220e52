/*
 * Provides the model definitions for LibViewFilterItem, with no mapping of its own.
 */
#include "search/LibViewFilterItem.h"

VYRO_MODEL_IMPL(LibViewFilterItem)
