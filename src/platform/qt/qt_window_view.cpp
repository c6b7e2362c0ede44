#include "platform/qt/qt_window_view.h"

#include "media/picture_loader.h"
#include "platform/qt/qt_web_views.h"
#include "platform/qt/view_support.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStringList>
#include <QTextLayout>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace zindle::platform::qt {

using namespace view;

QtWindowView::QtWindowView(Window& model, const Resources& resources, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), model_(model), resources_(resources) {
    setObjectName(Utf8(model.Name()));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A control's hint shows under the mouse whether or not the window has the keyboard.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    SkinToolTips();
    // The view syncs once after a burst of model changes, and not at all while nothing
    // changes: an idle table costs no wakeups here.
    syncTimer_.setSingleShot(true);
    syncTimer_.setInterval(0);
    connect(&syncTimer_, &QTimer::timeout, this, &QtWindowView::Sync);
    model_.onTouched = [this] {
        if (!syncTimer_.isActive()) syncTimer_.start();
    };
    Sync();
}

QtWindowView::~QtWindowView() {
    model_.onTouched = nullptr;
    syncTimer_.stop();
    // Child widgets die with the QWidget base; their signals must not reach the model
    // (or this half-destroyed view) on the way.
    for (Child& child : children_) {
        child.input->removeEventFilter(this);
        QObject::disconnect(child.widget, nullptr, this, nullptr);
        if (auto* list = qobject_cast<QListWidget*>(child.widget)) {
            QObject::disconnect(list->verticalScrollBar(), nullptr, this, nullptr);
        }
    }
}

QWidget* QtWindowView::WidgetFor(const Control& control) const {
    for (const Child& child : children_) {
        if (child.control == &control) return child.widget;
    }
    for (const WebChild& child : webChildren_) {
        if (child.control == &control) return child.widget;
    }
    return nullptr;
}

void QtWindowView::SetWebViews(QtWebViews* web) {
    if (web_ != nullptr) QObject::disconnect(web_, nullptr, this, nullptr);
    web_ = web;
    if (web == nullptr) return;
    web->SetHost(this);
    // A view made, loaded or failed changes what shows without touching the model.
    // Only the child widgets follow; the painted table beneath has not changed.
    connect(web, &QtWebViews::ViewsChanged, this, [this] {
        syncing_ = true;
        SyncChildren();
        syncing_ = false;
    });
    if (firstFramePainted_) QTimer::singleShot(0, web, &QtWebViews::HostPainted);
}

// ---- model -> widgets --------------------------------------------------------------

void QtWindowView::Sync() {
    if (shownRevision_ && *shownRevision_ == model_.Revision()) return;
    const bool first = !shownRevision_;
    syncing_ = true;
    SyncChildren();
    SyncWindow();
    syncing_ = false;
    // Feedback from the widgets (a clamped scroll position) may have touched the model
    // while syncing; that is already on screen.
    shownRevision_ = model_.Revision();
    RepaintChanged(first);
}

QRect QtWindowView::PaintedBounds(const Control& control) const {
    return RectOf(control.AbsoluteGeometry()).intersected(ClipOf(control).toAlignedRect());
}

void QtWindowView::RepaintChanged(bool everything) {
    QRegion dirty;
    for (const Control* control : model_.Stacking()) {
        if (HasOwnWidget(control->Kind())) continue;  // child widgets paint themselves
        const bool visible = EffectivelyVisible(*control);
        const QRect bounds = PaintedBounds(*control);
        auto [it, added] = painted_.try_emplace(control);
        Painted& was = it->second;
        if (!added && was.revision == control->Revision() && was.visible == visible && was.bounds == bounds) continue;
        // A control without a size paints its picture whole, wherever that reaches.
        if ((visible && bounds.isEmpty()) || (was.visible && was.bounds.isEmpty())) everything = true;
        if (was.visible) dirty += was.bounds;
        if (visible) dirty += bounds;
        was = {control->Revision(), bounds, visible};
    }
    if (everything) {
        update();
    } else if (!dirty.isEmpty()) {
        update(dirty);
    }
}

void QtWindowView::SyncWindow() {
    if (shownCaption_ != model_.Caption()) {
        setWindowTitle(Utf8(model_.Caption()));
        shownCaption_ = model_.Caption();
    }
    if (!shownGeom_ || !SameGeometry(*shownGeom_, model_.Geom())) {
        const QRect rect = RectOf(model_.Geom());
        if (rect.width() > 0 && rect.height() > 0) {
            setGeometry(rect);
        } else {
            move(rect.topLeft());
        }
        shownGeom_ = model_.Geom();
    }
    if (shownTopMost_ != model_.TopMost() || shownInTaskbar_ != model_.InTaskbar() ||
        shownTakesFocus_ != model_.TakesFocus()) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, model_.TopMost());
        // A tool window has no task bar entry; it stays frameless like every other.
        setWindowFlag(Qt::Tool, !model_.InTaskbar());
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !model_.TakesFocus());
        setAttribute(Qt::WA_ShowWithoutActivating, !model_.TakesFocus());
        shownTopMost_ = model_.TopMost();
        shownInTaskbar_ = model_.InTaskbar();
        shownTakesFocus_ = model_.TakesFocus();
        if (wasVisible) show();  // changing the flags hides a window
    }
    SyncShape();
    if (shownOpacity_ != model_.Opacity()) {
        setWindowOpacity(model_.Opacity());
        shownOpacity_ = model_.Opacity();
    }
    // A request to drag counts only while the button that asked for it is down (Press).
    shownMoveRequests_ = model_.MoveRequests();
    // Visibility and state are applied only when the model changes them: the user may
    // minimise the window himself, and an unrelated change must not undo that.
    const bool visibleChanged = shownVisible_ != model_.Visible();
    const bool stateChanged = shownState_ != model_.State();
    shownVisible_ = model_.Visible();
    shownState_ = model_.State();
    if (shownRaiseRequests_ != model_.RaiseRequests() && model_.Visible()) {
        shownRaiseRequests_ = model_.RaiseRequests();
        raise();
        activateWindow();
    }
    if (!visibleChanged && !stateChanged) return;
    if (!model_.Visible()) {
        hide();
        shownRaiseRequests_ = model_.RaiseRequests();
    } else if (model_.State() == WindowState::Minimised) {
        showMinimized();
    } else if (stateChanged && isMinimized()) {
        showNormal();
    } else {
        show();
    }
}

void QtWindowView::SyncShape() {
    if (shownShape_ && shownShape_->first == model_.Shaped() && shownShape_->second == model_.Shape()) return;
    if (!model_.Shaped()) {
        clearMask();
    } else {
        QRegion region;
        for (const ShapeRect& r : model_.Shape()) region += QRect(r.left, r.top, r.width, r.height);
        // An empty mask would mean no mask at all: a shape with nothing in it is a region
        // that misses the window.
        setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    }
    shownShape_ = std::make_pair(model_.Shaped(), model_.Shape());
}

void QtWindowView::SyncChildren() {
    for (Control* control : model_.Stacking()) {
        const ControlKind kind = control->Kind();
        if (kind == ControlKind::WebView) {
            QWidget* widget = web_ != nullptr ? web_->WidgetFor(control->Name()) : nullptr;
            if (widget == nullptr) continue;
            auto it = std::find_if(webChildren_.begin(), webChildren_.end(),
                                   [&](const WebChild& c) { return c.control == control; });
            if (it == webChildren_.end() || it->widget != widget) {
                if (it != webChildren_.end()) webChildren_.erase(it);
                webChildren_.push_back(WebChild{control, widget, {}});
                it = std::prev(webChildren_.end());
            }
            SyncWeb(*it);
            continue;
        }
        if (kind != ControlKind::ListBox && kind != ControlKind::TextBox) continue;
        Child* child = ChildFor(*control);
        if (child == nullptr) child = &AddChild(*control);
        if (kind == ControlKind::ListBox) {
            SyncList(*child);
        } else {
            SyncText(*child);
        }
    }
    SyncChildOrder();
}

QtWindowView::Child& QtWindowView::AddChild(Control& control) {
    Child child;
    child.control = &control;
    if (control.Kind() == ControlKind::ListBox) {
        auto* list = new RowList(this);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setFocusPolicy(Qt::NoFocus);
        // Long lines are cut, as in a status strip; no scroll bar eats a one-line list.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setFrameShape(QFrame::NoFrame);
        list->setStyleSheet(QLatin1String(kListStyle));
        // With per-item scrolling the scroll bar's value is the top line.
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, &control](int value) {
            if (syncing_) return;
            Child* c = ChildFor(control);
            control.SetTopIndex(value);
            if (c != nullptr) c->shown.topIndex = control.TopIndex();
        });
        child.widget = list;
        child.input = list->viewport();
    } else {
        auto* edit = new QLineEdit(this);
        edit->setFrame(false);
        // The window keeps the keyboard until the player clicks into the box: a box that
        // took it by itself would blink its cursor (and wake the program) for nobody.
        edit->setFocusPolicy(Qt::ClickFocus);
        connect(edit, &QLineEdit::textEdited, this, [this, &control](const QString& text) {
            control.SetText(text.toStdString());
            if (Child* c = ChildFor(control)) c->shown.text = control.Text();
        });
        child.widget = edit;
        child.input = edit;
    }
    child.widget->setObjectName(Utf8(control.Name()));
    child.widget->setMouseTracking(true);
    child.input->setMouseTracking(true);
    child.input->installEventFilter(this);
    children_.push_back(std::move(child));
    return children_.back();
}

void QtWindowView::SyncCommon(Child& child) {
    const Control& c = *child.control;
    QWidget* w = child.widget;
    Shown& s = child.shown;
    const bool enabled = EffectivelyEnabled(c);
    if (!s.valid || s.enabled != enabled) {
        w->setEnabled(enabled);
        s.enabled = enabled;
    }
    if (!s.valid || s.fontSize != c.FontSize() || s.fontBold != c.FontBold()) {
        w->setFont(FontOf(c.FontSize(), c.FontBold()));
        s.fontSize = c.FontSize();
        s.fontBold = c.FontBold();
    }
    if (!s.valid || s.fore != c.ForeColor() || s.back != c.BackColor()) {
        QPalette palette = w->palette();
        for (const auto role : {QPalette::Base, QPalette::Window}) palette.setColor(role, ColorOf(c.BackColor()));
        for (const auto role : {QPalette::Text, QPalette::WindowText}) palette.setColor(role, ColorOf(c.ForeColor()));
        w->setPalette(palette);
        w->setAutoFillBackground(true);
        s.fore = c.ForeColor();
        s.back = c.BackColor();
    }
    if (!s.valid || s.toolTip != c.ToolTip()) {
        w->setToolTip(Utf8(c.ToolTip()));
        s.toolTip = c.ToolTip();
    }
    SyncPlace(w, c, s, true);
}

void QtWindowView::SyncPlace(QWidget* w, const Control& c, Shown& s, bool mayShow) {
    const Geometry placed = c.AbsoluteGeometry();
    if (!s.valid || !SameGeometry(s.geom, placed)) {
        w->setGeometry(RectOf(placed));
        s.geom = placed;
    }
    // A widget cannot be clipped by its painted container, so it is masked to it instead.
    const QRect full(QPoint(0, 0), RectOf(placed).size());
    const QRect inside = ClipOf(c).toAlignedRect().translated(-RectOf(placed).topLeft()).intersected(full);
    if (!s.valid || s.inside != inside) {
        if (inside == full || inside.isEmpty()) {
            w->clearMask();
        } else {
            w->setMask(QRegion(inside));
        }
        s.inside = inside;
    }
    const bool visible = mayShow && EffectivelyVisible(c) && !inside.isEmpty();
    if (!s.valid || s.visible != visible) {
        w->setVisible(visible);
        s.visible = visible;
    }
}

void QtWindowView::SyncWeb(WebChild& child) {
    // A view shows nothing of its own until its page is there: the picture beneath stays
    // in view meanwhile, and after a failure.
    SyncPlace(child.widget, *child.control, child.shown, web_->PageShown(child.control->Name()));
    child.shown.valid = true;
}

void QtWindowView::SyncList(Child& child) {
    auto* list = static_cast<QListWidget*>(child.widget);
    const Control& c = *child.control;
    Shown& s = child.shown;
    const bool wasValid = s.valid;
    const Geometry oldGeom = s.geom;
    const bool oldVisible = s.visible;
    const double oldFont = s.fontSize;
    SyncCommon(child);

    bool linesChanged = false;
    const auto& lines = c.Lines();
    if (!wasValid || s.lines != lines) {
        linesChanged = true;
        // Lines are mostly appended (a chat, a player list filling up): keep what is there.
        const bool appended = lines.size() >= s.lines.size() && std::equal(s.lines.begin(), s.lines.end(), lines.begin());
        if (!appended) list->clear();
        const std::size_t from = appended ? s.lines.size() : 0;
        QStringList added;
        added.reserve(static_cast<qsizetype>(lines.size() - from));
        for (std::size_t i = from; i < lines.size(); ++i) added.push_back(Utf8(lines[i]));
        list->addItems(added);
        s.lines = lines;
    }
    const bool layoutChanged = !wasValid || !SameGeometry(oldGeom, s.geom) || oldVisible != s.visible ||
                               oldFont != s.fontSize;
    const bool roomForBar = s.geom.height >= 2.5 * list->fontMetrics().height();
    if (layoutChanged) list->setVerticalScrollBarPolicy(roomForBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (layoutChanged || linesChanged) static_cast<RowList*>(list)->FitWholeRows(roomForBar);
    if (linesChanged || layoutChanged || s.topIndex != c.TopIndex()) {
        if (list->count() > 0) {
            list->doItemsLayout();
            list->scrollToItem(list->item(std::clamp(c.TopIndex(), 0, list->count() - 1)),
                               QAbstractItemView::PositionAtTop);
        }
        s.topIndex = c.TopIndex();
    }
    if (linesChanged || s.listIndex != c.ListIndex()) {
        if (c.ListIndex() >= 0 && c.ListIndex() < list->count()) {
            list->setCurrentRow(c.ListIndex(), QItemSelectionModel::ClearAndSelect);
        } else {
            list->clearSelection();
            list->setCurrentRow(-1);
        }
        s.listIndex = c.ListIndex();
    }
    s.valid = true;
}

void QtWindowView::SyncText(Child& child) {
    auto* edit = static_cast<QLineEdit*>(child.widget);
    const Control& c = *child.control;
    Shown& s = child.shown;
    SyncCommon(child);
    if (!s.valid || s.maxLength != c.MaxLength()) {
        // Before the text, so that a text the box may hold is not cut to an older limit.
        edit->setMaxLength(c.MaxLength() > 0 ? c.MaxLength() : kNoTextLimit);
        s.maxLength = c.MaxLength();
    }
    if (!s.valid || s.text != c.Text()) {
        const QString text = Utf8(c.Text());
        // Setting the same text again would move the caret to the end under the user.
        if (edit->text() != text) edit->setText(text);
        s.text = c.Text();
    }
    if (s.focusRequests != c.FocusRequests()) {
        s.focusRequests = c.FocusRequests();
        edit->setFocus(Qt::OtherFocusReason);
        edit->end(false);
    }
    s.valid = true;
}

void QtWindowView::SyncChildOrder() {
    std::vector<QWidget*> order;
    for (Control* control : model_.Stacking()) {
        if (QWidget* w = WidgetFor(*control)) order.push_back(w);
    }
    if (order == childOrder_) return;
    for (QWidget* w : order) w->raise();
    childOrder_ = std::move(order);
}

QtWindowView::Child* QtWindowView::ChildFor(const QObject* object) {
    for (Child& child : children_) {
        if (child.widget == object || child.input == object) return &child;
    }
    return nullptr;
}

QtWindowView::Child* QtWindowView::ChildFor(const Control& control) {
    for (Child& child : children_) {
        if (child.control == &control) return &child;
    }
    return nullptr;
}

}  // namespace zindle::platform::qt
