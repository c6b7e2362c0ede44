#pragma once
// What the window renderer's parts share (qt_window_view.cpp, qt_window_paint.cpp,
// qt_window_input.cpp): conversions between the model and Qt, fonts, the lists' skin,
// caption wrapping, and the reach of nested controls.

#include <QColor>
#include <QFont>
#include <QListWidget>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <string>

#include "platform/window_model.h"

namespace zindle::platform::qt::view {

// QLineEdit's own limit when none is asked for.
inline constexpr int kNoTextLimit = 32767;
// Controls placed on controls nest a level or two; the bound only stops a loop.
inline constexpr int kMaxNesting = 16;

int Px(double v);
QRect RectOf(const Geometry& g);
bool Contains(const Geometry& g, const QPointF& p);
bool SameGeometry(const Geometry& a, const Geometry& b);
QColor ColorOf(Rgb rgb);
QString Utf8(const std::string& s);
// Chinese text needs a CJK face; the list goes on to whatever the system has.
QFont FontOf(double pointSize, bool bold);

// The skin of the lists' scroll bars and of the hints: the table's deep teal and gold,
// not the desktop's stock grey and yellow.
extern const char* const kListStyle;
void SkinToolTips();

// The width to wrap a caption at: its own, unless that leaves one character alone on the
// last line; then a little narrower, as long as that takes no more lines, so the last
// line holds two or more.
int EvenWrapWidth(const QFont& font, const QString& text, int width);

// A list box that shows whole rows only: the part of its height that holds no whole
// row is left below the rows instead of showing a row cut through its glyphs.
class RowList final : public QListWidget {
public:
    using QListWidget::QListWidget;
    void FitWholeRows(bool manyRows);

private:
    int spareRows_ = 0;
};

// A control placed on another is shown, enabled and clipped through that container, as
// it was a child window of it.
bool EffectivelyVisible(const Control& control);
bool EffectivelyEnabled(const Control& control);
// The part of the window where the control may appear: the inside of all its containers.
QRectF ClipOf(const Control& control);
// List boxes, text boxes and web views are widgets of their own; the rest is painted.
bool HasOwnWidget(ControlKind kind);

// Mouse buttons as the game numbers them: 1 left, 2 right, 4 middle.
int ButtonNumber(Qt::MouseButton button);
int ButtonMask(Qt::MouseButtons buttons);

}  // namespace zindle::platform::qt::view
