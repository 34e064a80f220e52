/*
 * Supplies the model implementation for one video of a programme.
 */
#include "search/SearchViewResultRelateItem.h"

VYRO_MODEL_IMPL(SearchViewResultRelateItem)
