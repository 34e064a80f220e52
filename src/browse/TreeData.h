// One node of a channel's tree as the service describes it (row type, what a click plays, path,
// texts, ids, icon URLs), plus what the client keeps of it: the children loaded so far, the
// last page asked for, and whether the last page has arrived.
#pragma once

#include "NetworkModel/Classes/deprecated/mapping/MacRestAutoMappingObject.h"

class LHSafeMutableArray;

class TreeData : public MacRestAutoMappingObject {
    VYRO_MODEL(TreeData, MacRestAutoMappingObject)
    VYRO_TEXT(type, setType)
    VYRO_TEXT(jumpType, setJumpType)
    VYRO_TEXT(nodePath, setNodePath)
    VYRO_TEXT(nodeName, setNodeName)
    VYRO_TEXT(nodeDesc, setNodeDesc)
    VYRO_NUMBER(videoId, setVideoId)
    VYRO_NUMBER(cameraId, setCameraId)
    VYRO_LIST(icon, setIcon)
    VYRO_NUMBER(isExpandable, setIsExpandable)
    VYRO_LIST(children, setChildren)
    VYRO_INTEGER(pageCount, setPageCount)
    VYRO_FLAG(isEnd, setIsEnd)
public:
    static constexpr const char *kTypeSingle = "single";
    static constexpr const char *kTypeDouble = "double";

    static std::shared_ptr<RestObjectMapping> makeObjectMapping(const ModelClass &self);

    // The loaded children (null while not loaded).
    std::shared_ptr<LHSafeMutableArray> childList() const { return children().safeList(); }
    void setChildList(const std::shared_ptr<LHSafeMutableArray> &list);
    qint64 childCount() const;
    std::shared_ptr<TreeData> childAt(qint64 index) const;
    // A node whose video id is below 1 (or missing) is a group, not something to play.
    bool isGroup() const { return videoId().integer() < 1; }
    bool expandable() const { return isExpandable().flag(); }
    // The icon URLs, in order (the first for the normal look, the second for the marked).
    QStringList iconUrls() const { return icon().texts(); }
};
