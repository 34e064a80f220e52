// What the definition popup reports: the entry the user picked.
#pragma once

#include <memory>

class PlayerDefinitionView;
class VideoSource;

class PlayerDefinitionViewDelegate {
public:
    virtual ~PlayerDefinitionViewDelegate() = default;
    virtual void playerDefinitionView(PlayerDefinitionView *,
                                      const std::shared_ptr<VideoSource> &) {}
};
