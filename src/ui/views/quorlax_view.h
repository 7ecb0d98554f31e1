#pragma once

#include <QImage>
#include <QWidget>
#include <map>

#include "core/job/sheet_placement.h"
#include "core/view/view_state.h"
#include "ui/views/head_overlay.h"
#include "ui/views/view_renderer.h"

class QAction;
class QMenu;
class QPainter;

namespace quorlax {

class CQuorlaxDoc;
class COnePage;

// The graphic view: draws one page of the job list and lets the operator edit it.
class CQuorlaxView : public QWidget {
    Q_OBJECT
  public:
    // The right-button menu's resource number (object name "menu152").
    static constexpr int kMenuView = 152;
    // A left drag longer than this (pixels, either direction) selects by rectangle.
    static constexpr int kClickTolerance = 10;
    // A right press and release closer than this (pixels, both directions) opens the menu.
    static constexpr int kMenuTolerance = 2;

    explicit CQuorlaxView(CQuorlaxDoc& doc, QWidget* parent = nullptr);
    ~CQuorlaxView() override;

    // Shows page index of the job list (a negative or too large index shows page 0) and
    // repaints: zoomed to the page when it is small (IsSmallPage), the whole display area fitted
    // into the view otherwise.
    void ShowPage(int index);
    // Fits the display area into the view.
    void FitToView();
    // Zooms the shown page to fill the view (the display area with no page shown). Not drawn
    // until the next redraw.
    void ZoomToPage();
    // Repaints at once.
    void Redraw();
    int CurrentPage() const { return currentPage_; }
    // Where the view looks: its size as of the last fit, its zoom and pan.
    const ViewState& View() const { return view_; }
    // Zooms by factor keeping the plot point under pixel (x, y) in place (a wheel step), and
    // repaints.
    void ZoomAt(int x, int y, double factor);

    // The view's commands by number (1106..1114, 1119, 1122, 1123; see ViewCommands); nullptr
    // for any other.
    QAction* CommandAction(int id) const;
    // The right-button menu (menu 152).
    QMenu* ContextMenu() const { return menu_; }
    // Runs a view command by number on the page shown (RunViewCommand) and repaints when it
    // changed the page; unknown numbers do nothing.
    void RunCommand(int id);

    // The head's cross-hair and the worked part of the first page (the one a job works).
    CHeadOverlay& Overlay() { return overlay_; }
    // A new head position: draws the strokes worked since the last one into the buffer and
    // repaints only them and the cross-hair's old and new place.
    void ShowHead(bool linkUp, int32_t x, int32_t y);
    // Where the cross-hair is drawn now (empty when it is not).
    QRect MarkerRect() const;
    // Where the cut of an aligned sheet lands, seen from the drawing: page's curves through
    // the map (plot units to plot units), drawn over that page in a colour of its own while it
    // is shown. A null page draws nothing.
    void SetLanding(const COnePage* page, const Affine2& map);
    static constexpr uint32_t kLandingPixel = 0xFFD000D0u;

    // The drawing of the current state, as the last redraw left it (tests, screenshots): the
    // view's size times the device pixel ratio, which the image carries.
    const QImage& Buffer() const { return buffer_; }
    // Where the legend of the tool colours is painted (empty when no page is shown).
    QRect LegendRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void PaintLanding(QPainter& painter);
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    struct BufferState {
        bool valid = false;
        double scale = 0.0;
        int offsetX = 0;
        int offsetY = 0;
        int viewHeight = 0;
    };

    void CreateActions();
    // The shown page after resetting CurrentPage into range; nullptr with no pages.
    const COnePage* ResolvePage();
    // Draws the whole buffer anew.
    void RenderAll();
    // After a change of the pan offsets only: reuses the buffer shifted and draws the strips
    // that came into view.
    void RenderPanned();
    bool CanShift(const COnePage* page) const;
    DrawOptions Options() const;
    // The device pixels per view pixel the buffer is drawn at, and the mapping for it.
    double BufferRatio() const;
    QSize BufferSize() const;
    // The view mapped for the buffer's pixels.
    ViewState BufferView() const;
    // Sets the scale and offsets to the operator's last choice (pageZoom_).
    void ApplyZoom();
    // The rectangle of the buffer, in view pixels, that holds the buffer pixels r.
    QRect ViewRectOf(const QRect& r) const;
    void PaintLegend(QPainter& painter) const;
    // Over a sheet a layout made: the sheet's outline, the length its parts use and their
    // density, as the layout noted them.
    void PaintSheetNote(QPainter& painter) const;
    QRect BandRect(int x, int y) const;
    void PaintNow();

    CQuorlaxDoc& doc_;
    int currentPage_ = 0;

    int Selecting = 0;
    int Panning = 0;
    int PressX = 0;
    int PressY = 0;
    int RightPressX = 0;
    int RightPressY = 0;
    int LastX = 0;
    int LastY = 0;

    std::map<int, QAction*> actions_;
    QMenu* menu_ = nullptr;
    CViewRenderer renderer_;
    CHeadOverlay overlay_;
    const COnePage* landingPage_ = nullptr;
    Affine2 landing_;
    QImage buffer_;
    BufferState state_;
    // The shown page's curve bounds as of the last full drawing, for the pan strips.
    std::vector<CurveBox> boxes_;
    ViewState view_;
    // The device pixel ratio the renderer's digits were made for (0: not made yet).
    double glyphRatio_ = 0.0;
    // The operator's last choice of zoom, kept over a resize: the page zoomed, or the table.
    bool pageZoom_ = false;
    bool boxesCurrent_ = false;
    // Set when the next paint only shows the buffer (our own redraws and the rubber band);
    // any other paint request draws anew, as the page may have changed under the view.
    bool bufferCurrent_ = false;
    // Where the cross-hair was last painted: its mapping follows the tool the job works, so
    // the place it has now may not be where it was drawn.
    QRect markerPainted_;
};

}  // namespace quorlax
