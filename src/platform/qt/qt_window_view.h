#pragma once

#include "media/gif/live_pictures.h"
#include "platform/resources.h"
#include "platform/window_model.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

namespace zindle::platform::qt {

class QtWebViews;

// Shows one window model as a frameless top-level widget and turns real input into model
// events. Pictures, images and labels are painted in stacking order; list boxes and text
// boxes are child widgets, so they stay above the painted controls and are stacked only
// among themselves. Web views are child widgets too (made by QtWebViews); one shows only
// while its control is visible and its page has loaded. Model coordinates are pixels. A
// control placed on a container is positioned from it, clipped to it, and hidden or
// disabled with it.
//
// Input: mouse events go to the topmost visible, enabled control under the mouse (and
// stay with the pressed control until the buttons are up); Click is a left press and
// release on the same control. Keys arrive as KeyDown with Windows virtual-key codes,
// named after the control that has the focus: the text box being typed in, otherwise the
// picture box that took the last press (the outermost picture box under it), otherwise
// nothing (an empty name: the window). A close request from the desktop is
// refused and reported to the model (Window::CloseRequestedByUser).
//
// The model must outlive the view. Input handlers run the model's onEvent directly: an
// owner that wants to destroy the view from there must use deleteLater().
class QtWindowView final : public QWidget {
    Q_OBJECT

public:
    QtWindowView(Window& model, const Resources& resources, QWidget* parent = nullptr);
    ~QtWindowView() override;
    QtWindowView(const QtWindowView&) = delete;
    QtWindowView& operator=(const QtWindowView&) = delete;

    // Pictures with negative ids are drawn from here (the animated players' frames).
    void SetLivePictures(const media::LivePictures* live) { live_ = live; }
    // The web views of this window's WebView controls. They are told when this window has
    // painted its first frame: the web engine never starts before it.
    void SetWebViews(QtWebViews* web);

    // Brings the widget in line with the model and repaints the controls that changed;
    // returns at once when the model's revision has not moved. Every change of the model
    // schedules it (once per burst of changes, from the event loop).
    void Sync();

    Window& Model() { return model_; }
    // The child widget that shows a list box, text box or web view; nullptr for painted
    // controls (and for a web view not made yet).
    QWidget* WidgetFor(const Control& control) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What was last put on a child widget, so only model changes reach it and a user's
    // own scrolling or typing is not undone by unrelated changes.
    struct Shown {
        bool valid = false;
        Geometry geom{};
        QRect inside;  // the part not cut off by containers, in the widget's coordinates
        bool visible = false;
        bool enabled = true;
        double fontSize = 0;
        bool fontBold = false;
        Rgb fore = 0;
        Rgb back = 0;
        std::string toolTip;
        std::vector<std::string> lines;
        int topIndex = -1;
        int listIndex = -1;
        std::string text;
        int maxLength = -1;
        std::uint64_t focusRequests = 0;
    };
    struct Child {
        Control* control = nullptr;
        QWidget* widget = nullptr;  // QListWidget or QLineEdit, owned by this widget
        QWidget* input = nullptr;   // where its mouse events arrive
        Shown shown;
    };

    // A web view's widget, which QtWebViews owns and may destroy.
    struct WebChild {
        Control* control = nullptr;
        QPointer<QWidget> widget;
        Shown shown;
    };

    void SyncWindow();
    void SyncShape();
    void SyncChildren();
    void SyncWeb(WebChild& child);
    // Geometry, clipping by the containers and visibility of a child widget.
    void SyncPlace(QWidget* w, const Control& c, Shown& s, bool mayShow);
    void SyncList(Child& child);
    void SyncText(Child& child);
    void SyncCommon(Child& child);
    void SyncChildOrder();
    Child& AddChild(Control& control);
    Child* ChildFor(const QObject* object);
    Child* ChildFor(const Control& control);

    // Where a control paints: its rectangle inside its containers (empty for a control
    // without a size, which paints its picture whole).
    QRect PaintedBounds(const Control& control) const;
    // Asks Qt to repaint what changed since the last sync (or everything).
    void RepaintChanged(bool everything);
    void PaintControl(QPainter& painter, const Control& control);
    void PaintLive(QPainter& painter, int id, const QRect& rect);
    void PaintContent(QPainter& painter, const Control& control, const QRect& rect);
    // Picture `id` for a device of `ratio` screen pixels per layout pixel.
    const QPixmap& PictureFor(int id, double ratio);

    // Whether the control shows at `pos` (inside itself and its containers, all visible).
    static bool Reaches(const Control& control, const QPointF& pos);
    Control* ControlAt(const QPointF& pos) const;
    // Positions are in this widget's coordinates.
    void Press(Control* control, const QPointF& pos, Qt::MouseButton button, bool doubleClick);
    void Release(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons stillHeld);
    void Move(Control* control, const QPointF& pos, Qt::MouseButtons held);
    void KeyDown(const Control* control, const QKeyEvent& event);
    // The picture box a press on `control` gives the focus to: the outermost picture box
    // among itself and its containers; nullptr when there is none (the window keeps the keys).
    static const Control* FocusPictureOf(const Control& control);
    void BeginUserMove();
    void Raise(EventKind kind, const Control& control, const QPointF& pos, int button);

    Window& model_;
    const Resources& resources_;
    const media::LivePictures* live_ = nullptr;
    QTimer syncTimer_;
    std::optional<std::uint64_t> shownRevision_;
    bool syncing_ = false;

    // Window properties last applied.
    std::optional<std::string> shownCaption_;
    std::optional<Geometry> shownGeom_;
    std::optional<bool> shownVisible_;
    std::optional<WindowState> shownState_;
    std::optional<bool> shownTopMost_;
    std::optional<bool> shownInTaskbar_;
    std::optional<double> shownOpacity_;
    std::optional<bool> shownTakesFocus_;
    std::optional<std::pair<bool, std::vector<ShapeRect>>> shownShape_;
    std::uint64_t shownMoveRequests_ = 0;
    std::uint64_t shownRaiseRequests_ = 0;
    // The user drags the window (asked for by the game on a press of its background).
    bool userMoving_ = false;
    bool draggingSelf_ = false;
    QPoint dragOffset_;

    // What each painted control looked like at the last sync.
    struct Painted {
        std::uint64_t revision = 0;
        QRect bounds;
        bool visible = false;
    };
    std::unordered_map<const Control*, Painted> painted_;

    std::vector<Child> children_;
    std::vector<WebChild> webChildren_;
    QPointer<QtWebViews> web_;
    bool firstFramePainted_ = false;
    std::vector<QWidget*> childOrder_;
    std::unordered_map<int, QPixmap> pictures_;
    // The same pictures with twice the pixels each way (empty where the set has none).
    static constexpr double kFineRatio = Resources::kFineDensity;
    std::unordered_map<int, QPixmap> finePictures_;

    // The control that took the last press keeps the mouse until every button is up.
    Control* pressed_ = nullptr;
    bool pressedByDoubleClick_ = false;
    // The picture box that has the keyboard focus while no text box has it.
    const Control* focusPicture_ = nullptr;
};

}  // namespace zindle::platform::qt
