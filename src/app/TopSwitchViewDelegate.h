// What the browse/player switch tells its owner: the tag of the button the user chose.
#pragma once

#include <QtGlobal>

class TopSwitchView;

class TopSwitchViewDelegate {
public:
    virtual ~TopSwitchViewDelegate() = default;
    virtual void topSwitchViewDidSelectType(TopSwitchView *, qint64 /*type*/) {}
};
