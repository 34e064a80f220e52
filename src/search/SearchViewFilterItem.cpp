/*
 * Supplies the model implementation for one choice of a filter.
 */
#include "search/SearchViewFilterItem.h"

VYRO_MODEL_IMPL(SearchViewFilterItem)
