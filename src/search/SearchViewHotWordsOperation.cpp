#include "search/SearchViewHotWordsOperation.h"

VYRO_MODEL_IMPL(SearchViewHotWordsOperation)
