// The one-line row of the channel tree: an optional icon and the node's name. The icon shows
// the node's first URL in the normal look and its second, when there is one, in the marked
// look, at the size of the picture that arrives.
#pragma once

#include "uikit/CocoaXIBCell.h"
#include "uikit/WebCacheImageViewDelegate.h"

#include <QColor>

#include <memory>

class ElidedLabel;
class TreeData;
class WebCacheImageView;

class TreeSingleCell : public CocoaXIBCell, public WebCacheImageViewDelegate {
    Q_OBJECT
public:
    static double height() { return 23; }
    static QColor titleColor() { return QColor(51, 51, 51); }

    explicit TreeSingleCell(QWidget *parent = nullptr);
    ~TreeSingleCell() override;

    void initCell() override;
    virtual void setContent(const std::shared_ptr<TreeData> &data);
    virtual void setNormalStatus();
    virtual void setSelectedStatus();
    bool isSelectedStatus() const { return m_selected; }

    std::shared_ptr<TreeData> data() const { return m_data; }
    ElidedLabel *title() const { return m_title; }
    WebCacheImageView *icon() const { return m_icon; }
    QSize iconSize() const { return m_iconSize; }

    void imageViewDownloadImageSuccessed(WebCacheImageView *imageView, const QImage &image,
                                         const QByteArray &data) override;
    void imageViewDownloadImageFailed(WebCacheImageView *) override {}

protected:
    void resizeEvent(QResizeEvent *event) override;
    virtual void layoutContent();
    static void setTextColor(QWidget *label, const QColor &color);
    // Where the title and the icon lie: the band of the first line.
    virtual QRect titleBand() const;

private:
    void loadIcon(qsizetype index);

    std::shared_ptr<TreeData> m_data;
    ElidedLabel *m_title;
    WebCacheImageView *m_icon;
    QSize m_iconSize;
    bool m_selected = false;
};
