#include "platform/qt/qt_window_view.h"

#include "media/picture_loader.h"
#include "platform/qt/qt_web_views.h"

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

namespace {

// QLineEdit's own limit when none is asked for.
constexpr int kNoTextLimit = 32767;

int Px(double v) { return static_cast<int>(std::lround(v)); }

QRect RectOf(const Geometry& g) { return QRect(Px(g.left), Px(g.top), Px(g.width), Px(g.height)); }

bool Contains(const Geometry& g, const QPointF& p) {
    return p.x() >= g.left && p.y() >= g.top && p.x() < g.left + g.width && p.y() < g.top + g.height;
}

bool SameGeometry(const Geometry& a, const Geometry& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

QColor ColorOf(Rgb rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFFu), static_cast<int>((rgb >> 8) & 0xFFu),
                  static_cast<int>(rgb & 0xFFu));
}

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Chinese text needs a CJK face; the list goes on to whatever the system has.
QFont FontOf(double pointSize, bool bold) {
    QFont font;
    font.setBold(bold);
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Droid Sans Fallback"), QStringLiteral("sans-serif")});
    if (pointSize > 0) font.setPointSizeF(pointSize);
    return font;
}

// The skin of the lists' scroll bars and of the hints: the table's deep teal and gold,
// not the desktop's stock grey and yellow.
constexpr const char* kListStyle =
    "QListWidget::item { padding: 0px; margin: 0px; border: 0px; }"
    "QScrollBar:vertical { width: 10px; margin: 0px; background: #0B4F66; border: 0px; }"
    "QScrollBar::handle:vertical { background: #D9B25F; border: 1px solid #8A6424; border-radius: 4px;"
    " min-height: 16px; margin: 1px; }"
    "QScrollBar::handle:vertical:hover { background: #F0CF80; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; border: 0px; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";

void SkinToolTips() {
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, QColor(0xF7, 0xE9, 0xC4));
    palette.setColor(QPalette::ToolTipText, QColor(0x3B, 0x2A, 0x12));
    palette.setColor(QPalette::Window, QColor(0xF7, 0xE9, 0xC4));
    palette.setColor(QPalette::WindowText, QColor(0x3B, 0x2A, 0x12));
    QToolTip::setPalette(palette);
}

// Lines of `text` wrapped at `width`, and the characters on the last of them.
struct Wrapped {
    int lines = 0;
    int lastChars = 0;
};
Wrapped WrapAt(const QFont& font, const QString& text, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    Wrapped w;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++w.lines;
        w.lastChars = line.textLength();
    }
    layout.endLayout();
    return w;
}

// The width to wrap a caption at: its own, unless that leaves one character alone on the
// last line; then a little narrower, as long as that takes no more lines, so the last
// line holds two or more.
int EvenWrapWidth(const QFont& font, const QString& text, int width) {
    if (text.contains(QLatin1Char('\n')) || width <= 0) return width;
    const Wrapped plain = WrapAt(font, text, width);
    if (plain.lines < 2 || plain.lastChars > 1) return width;
    const int step = std::max(1, QFontMetrics(font).horizontalAdvance(QChar(0x4E2D)) / 2);
    for (int w = width - step; w > width / 2; w -= step) {
        const Wrapped narrower = WrapAt(font, text, w);
        if (narrower.lines > plain.lines) break;
        if (narrower.lastChars > 1) return w;
    }
    return width;
}

// A list box that shows whole rows only: the part of its height that holds no whole
// row is left below the rows instead of showing a row cut through its glyphs.
class RowList final : public QListWidget {
public:
    using QListWidget::QListWidget;
    void FitWholeRows(bool manyRows) {
        const int row = count() > 0 ? sizeHintForRow(0) : fontMetrics().height();
        const int spare = manyRows && row > 0 ? height() % row : 0;
        if (spare != spareRows_) {
            spareRows_ = spare;
            setViewportMargins(0, 0, 0, spare);
        }
    }

private:
    int spareRows_ = 0;
};

// A control placed on another is shown, enabled and clipped through that container, as
// it was a child window of it. Containers nest a level or two; the bound only stops a loop.
constexpr int kMaxNesting = 16;

bool EffectivelyVisible(const Control& control) {
    int depth = 0;
    for (const Control* c = &control; c != nullptr && depth < kMaxNesting; c = c->Container(), ++depth) {
        if (!c->Visible()) return false;
    }
    return true;
}

bool EffectivelyEnabled(const Control& control) {
    int depth = 0;
    for (const Control* c = &control; c != nullptr && depth < kMaxNesting; c = c->Container(), ++depth) {
        if (!c->Enabled()) return false;
    }
    return true;
}

// The part of the window where the control may appear: the inside of all its containers.
QRectF ClipOf(const Control& control) {
    QRectF clip(-1e6, -1e6, 2e6, 2e6);
    int depth = 0;
    for (const Control* c = control.Container(); c != nullptr && depth < kMaxNesting; c = c->Container(), ++depth) {
        const Geometry g = c->AbsoluteGeometry();
        clip = clip.intersected(QRectF(g.left, g.top, g.width, g.height));
    }
    return clip;
}

bool HasOwnWidget(ControlKind kind) {
    return kind == ControlKind::ListBox || kind == ControlKind::TextBox || kind == ControlKind::WebView;
}

int ButtonNumber(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 4;
        default: return 0;
    }
}

int ButtonMask(Qt::MouseButtons buttons) {
    int mask = 0;
    if (buttons & Qt::LeftButton) mask |= 1;
    if (buttons & Qt::RightButton) mask |= 2;
    if (buttons & Qt::MiddleButton) mask |= 4;
    return mask;
}

// The game reads keys as Windows virtual-key codes; 0 for keys it has no code for.
int VirtualKeyCode(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
    if (keypad) {
        switch (key) {
            case Qt::Key_Asterisk: return 0x6A;
            case Qt::Key_Plus: return 0x6B;
            case Qt::Key_Minus: return 0x6D;
            case Qt::Key_Period: return 0x6E;
            case Qt::Key_Slash: return 0x6F;
            default: break;
        }
    }
    switch (key) {
        case Qt::Key_Backspace: return 0x08;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return 0x09;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 0x0D;
        case Qt::Key_Shift: return 0x10;
        case Qt::Key_Control: return 0x11;
        case Qt::Key_Alt: return 0x12;
        case Qt::Key_Pause: return 0x13;
        case Qt::Key_CapsLock: return 0x14;
        case Qt::Key_Escape: return 0x1B;
        case Qt::Key_Space: return 0x20;
        case Qt::Key_PageUp: return 0x21;
        case Qt::Key_PageDown: return 0x22;
        case Qt::Key_End: return 0x23;
        case Qt::Key_Home: return 0x24;
        case Qt::Key_Left: return 0x25;
        case Qt::Key_Up: return 0x26;
        case Qt::Key_Right: return 0x27;
        case Qt::Key_Down: return 0x28;
        case Qt::Key_Insert: return 0x2D;
        case Qt::Key_Delete: return 0x2E;
        // Shifted digits keep the digit key's code.
        case Qt::Key_ParenRight: return '0';
        case Qt::Key_Exclam: return '1';
        case Qt::Key_At: return '2';
        case Qt::Key_NumberSign: return '3';
        case Qt::Key_Dollar: return '4';
        case Qt::Key_Percent: return '5';
        case Qt::Key_AsciiCircum: return '6';
        case Qt::Key_Ampersand: return '7';
        case Qt::Key_Asterisk: return '8';
        case Qt::Key_ParenLeft: return '9';
        case Qt::Key_Semicolon:
        case Qt::Key_Colon: return 0xBA;
        case Qt::Key_Equal:
        case Qt::Key_Plus: return 0xBB;
        case Qt::Key_Comma:
        case Qt::Key_Less: return 0xBC;
        case Qt::Key_Minus:
        case Qt::Key_Underscore: return 0xBD;
        case Qt::Key_Period:
        case Qt::Key_Greater: return 0xBE;
        case Qt::Key_Slash:
        case Qt::Key_Question: return 0xBF;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde: return 0xC0;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft: return 0xDB;
        case Qt::Key_Backslash:
        case Qt::Key_Bar: return 0xDC;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight: return 0xDD;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl: return 0xDE;
        default: return 0;
    }
}

}  // namespace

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

// ---- painting ----------------------------------------------------------------------

void QtWindowView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRegion& region = event->region();
    for (const Control* control : model_.Stacking()) {
        if (!EffectivelyVisible(*control)) continue;
        const QRect bounds = PaintedBounds(*control);
        if (!bounds.isEmpty() && !region.intersects(bounds)) continue;
        PaintControl(painter, *control);
    }
    if (!firstFramePainted_) {
        firstFramePainted_ = true;
        // Once this first frame is out: the web engine may start from then on.
        if (web_ != nullptr) QTimer::singleShot(0, web_.data(), &QtWebViews::HostPainted);
    }
}

void QtWindowView::PaintControl(QPainter& painter, const Control& control) {
    const QRect rect = RectOf(control.AbsoluteGeometry());
    painter.save();
    painter.setClipRect(ClipOf(control));
    PaintContent(painter, control, rect);
    painter.restore();
}

void QtWindowView::PaintLive(QPainter& painter, int id, const QRect& rect) {
    if (live_ == nullptr) return;
    const media::LivePicture* pic = live_->Find(id);
    if (pic == nullptr || pic->width <= 0 || pic->height <= 0) return;
    if (pic->pixels.size() < static_cast<std::size_t>(pic->width) * static_cast<std::size_t>(pic->height)) return;
    const QImage frame(reinterpret_cast<const uchar*>(pic->pixels.data()), pic->width, pic->height,
                       pic->width * 4, QImage::Format_ARGB32_Premultiplied);
    const QRectF target(rect.topLeft(), QSizeF(pic->drawWidth, pic->drawHeight));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, pic->smooth);
    if (!rect.isEmpty()) painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawImage(target, frame);
}

void QtWindowView::PaintContent(QPainter& painter, const Control& control, const QRect& rect) {
    switch (control.Kind()) {
        case ControlKind::Picture:
        case ControlKind::Image: {
            if (control.Picture() < 0) {
                PaintLive(painter, control.Picture(), rect);
                return;
            }
            if (control.Picture() == 0) {
                if (control.Kind() == ControlKind::Picture && !rect.isEmpty()) {
                    painter.fillRect(rect, ColorOf(control.BackColor()));
                }
                return;
            }
            const QPixmap& pixmap = PictureFor(control.Picture(), painter.device()->devicePixelRatioF());
            if (pixmap.isNull()) return;
            // A fine picture has more pixels than the layout: Qt draws it at its layout
            // size, and scales it smoothly where the screen's ratio is not its own.
            const double fine = pixmap.devicePixelRatio();
            if (fine > 1) painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            const Geometry& source = control.PictureSource();
            if (source.width > 0 && source.height > 0) {
                // One piece of a larger picture (the frame's skin), stretched or as it is;
                // the piece is named in layout pixels, the picture's own are finer.
                const QRectF from(source.left * fine, source.top * fine, source.width * fine, source.height * fine);
                if (control.Stretch() && !rect.isEmpty()) {
                    painter.drawPixmap(QRectF(rect), pixmap, from);
                } else {
                    if (!rect.isEmpty()) painter.setClipRect(rect, Qt::IntersectClip);
                    painter.drawPixmap(QRectF(QPointF(rect.topLeft()), from.size() / fine), pixmap, from);
                }
                return;
            }
            if (control.Stretch() && !rect.isEmpty()) {
                painter.drawPixmap(rect, pixmap);
            } else if (!rect.isEmpty()) {
                painter.setClipRect(rect, Qt::IntersectClip);
                painter.drawPixmap(rect.topLeft(), pixmap);
            } else {
                // A control without a size shows its picture whole.
                painter.drawPixmap(rect.topLeft(), pixmap);
            }
            return;
        }
        case ControlKind::Label: {
            if (control.Caption().empty() || rect.isEmpty()) return;
            QString caption = Utf8(control.Caption());
            caption.remove(QLatin1Char('\r'));
            painter.setFont(FontOf(control.FontSize(), control.FontBold()));
            painter.setPen(ColorOf(control.ForeColor()));
            painter.setClipRect(rect, Qt::IntersectClip);
            QRect textRect = rect;
            textRect.setWidth(EvenWrapWidth(painter.font(), caption, rect.width()));
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption);
            return;
        }
        case ControlKind::ListBox:
        case ControlKind::TextBox:
        case ControlKind::WebView:
            return;
    }
}

namespace {

QPixmap PixmapOf(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return {};
    const auto still = media::DecodeStill(*bytes);
    if (!still) return {};
    const QImage image(reinterpret_cast<const uchar*>(still->pixels.data()), still->width, still->height,
                       still->width * 4, QImage::Format_ARGB32_Premultiplied);
    return QPixmap::fromImage(image.copy());
}

}  // namespace

const QPixmap& QtWindowView::PictureFor(int id, double ratio) {
    // Above one screen pixel per layout pixel the fine set, where it has the picture.
    if (ratio > 1) {
        auto it = finePictures_.find(id);
        if (it == finePictures_.end()) {
            QPixmap pixmap = PixmapOf(resources_.LoadFine("GIF", id));
            pixmap.setDevicePixelRatio(kFineRatio);
            it = finePictures_.emplace(id, std::move(pixmap)).first;
        }
        if (!it->second.isNull()) return it->second;
    }
    auto it = pictures_.find(id);
    if (it != pictures_.end()) return it->second;
    // A missing or unreadable picture is remembered as empty, not looked up on every paint.
    return pictures_.emplace(id, PixmapOf(resources_.Load("GIF", id))).first->second;
}

// ---- input -> model events ---------------------------------------------------------

bool QtWindowView::Reaches(const Control& control, const QPointF& pos) {
    return EffectivelyVisible(control) && Contains(control.AbsoluteGeometry(), pos) && ClipOf(control).contains(pos);
}

Control* QtWindowView::ControlAt(const QPointF& pos) const {
    const auto& stacking = model_.Stacking();
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        Control* control = *it;
        if (!Reaches(*control, pos) || !EffectivelyEnabled(*control)) continue;
        // A list, text or web box takes its own input; what lies beneath it gets none.
        return HasOwnWidget(control->Kind()) ? nullptr : control;
    }
    return nullptr;
}

void QtWindowView::Raise(EventKind kind, const Control& control, const QPointF& pos, int button) {
    ControlEvent e;
    e.kind = kind;
    e.control = control.Base();
    e.index = control.Index();
    const Geometry placed = control.AbsoluteGeometry();
    e.x = pos.x() - placed.left;
    e.y = pos.y() - placed.top;
    e.button = button;
    model_.Raise(e);
}

void QtWindowView::Press(Control* control, const QPointF& pos, Qt::MouseButton button, bool doubleClick) {
    if (control == nullptr) {
        focusPicture_ = nullptr;
        return;
    }
    if (pressed_ == nullptr) {
        pressed_ = control;
        pressedByDoubleClick_ = doubleClick;
    }
    focusPicture_ = FocusPictureOf(*control);
    Raise(doubleClick ? EventKind::DblClick : EventKind::MouseDown, *control, pos, ButtonNumber(button));
    if (model_.MoveRequests() != shownMoveRequests_) {
        shownMoveRequests_ = model_.MoveRequests();
        if (button == Qt::LeftButton) BeginUserMove();
    }
}

void QtWindowView::BeginUserMove() {
    // The desktop moves the window when it can; without a window manager (Xvfb) the view
    // follows the mouse itself until the button is released.
    userMoving_ = true;
    pressed_ = nullptr;
    QWindow* handle = windowHandle();
    if (handle != nullptr && handle->startSystemMove()) return;
    dragOffset_ = QCursor::pos() - pos();
    draggingSelf_ = true;
}

void QtWindowView::moveEvent(QMoveEvent* event) {
    // Where the user put the window is where the model has it, so the next placement by
    // the game (centring, say) is a change the view applies.
    if (userMoving_ && !syncing_) {
        Geometry g = model_.Geom();
        g.left = event->pos().x();
        g.top = event->pos().y();
        model_.SetGeometry(g);
        shownGeom_ = model_.Geom();
    }
    QWidget::moveEvent(event);
}

void QtWindowView::Release(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons stillHeld) {
    Control* control = pressed_;
    const bool byDoubleClick = pressedByDoubleClick_;
    if (stillHeld == Qt::NoButton) {
        pressed_ = nullptr;
        pressedByDoubleClick_ = false;
    }
    if (control == nullptr) return;
    Raise(EventKind::MouseUp, *control, pos, ButtonNumber(button));
    // A click is a left press and release on the same control; the release that ends a
    // double click is not another click.
    if (button == Qt::LeftButton && !byDoubleClick && Reaches(*control, pos) && EffectivelyEnabled(*control)) {
        Raise(EventKind::Click, *control, pos, 1);
    }
}

void QtWindowView::Move(Control* control, const QPointF& pos, Qt::MouseButtons held) {
    // While a button is down the pressed control follows the mouse, even outside itself.
    Control* target = pressed_ != nullptr ? pressed_ : control;
    if (target != nullptr) Raise(EventKind::MouseMove, *target, pos, ButtonMask(held));
}

void QtWindowView::mousePressEvent(QMouseEvent* event) {
    userMoving_ = false;
    Press(ControlAt(event->position()), event->position(), event->button(), false);
    event->accept();
}

void QtWindowView::mouseDoubleClickEvent(QMouseEvent* event) {
    Press(ControlAt(event->position()), event->position(), event->button(), true);
    event->accept();
}

void QtWindowView::mouseReleaseEvent(QMouseEvent* event) {
    if (draggingSelf_) {
        draggingSelf_ = false;
        userMoving_ = false;
        event->accept();
        return;
    }
    Release(event->position(), event->button(), event->buttons());
    event->accept();
}

void QtWindowView::mouseMoveEvent(QMouseEvent* event) {
    if (draggingSelf_) {
        if ((event->buttons() & Qt::LeftButton) == 0) {
            draggingSelf_ = false;
            userMoving_ = false;
        } else {
            move(QCursor::pos() - dragOffset_);
        }
        event->accept();
        return;
    }
    Move(ControlAt(event->position()), event->position(), event->buttons());
    event->accept();
}

void QtWindowView::KeyDown(const Control* control, const QKeyEvent& event) {
    const int code = VirtualKeyCode(event);
    if (code == 0) return;
    ControlEvent e;
    e.kind = EventKind::KeyDown;
    if (control != nullptr) {
        e.control = control->Base();
        e.index = control->Index();
    }
    e.key = code;
    e.ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
    model_.Raise(e);
}

const Control* QtWindowView::FocusPictureOf(const Control& control) {
    // Pictures placed on a picture box (an animation on the table) take no focus of their
    // own: the outermost picture box under the press does.
    const Control* focus = nullptr;
    int depth = 0;
    for (const Control* c = &control; c != nullptr && depth < kMaxNesting; c = c->Container(), ++depth) {
        if (c->Kind() == ControlKind::Picture) focus = c;
    }
    return focus;
}

void QtWindowView::keyPressEvent(QKeyEvent* event) {
    // A key that a text box let through has been reported for that box already. Any
    // other key belongs to the picture box that took the last click, or to the window.
    if (ChildFor(focusWidget()) == nullptr) KeyDown(focusPicture_, *event);
    event->accept();
}

bool QtWindowView::eventFilter(QObject* watched, QEvent* event) {
    Child* child = ChildFor(watched);
    if (child == nullptr) return QWidget::eventFilter(watched, event);
    auto* source = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QPointF pos = QPointF(source->mapTo(this, QPoint(0, 0))) + me->position();
            if (event->type() == QEvent::MouseButtonRelease) {
                Release(pos, me->button(), me->buttons());
            } else if (event->type() == QEvent::MouseMove) {
                Move(child->control, pos, me->buttons());
            } else {
                if (auto* list = qobject_cast<QListWidget*>(child->widget); list != nullptr) {
                    // The game reads the selection in the press's own handlers, before the
                    // list widget would have moved it.
                    const int row = list->indexAt(me->position().toPoint()).row();
                    if (row >= 0) {
                        child->control->SetListIndex(row);
                        child->shown.listIndex = child->control->ListIndex();
                    }
                }
                Press(child->control, pos, me->button(), event->type() == QEvent::MouseButtonDblClick);
            }
            break;
        }
        case QEvent::KeyPress:
            // Reported before the box edits its text, as the key goes down.
            KeyDown(child->control, *static_cast<QKeyEvent*>(event));
            break;
        default:
            break;
    }
    return false;  // the widget still does its own work
}

bool QtWindowView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const Control* control = ControlAt(help->pos());
        if (control != nullptr && !control->ToolTip().empty()) {
            QToolTip::showText(help->globalPos(), Utf8(control->ToolTip()), this, RectOf(control->AbsoluteGeometry()));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void QtWindowView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && !syncing_) {
        // The user (or the desktop) minimised or restored the window: the model follows,
        // so the next sync does not take it back.
        const WindowState state = isMinimized() ? WindowState::Minimised : WindowState::Normal;
        if (model_.State() != state) {
            shownState_ = state;
            model_.StateChangedByUser(state);
        }
    }
    QWidget::changeEvent(event);
}

void QtWindowView::closeEvent(QCloseEvent* event) {
    // The game closes its windows itself: a close request from the desktop is refused
    // and handed to the model's owner, which may open its own way out.
    if (event->spontaneous()) {
        event->ignore();
        model_.CloseRequestedByUser();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace zindle::platform::qt
