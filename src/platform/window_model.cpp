/*
 * Implements the window model. Every control setter records its change through Control::Changed,
 * which bumps the control's revision and then calls Window::Touch; Touch bumps the window's
 * revision and calls onTouched, so a renderer learns of each change and redraws only the controls
 * whose revisions moved. The window owns its controls, indexes them by base name and array index
 * for Find, and keeps their back-to-front order in stacking_. Renderer input enters through Raise,
 * StateChangedByUser and CloseRequestedByUser, which pass it on to the owner's handlers.
 */
#include "platform/window_model.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace zindle::platform {

// Returns "?" only for a value outside the enum's six kinds, such as one made by a cast.
const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Picture: return "picture";
        case ControlKind::Image: return "image";
        case ControlKind::Label: return "label";
        case ControlKind::ListBox: return "listbox";
        case ControlKind::TextBox: return "textbox";
        case ControlKind::WebView: return "webview";
    }
    return "?";
}

namespace {
// Index -1 gives the bare base, "Location"; index 3 gives "Sysmsg(3)".
std::string FullName(const std::string& base, int index) {
    return index < 0 ? base : base + "(" + std::to_string(index) + ")";
}
}  // namespace

Control::Control(Window& owner, std::string base, int index, ControlKind kind)
    : owner_(owner), base_(std::move(base)), index_(index), name_(FullName(base_, index)), kind_(kind) {}

// The control's revision moves before the window is touched, so an onTouched handler already sees
// the new control revision.
void Control::Changed() {
    ++revision_;
    owner_.Touch();
}

// Only visibility skips an unchanged value; the other setters bump the revision even when the
// value is the same.
void Control::SetVisible(bool v) { if (visible_ != v) { visible_ = v; Changed(); } }
void Control::Move(double left, double top) { geom_.left = left; geom_.top = top; Changed(); }
void Control::Resize(double width, double height) { geom_.width = width; geom_.height = height; Changed(); }
void Control::SetGeometry(const Geometry& g) { geom_ = g; Changed(); }
void Control::SetPicture(int id) { picture_ = id; Changed(); }
void Control::SetStretch(bool s) { stretch_ = s; Changed(); }
void Control::SetPictureSource(const Geometry& g) { source_ = g; Changed(); }
void Control::SetCaption(std::string c) { caption_ = std::move(c); Changed(); }
void Control::SetForeColor(Rgb c) { fore_ = c; Changed(); }
void Control::SetBackColor(Rgb c) { back_ = c; Changed(); }
void Control::SetFontSize(double pt) { fontSize_ = pt; Changed(); }
void Control::SetFontBold(bool b) { fontBold_ = b; Changed(); }
void Control::SetEnabled(bool e) { enabled_ = e; Changed(); }
void Control::SetToolTip(std::string t) { toolTip_ = std::move(t); Changed(); }
void Control::AddLine(std::string line) { lines_.push_back(std::move(line)); Changed(); }
void Control::Clear() { lines_.clear(); topIndex_ = 0; listIndex_ = -1; Changed(); }
// Keeps the top line in range: with topIndex_ 7 and 5 new lines it becomes 4, and with no lines it
// becomes 0. A selection past the end is dropped to -1.
void Control::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    const int count = static_cast<int>(lines_.size());
    topIndex_ = std::clamp(topIndex_, 0, std::max(0, count - 1));
    if (listIndex_ >= count) listIndex_ = -1;
    Changed();
}
// Any index outside the lines, including one on an empty list, means no selection.
void Control::SetListIndex(int i) {
    listIndex_ = (i >= 0 && i < static_cast<int>(lines_.size())) ? i : -1;
    Changed();
}
void Control::SetTopIndex(int i) {
    const int last = std::max(0, static_cast<int>(lines_.size()) - 1);
    topIndex_ = std::clamp(i, 0, last);
    Changed();
}
void Control::SetText(std::string t) { text_ = std::move(t); Changed(); }
void Control::SetMaxLength(int n) { maxLength_ = std::max(0, n); Changed(); }
void Control::RequestFocus() { ++focusRequests_; Changed(); }
// Walks up from the new container, and throws if it meets this control, which would make a cycle.
// The throw comes before any change, and a nullptr container ends the walk at once.
void Control::SetContainer(const Control* c) {
    for (const Control* up = c; up != nullptr; up = up->container_) {
        if (up == this) throw std::logic_error("control " + name_ + " would contain itself");
    }
    container_ = c;
    Changed();
}

// Adds only the offsets of each container: a control at 10,5 on a picture at 100,50 sits at
// 110,55. Its width and height are kept.
Geometry Control::AbsoluteGeometry() const {
    Geometry g = geom_;
    for (const Control* c = container_; c != nullptr; c = c->container_) {
        g.left += c->geom_.left;
        g.top += c->geom_.top;
    }
    return g;
}

Window::Window(std::string name) : name_(std::move(name)) {}

void Window::SetCaption(std::string c) { caption_ = std::move(c); Touch(); }
void Window::SetVisible(bool v) { visible_ = v; Touch(); }
// The early return makes onStateChange fire only on a real change, including changes that come
// through StateChangedByUser.
void Window::SetState(WindowState s) {
    if (state_ == s) return;
    state_ = s;
    Touch();
    if (onStateChange) onStateChange(s);
}
void Window::SetGeometry(const Geometry& g) { geom_ = g; Touch(); }
void Window::SetTopMost(bool t) { topMost_ = t; Touch(); }
// Out-of-range values are clamped, so 1.5 is stored as 1.
void Window::SetOpacity(double o) { opacity_ = std::clamp(o, 0.0, 1.0); Touch(); }
void Window::SetInTaskbar(bool t) { inTaskbar_ = t; Touch(); }
void Window::SetTakesFocus(bool t) { takesFocus_ = t; Touch(); }
void Window::SetShape(std::vector<ShapeRect> rects) {
    shape_ = std::move(rects);
    shaped_ = true;
    Touch();
}
void Window::ClearShape() {
    shape_.clear();
    shaped_ = false;
    Touch();
}
void Window::BeginUserMove() { ++moveRequests_; Touch(); }
void Window::RaiseWindow() { ++raiseRequests_; Touch(); }

// This window keeps its size: a 200x100 window centred on 800x600 at 0,0 moves to 300,250.
void Window::CentreOn(const Window& other) {
    const Geometry& o = other.Geom();
    geom_.left = o.left + (o.width - geom_.width) / 2;
    geom_.top = o.top + (o.height - geom_.height) / 2;
    Touch();
}

// Controls are held by unique_ptr, so the returned reference and the pointers in byName_ and
// stacking_ stay valid as controls_ grows. Array slots below the new index that are not filled
// stay nullptr.
Control& Window::Add(const std::string& base, ControlKind kind, int index) {
    if (index < -1) throw std::logic_error("control index below -1: " + FullName(base, index));
    if (Find(base, index) != nullptr) throw std::logic_error("duplicate control " + FullName(base, index));
    controls_.push_back(std::make_unique<Control>(*this, base, index, kind));
    Named& named = byName_[base];
    if (index < 0) {
        named.single = controls_.back().get();
    } else {
        if (named.byIndex.size() <= static_cast<std::size_t>(index)) named.byIndex.resize(static_cast<std::size_t>(index) + 1);
        named.byIndex[static_cast<std::size_t>(index)] = controls_.back().get();
    }
    stacking_.push_back(controls_.back().get());
    Touch();
    return *controls_.back();
}

Control* Window::Find(const std::string& base, int index) {
    const auto named = byName_.find(base);
    if (named == byName_.end()) return nullptr;
    // An index below -1 finds nothing.
    if (index < 0) return index == -1 ? named->second.single : nullptr;
    const auto& byIndex = named->second.byIndex;
    return static_cast<std::size_t>(index) < byIndex.size() ? byIndex[static_cast<std::size_t>(index)] : nullptr;
}

// The non-const Find changes nothing, so the const_cast only reuses its lookup.
const Control* Window::Find(const std::string& base, int index) const {
    return const_cast<Window*>(this)->Find(base, index);
}

Control& Window::At(const std::string& base, int index) {
    Control* c = Find(base, index);
    if (c == nullptr) throw std::logic_error("no control " + FullName(base, index) + " in " + name_);
    return *c;
}

int Window::StackIndex(const Control& c) const {
    const auto it = std::find(stacking_.begin(), stacking_.end(), &c);
    return it == stacking_.end() ? -1 : static_cast<int>(it - stacking_.begin());
}

// Moving in the stacking order touches the window only through c.Changed, so the control's own
// revision also moves.
void Window::BringToFront(Control& c) {
    if (!stacking_.empty() && stacking_.back() == &c) return;
    std::erase(stacking_, &c);
    stacking_.push_back(&c);
    c.Changed();
}

void Window::SendToBack(Control& c) {
    if (!stacking_.empty() && stacking_.front() == &c) return;
    std::erase(stacking_, &c);
    stacking_.insert(stacking_.begin(), &c);
    c.Changed();
}

// Comparing the sorted pointers refuses a duplicate, a missing control or a foreign one. Only
// moved controls count as changed: going from A,B,C to B,A,C changes A and B.
bool Window::Restack(const std::vector<Control*>& order) {
    if (order.size() != stacking_.size()) return false;
    std::vector<Control*> sorted = order;
    std::vector<Control*> mine = stacking_;
    std::sort(sorted.begin(), sorted.end(), std::less<>());
    std::sort(mine.begin(), mine.end(), std::less<>());
    if (sorted != mine) return false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (stacking_[i] == order[i]) continue;
        stacking_[i] = order[i];
        order[i]->Changed();
    }
    return true;
}

void Window::StateChangedByUser(WindowState s) { SetState(s); }

void Window::CloseRequestedByUser() {
    if (onCloseRequest) onCloseRequest();
}

// A source that is already set, or an event with no control name, passes through as it is.
// Otherwise the source is looked up and may be nullptr.
void Window::Raise(const ControlEvent& e) {
    if (!onEvent) return;
    if (e.source != nullptr || e.control.empty()) {
        onEvent(e);
        return;
    }
    ControlEvent found = e;
    found.source = Find(e.control, e.index);
    onEvent(found);
}

}  // namespace zindle::platform
