/*
 * Helpers shared by the window renderer: they convert model geometry, colours and text to Qt, pick
 * fonts and hint colours, balance wrapped captions and trim list boxes to whole rows. They also
 * walk a control's chain of containers to decide its visibility, enablement and clip, stopping
 * after kMaxNesting levels.
 */
#include "platform/qt/view_support.h"

#include <QFontMetrics>
#include <QPalette>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace zindle::platform::qt::view {

// std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int Px(double v) { return static_cast<int>(std::lround(v)); }

QRect RectOf(const Geometry& g) { return QRect(Px(g.left), Px(g.top), Px(g.width), Px(g.height)); }

bool Contains(const Geometry& g, const QPointF& p) {
    // Half-open: the left and top edges are inside and the right and bottom edges are not, so two
    // touching geometries never both hold a point on their shared edge.
    return p.x() >= g.left && p.y() >= g.top && p.x() < g.left + g.width && p.y() < g.top + g.height;
}

bool SameGeometry(const Geometry& a, const Geometry& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

QColor ColorOf(Rgb rgb) {
    // Rgb is read as 0xRRGGBB and any higher bits are dropped; 0x123456 gives red 18, green 52,
    // blue 86.
    return QColor(static_cast<int>((rgb >> 16) & 0xFFu), static_cast<int>((rgb >> 8) & 0xFFu),
                  static_cast<int>(rgb & 0xFFu));
}

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QFont FontOf(double pointSize, bool bold) {
    QFont font;
    font.setBold(bold);
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Droid Sans Fallback"), QStringLiteral("sans-serif")});
    // A size of zero or less keeps the default font's point size.
    if (pointSize > 0) font.setPointSizeF(pointSize);
    return font;
}

const char* const kListStyle =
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

namespace {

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
    // Each line gets the full width, and lastChars is overwritten every time, so it ends as the
    // length of the last line.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++w.lines;
        w.lastChars = line.textLength();
    }
    layout.endLayout();
    return w;
}

}  // namespace

int EvenWrapWidth(const QFont& font, const QString& text, int width) {
    if (text.contains(QLatin1Char('\n')) || width <= 0) return width;
    const Wrapped plain = WrapAt(font, text, width);
    if (plain.lines < 2 || plain.lastChars > 1) return width;
    // The width shrinks in steps of half a CJK ideograph's advance, at least 1 pixel; with a
    // 16-pixel ideograph, width 200 tries 192, 184 and on down, only while the width stays above
    // 100.
    const int step = std::max(1, QFontMetrics(font).horizontalAdvance(QChar(0x4E2D)) / 2);
    for (int w = width - step; w > width / 2; w -= step) {
        const Wrapped narrower = WrapAt(font, text, w);
        if (narrower.lines > plain.lines) break;
        if (narrower.lastChars > 1) return w;
    }
    return width;
}

void RowList::FitWholeRows(bool manyRows) {
    const int row = count() > 0 ? sizeHintForRow(0) : fontMetrics().height();
    // Row height comes from the first row, or from the font when the list is empty; a height of
    // 100 with rows of 18 leaves 10 pixels as the bottom margin, and 0 when manyRows is false.
    const int spare = manyRows && row > 0 ? height() % row : 0;
    if (spare != spareRows_) {
        spareRows_ = spare;
        setViewportMargins(0, 0, 0, spare);
    }
}



bool EffectivelyVisible(const Control& control) {
    int depth = 0;
    // The walk starts at the control itself, so its own flag counts too; containers deeper than
    // kMaxNesting are not checked.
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

QRectF ClipOf(const Control& control) {
    // The huge starting rectangle leaves a control without containers unclipped; the walk starts
    // at the container, so the control's own geometry never narrows it.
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
    // The bits match ButtonNumber, so left and middle held together give 5.
    if (buttons & Qt::LeftButton) mask |= 1;
    if (buttons & Qt::RightButton) mask |= 2;
    if (buttons & Qt::MiddleButton) mask |= 4;
    return mask;
}

}  // namespace zindle::platform::qt::view
