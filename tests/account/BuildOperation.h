// A table column of account tests: makes the operation under test for a delegate. Declared
// once for the folder, as the folder's test files may compile in one batch.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacJsonHttpOperation.h"

#include <QMetaType>
#include <QObject>

#include <functional>
#include <memory>

using BuildOperation = std::function<std::shared_ptr<MacJsonHttpOperation>(QObject *)>;
Q_DECLARE_METATYPE(BuildOperation)
