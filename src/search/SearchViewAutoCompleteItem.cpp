/*
 * Implements the suggestion model, which adds no mapping rules here.
 */
#include "search/SearchViewAutoCompleteItem.h"

VYRO_MODEL_IMPL(SearchViewAutoCompleteItem)
