/*
 * Supplies the model code behind the poster class through one macro.
 */
#include "search/LibViewTypeItem.h"

VYRO_MODEL_IMPL(LibViewTypeItem)
