/*
 * Starting needs a descriptor already owned by a shared_ptr, as create() returns.
 */
#include "NetworkModel/ZELKRequestOperation.h"

#include "NetworkModel/NetworkModel.h"

void ZELKRequestOperation::startOperation() {
    NetworkModel::sharedModel().requestWithOperation(shared_from_this());
}
