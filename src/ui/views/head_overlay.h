#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>

#include "core/job/job_track.h"
#include "core/view/view_state.h"

class QPainter;

namespace quorlax {

// What the graphic view draws over the page while the machine is linked: the head's position
// as a cross-hair, and during a job the worked part of the page in a progress colour. The
// cross-hair is painted over the buffer at every paint; the worked strokes go into the buffer,
// so that a new position only costs the strokes worked since the last one.
class CHeadOverlay {
  public:
    // Half the cross-hair's arm, in pixels.
    static constexpr int kArm = 7;
    // 0xFFRRGGBB: a colour no curve type uses by default, and a dim grey for the worked part.
    static constexpr uint32_t kMarkerPixel = 0xFFFF8C00u;
    static constexpr uint32_t kWorkedPixel = 0xFFA0A0A0u;

    // Whether the cross-hair is drawn at all (the operator's display choice).
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }

    // The mapping of the page shown when no job runs.
    void SetIdleMapping(const HeadMapping& mapping) { idle_ = mapping; }
    // The running job's track (null when none); the view draws it on the first page of the list,
    // the one a job works.
    void SetTrack(std::shared_ptr<const CJobTrack> track) {
        track_ = std::move(track);
        drawn_ = 0;
    }
    const CJobTrack* Track() const { return track_.get(); }

    void SetHead(bool linkUp, int32_t x, int32_t y) {
        linkUp_ = linkUp;
        headX_ = x;
        headY_ = y;
    }

    // The pixel of the head on the view, and the rectangle the cross-hair covers there (empty
    // when it is not drawn).
    bool MarkerPixel(const ViewState& view, int& x, int& y) const;
    QRect MarkerRect(const ViewState& view) const;
    void PaintMarker(QPainter& painter, const ViewState& view) const;

    // Draws every worked stroke into a buffer drawn anew.
    void DrawAllWorked(QImage& buffer, const ViewState& view);
    // Draws the strokes already in the buffer again within clip (a strip drawn anew).
    void DrawDrawn(QImage& buffer, const ViewState& view, const QRect& clip) const;
    // Draws the strokes worked since the last drawing; returns the rectangle they cover.
    QRect DrawNewlyWorked(QImage& buffer, const ViewState& view);

  private:
    QRect DrawWorked(QImage& buffer, const ViewState& view, const QRect& clip, double from,
                     double to) const;

    bool enabled_ = true;
    bool linkUp_ = false;
    int32_t headX_ = 0;
    int32_t headY_ = 0;
    HeadMapping idle_;
    std::shared_ptr<const CJobTrack> track_;
    double drawn_ = 0;  // worked length already in the buffer
};

}  // namespace quorlax
