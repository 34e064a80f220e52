// Shows one media core's video at a time: the core's renderer draws each frame in software
// on a thread of its own, and the view paints the latest one. Black while the engine hides
// the picture (around loading, errors and stops) and before the first frame.
#pragma once

#include "player/QKPlayer.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class QKPlayerRenderer;

class QKVideoPlayerLayerView : public QWidget {
    Q_OBJECT
public:
    explicit QKVideoPlayerLayerView(QWidget *parent = nullptr);
    ~QKVideoPlayerLayerView() override;

    // Shows `player`, dropping the one shown before. Its renderer is made once the core has
    // started, so a core still starting holds nothing up here.
    void setPlayer(QKPlayer *player);
    QKPlayer *player() const { return m_player; }

    // While hidden the view draws black instead of the video, and forgets the frame it had:
    // what shows next is a frame drawn after.
    void setPlayerHidden(bool hidden);
    bool isPlayerHidden() const { return m_playerHidden; }
    bool hasRenderer() const { return m_renderer != nullptr; }
    // The latest frame the renderer handed over; null before the first and while hidden.
    QImage currentFrame() const { return m_frame; }

signals:
    // A frame of the core was painted with the picture shown, or painted for the first
    // time once the picture was hidden no more (what start-up measurements wait for).
    void videoFrameDrawn();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void attachRenderer();
    void dropRenderer();
    void takeFrame(const QImage &frame, quint64 renderer);
    QSize targetSize() const;

    QPointer<QKPlayer> m_player;
    std::unique_ptr<QKPlayerRenderer> m_renderer;
    // Counts the renderers made, so a frame posted by one dropped since is told apart.
    quint64 m_renderers = 0;
    QImage m_frame;
    bool m_playerHidden = false;
    // A frame came and has not been painted with the picture shown yet.
    bool m_frameUnseen = false;
};
