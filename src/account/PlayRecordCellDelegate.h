// What a play-record row asks of its panel: play its record, or delete it.
#pragma once

#include "account/UserPlayRecordVideo.h"

#include <memory>

class PlayRecordCellDelegate {
public:
    virtual ~PlayRecordCellDelegate() = default;
    virtual void playCell(const std::shared_ptr<UserPlayRecordVideo> &record) = 0;
    virtual void deleteCell(const std::shared_ptr<UserPlayRecordVideo> &record) = 0;
};
