/*
 * Supplies the model implementation for one poster of the grid.
 */
#include "search/SearchViewResultOtherTemplateData.h"

VYRO_MODEL_IMPL(SearchViewResultOtherTemplateData)
