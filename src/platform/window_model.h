#pragma once
// Windows as models: a window is a set of named controls with the properties the game
// code sets. A renderer shows the model as a real window and turns real input into
// events on it; tests and the state dump read the model directly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zindle::platform {

enum class ControlKind { Picture, Image, Label, ListBox, TextBox, WebView };

const char* KindName(ControlKind kind);

struct Geometry {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// 0x00RRGGBB
using Rgb = std::uint32_t;

// The plain colours the game's texts take (own and others' scores, names, totals).
inline constexpr Rgb kRed = 0xFF0000;
inline constexpr Rgb kGreen = 0x00FF00;
inline constexpr Rgb kYellow = 0xFFFF00;
inline constexpr Rgb kBlack = 0x000000;

class Window;

class Control {
public:
    Control(Window& owner, std::string base, int index, ControlKind kind);

    // "Sysmsg(0)" for a member of a control array, "Location" otherwise.
    const std::string& Name() const { return name_; }
    const std::string& Base() const { return base_; }
    int Index() const { return index_; }  // -1 when the control is not in an array
    ControlKind Kind() const { return kind_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    const Geometry& Geom() const { return geom_; }
    void Move(double left, double top);
    void Resize(double width, double height);
    void SetGeometry(const Geometry& g);
    int Picture() const { return picture_; }  // resource id, 0 = none
    void SetPicture(int id);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool s);
    // The part of the picture the control shows, in the picture's pixels; a source with
    // no size means the whole picture.
    const Geometry& PictureSource() const { return source_; }
    void SetPictureSource(const Geometry& g);
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string c);
    Rgb ForeColor() const { return fore_; }
    void SetForeColor(Rgb c);
    Rgb BackColor() const { return back_; }
    void SetBackColor(Rgb c);
    double FontSize() const { return fontSize_; }
    void SetFontSize(double pt);
    bool FontBold() const { return fontBold_; }
    void SetFontBold(bool b);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);
    const std::string& ToolTip() const { return toolTip_; }
    void SetToolTip(std::string t);

    // List boxes.
    const std::vector<std::string>& Lines() const { return lines_; }
    void AddLine(std::string line);
    void Clear();
    // Replaces every line; the selection and the top line stay where they still fit.
    void SetLines(std::vector<std::string> lines);
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int i);
    // The selected line, -1 when none is.
    int ListIndex() const { return listIndex_; }
    void SetListIndex(int i);

    // Text boxes.
    const std::string& Text() const { return text_; }
    void SetText(std::string t);
    // The most characters the user may type into the box; 0 for no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n);
    // Asks the renderer to give the control the keyboard focus, a text box with its caret
    // after the last character; the count tells the renderer a new request has come.
    std::uint64_t FocusRequests() const { return focusRequests_; }
    void RequestFocus();

    // A control placed on another (the table picture) has its position relative to it.
    const Control* Container() const { return container_; }
    void SetContainer(const Control* c);
    // Position in the window's own pixels, through the containers.
    Geometry AbsoluteGeometry() const;

    // Bumped by every change of the control (and by a move in the stacking order), so a
    // renderer redraws only the controls that changed.
    std::uint64_t Revision() const { return revision_; }

private:
    friend class Window;
    void Changed();

    Window& owner_;
    std::string base_;
    int index_;
    std::string name_;
    ControlKind kind_;
    bool visible_ = true;
    Geometry geom_{};
    int picture_ = 0;
    bool stretch_ = false;
    Geometry source_{};
    std::string caption_;
    Rgb fore_ = 0x000000;
    Rgb back_ = 0xFFFFFF;
    double fontSize_ = 9;
    bool fontBold_ = false;
    bool enabled_ = true;
    std::string toolTip_;
    std::vector<std::string> lines_;
    int topIndex_ = 0;
    int listIndex_ = -1;
    std::string text_;
    int maxLength_ = 0;
    std::uint64_t focusRequests_ = 0;
    const Control* container_ = nullptr;
    std::uint64_t revision_ = 0;
};

// One rectangle of a window's shape, in the window's own pixels.
struct ShapeRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ShapeRect&, const ShapeRect&) = default;
};

enum class EventKind { Click, DblClick, MouseDown, MouseUp, MouseMove, KeyDown };

struct ControlEvent {
    EventKind kind = EventKind::Click;
    std::string control;  // base name ("AnNiu")
    int index = -1;       // array index, -1 when not in an array
    double x = 0;         // pixels inside the control
    double y = 0;
    int button = 0;       // 1 left, 2 right
    int key = 0;          // key code for KeyDown
    bool ctrl = false;    // KeyDown with a Ctrl key held
    // The control of that name in the window that raised the event; Window::Raise finds
    // it, so handlers compare controls, not names. Nullptr when the window has none.
    const Control* source = nullptr;
};

enum class WindowState { Normal, Minimised };

class Window {
public:
    explicit Window(std::string name);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string c);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    WindowState State() const { return state_; }
    // Minimises or restores the window; a change raises onStateChange.
    void SetState(WindowState s);
    const Geometry& Geom() const { return geom_; }
    void SetGeometry(const Geometry& g);
    // Kept above other windows.
    bool TopMost() const { return topMost_; }
    void SetTopMost(bool t);
    // Moves the window so that its centre is the other window's centre.
    void CentreOn(const Window& other);
    // 1 opaque .. 0 invisible; a desktop that cannot blend shows the window opaque.
    double Opacity() const { return opacity_; }
    void SetOpacity(double o);
    // A small tool window has no entry in the task bar.
    bool InTaskbar() const { return inTaskbar_; }
    void SetInTaskbar(bool t);
    // A window that never takes the keyboard focus, not even when it is shown (typing
    // elsewhere goes on undisturbed).
    bool TakesFocus() const { return takesFocus_; }
    void SetTakesFocus(bool t);
    // The window's shape: the union of the rectangles. An unshaped window is its whole
    // rectangle; a shaped one shows and takes the mouse only inside the union.
    bool Shaped() const { return shaped_; }
    const std::vector<ShapeRect>& Shape() const { return shape_; }
    void SetShape(std::vector<ShapeRect> rects);
    void ClearShape();
    // Asks the renderer to let the user drag the window with the mouse button that is
    // down now; the count tells the renderer a new request has come.
    std::uint64_t MoveRequests() const { return moveRequests_; }
    void BeginUserMove();
    // Brings the window in front of the program's other windows (counted like moves).
    std::uint64_t RaiseRequests() const { return raiseRequests_; }
    void RaiseWindow();

    // Adds a control on top of the stacking order. Names are unique in a window.
    Control& Add(const std::string& base, ControlKind kind, int index = -1);
    // Nullptr when the window has no such control.
    Control* Find(const std::string& base, int index = -1);
    const Control* Find(const std::string& base, int index = -1) const;
    // The control, which must exist.
    Control& At(const std::string& base, int index = -1);

    // Controls from back to front.
    const std::vector<Control*>& Stacking() const { return stacking_; }
    int StackIndex(const Control& c) const;
    void BringToFront(Control& c);
    void SendToBack(Control& c);
    // Puts the controls in this order, back to front, in one go: each control whose place
    // changes counts as changed. Refused (false, nothing changes) unless `order` holds
    // every control of the window once.
    bool Restack(const std::vector<Control*>& order);

    // Events from the renderer (or a test) go to the window's owner, with their source
    // control found by name.
    std::function<void(const ControlEvent&)> onEvent;
    void Raise(const ControlEvent& e);
    // The window was minimised or restored: by the game's own code (SetState) or by the
    // user or the desktop (the renderer reports it with StateChangedByUser). Either way
    // the owner hears of it once, through this one handler.
    std::function<void(WindowState)> onStateChange;
    void StateChangedByUser(WindowState s);
    // The desktop asked to close the window (a close key or menu); the owner decides.
    std::function<void()> onCloseRequest;
    void CloseRequestedByUser();

    // Bumped by every change of the window or its controls; a renderer repaints on change.
    std::uint64_t Revision() const { return revision_; }
    void Touch() {
        ++revision_;
        if (onTouched) onTouched();
    }
    // Called on every change, so that a renderer syncs when there is something to show
    // instead of polling the model.
    std::function<void()> onTouched;

private:
    std::string name_;
    std::string caption_;
    bool visible_ = false;
    WindowState state_ = WindowState::Normal;
    Geometry geom_{};
    bool topMost_ = false;
    double opacity_ = 1.0;
    bool inTaskbar_ = true;
    bool takesFocus_ = true;
    bool shaped_ = false;
    std::vector<ShapeRect> shape_;
    std::uint64_t moveRequests_ = 0;
    std::uint64_t raiseRequests_ = 0;
    std::vector<std::unique_ptr<Control>> controls_;
    // The controls by name, for Find: a control without an index, and those of an array
    // by their index (handlers look controls up by name many times a tick).
    struct Named {
        Control* single = nullptr;
        std::vector<Control*> byIndex;
    };
    std::unordered_map<std::string, Named> byName_;
    std::vector<Control*> stacking_;
    std::uint64_t revision_ = 0;
};

}  // namespace zindle::platform
