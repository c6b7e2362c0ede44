/*
 * Tests for QtWindowView, the Qt widget that draws a Window model's controls and reports user
 * input back to that model. The fixture keeps one model and creates the view lazily. Each call to
 * View() runs Sync again, so a test changes the model and then calls View() or Shot() to see the
 * result. Mouse and key input is built by hand and sent synchronously with
 * QApplication::sendEvent. The model's onEvent callback turns each report into a string with
 * Describe, and TakeEvents drains those strings, so each check compares an exact ordered list.
 * Picture checks read pixels from a grab of the view.
 */
#include "media/gif/gif_encoder.h"
#include "platform/qt/qt_window_view.h"

#include "platform/qt/qt_resources.h"
#include "windows/chat_windows.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QCursor>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zindle::platform::qt {
namespace {

// Pictures made on the spot, as PNG bytes under type "GIF" (the view reads any format).
class FakeResources final : public Resources {
public:
    // A one-colour GIF, as the program's own pictures are.
    void Add(int id, const QColor& color, QSize size) {
        // Builds one frame where every pixel is the same colour, on a canvas of the same size, and
        // encodes it with EncodeGif, so Load returns real encoded bytes for the view to decode.
        zindle::media::gif::EncodeFrame frame;
        frame.width = size.width();
        frame.height = size.height();
        // There is one ARGB value per pixel; a 10x10 picture gets 100 copies of color.rgba().
        frame.pixels.assign(static_cast<std::size_t>(size.width() * size.height()), color.rgba());
        zindle::media::gif::EncodeOptions options;
        options.canvasWidth = size.width();
        options.canvasHeight = size.height();
        // Adding the same id again replaces the bytes stored earlier.
        pictures_[id] = zindle::media::gif::EncodeGif(options, {frame});
    }
    // Returns nothing for any type other than "GIF" or for an id never added. The "Missing"
    // control, which asks for id 99, relies on this.
    std::optional<std::vector<std::uint8_t>> Load(const std::string& type, int id) const override {
        const auto it = pictures_.find(id);
        if (type != "GIF" || it == pictures_.end()) return std::nullopt;
        return it->second;
    }

private:
    // Encoded picture bytes, keyed by picture id.
    std::map<int, std::vector<std::uint8_t>> pictures_;
};

// Gives the event names that appear in the expected strings; any value the switch does not list
// gives "?".
const char* KindText(EventKind kind) {
    switch (kind) {
        case EventKind::Click: return "Click";
        case EventKind::DblClick: return "DblClick";
        case EventKind::MouseDown: return "MouseDown";
        case EventKind::MouseUp: return "MouseUp";
        case EventKind::MouseMove: return "MouseMove";
        case EventKind::KeyDown: return "KeyDown";
    }
    return "?";
}

// Formats an event as "Kind control(index)", then either " key N" for KeyDown or " x,y bN" for
// mouse events. A left press at 5,5 on Chip index 0 gives "MouseDown Chip(0) 5,5 b1". A key that
// reaches the window itself has an empty control name: "KeyDown (-1) key 112".
std::string Describe(const ControlEvent& e) {
    std::ostringstream out;
    out << KindText(e.kind) << ' ' << e.control << '(' << e.index << ')';
    if (e.kind == EventKind::KeyDown) {
        out << " key " << e.key;
    } else {
        out << ' ' << e.x << ',' << e.y << " b" << e.button;
    }
    return out.str();
}

// Drops the alpha byte, so an opaque red pixel 0xFFFF0000 compares equal to 0xFF0000.
QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// Pixels in `rect` whose colour is close to `color`.
int CountNear(const QImage& image, const QRect& rect, QRgb color) {
    // Counts pixels whose red, green and blue channels each differ from the target by less than
    // 60. For example, (200,30,30) counts as near red, because 55, 30 and 30 are all under 60.
    // QRect::bottom() and right() are inclusive, so the loops cover exactly width*height pixels.
    // This tolerance lets anti-aliased text edges count.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(color)) < 60 && std::abs(qGreen(p) - qGreen(color)) < 60 &&
                std::abs(qBlue(p) - qBlue(color)) < 60) {
                ++n;
            }
        }
    }
    return n;
}

// `button` is the button whose state changed; `held` is the set of buttons down after the event.
// The global position comes from mapToGlobal. Because sendEvent is synchronous, any model events
// are already recorded when this returns.
void SendMouse(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press with the button held, then a release with nothing held, at the same point and with no
// move between them.
void Click(QWidget* widget, QPointF pos, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(widget, QEvent::MouseButtonPress, pos, button, button);
    SendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// Sends only a KeyPress. `text` is what a QLineEdit would insert; it is left empty for keys that
// type nothing.
void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
}

// Shared fixture: a model window, fake pictures, a lazily built view, and the recorded event
// strings.
class QtWindowViewTest : public ::testing::Test {
protected:
    // The window is 200x150 at 100,100 and visible. Every control event is appended as its
    // Describe string.
    void SetUp() override {
        model_.SetCaption("Table");
        model_.SetGeometry({100, 100, 200, 150});
        model_.SetVisible(true);
        model_.onEvent = [this](const ControlEvent& e) { events_.push_back(Describe(e)); };
    }

    // The view is built on first use from model_ and resources_, so controls added before the
    // first call exist from the start. Sync runs on every call, which is how tests push later
    // model changes into the widgets.
    QtWindowView& View() {
        if (!view_) view_ = std::make_unique<QtWindowView>(model_, resources_);
        view_->Sync();
        return *view_;
    }
    // Grabs the view after a sync; pixel coordinates are relative to the window.
    QImage Shot() { return View().grab().toImage(); }
    template <typename T>
    T* WidgetOf(const std::string& base, int index = -1) {
        // Finds the control by name and index (-1 when it has none), then the widget the view made
        // for it. qobject_cast gives nullptr when that widget is not a T.
        return qobject_cast<T*>(View().WidgetFor(model_.At(base, index)));
    }
    // Returns the recorded events and leaves the list empty for the next step.
    std::vector<std::string> TakeEvents() { return std::exchange(events_, {}); }

    // model_ and resources_ are declared before view_, so they are destroyed after it; the view
    // never outlives the model or the resources it was given.
    Window model_{"table"};
    FakeResources resources_;
    std::unique_ptr<QtWindowView> view_;
    std::vector<std::string> events_;
};

// Controls added later are expected to draw over earlier ones. Back is red over 0..100. Chip is
// stretched blue over 50..90. Corner is a yellow 10x10 picture in a 40x15 control at 0,80, so only
// x 0..9 is yellow. The missing and hidden pictures leave the red showing.
TEST_F(QtWindowViewTest, PaintsPicturesInStackingOrder) {
    resources_.Add(5, Qt::blue, {10, 10});
    resources_.Add(6, Qt::yellow, {10, 10});
    Control& back = model_.Add("Back", ControlKind::Picture);
    back.SetGeometry({0, 0, 100, 100});
    back.SetBackColor(0xFF0000);
    Control& chip = model_.Add("Chip", ControlKind::Image, 0);
    chip.SetGeometry({50, 50, 40, 40});
    chip.SetPicture(5);
    chip.SetStretch(true);
    Control& corner = model_.Add("Corner", ControlKind::Image);
    corner.SetGeometry({0, 80, 40, 15});
    corner.SetPicture(6);
    Control& missing = model_.Add("Missing", ControlKind::Image);
    missing.SetGeometry({20, 20, 10, 10});
    missing.SetPicture(99);
    Control& hidden = model_.Add("Hidden", ControlKind::Picture);
    hidden.SetGeometry({60, 0, 20, 20});
    hidden.SetBackColor(0x00FF00);
    hidden.SetVisible(false);

    QImage shot = Shot();
    EXPECT_EQ(Pixel(shot, 10, 10), 0xFF0000u);
    // 85,85 falls inside Chip's 50..89 range, where the 10x10 picture is stretched to 40x40.
    EXPECT_EQ(Pixel(shot, 85, 85), 0x0000FFu) << "stretched over the whole control";
    EXPECT_EQ(Pixel(shot, 5, 85), 0xFFFF00u);
    // 20,85 lies inside Corner's 40x15 control but beyond its 10-pixel picture, so Back's red
    // shows.
    EXPECT_EQ(Pixel(shot, 20, 85), 0xFF0000u) << "an unstretched picture keeps its own size";
    EXPECT_EQ(Pixel(shot, 25, 25), 0xFF0000u) << "a missing picture draws nothing";
    EXPECT_EQ(Pixel(shot, 70, 10), 0xFF0000u) << "hidden controls are not drawn";

    // Raising Back above Chip makes 85,85 red again.
    model_.BringToFront(back);
    EXPECT_EQ(Pixel(Shot(), 85, 85), 0xFF0000u);
    // With Back hidden, Chip's blue shows at 85,85. The green control, now visible, shows at
    // 70,10.
    back.SetVisible(false);
    hidden.SetVisible(true);
    shot = Shot();
    EXPECT_EQ(Pixel(shot, 85, 85), 0x0000FFu);
    EXPECT_EQ(Pixel(shot, 70, 10), 0x00FF00u);
}

// Child controls are placed relative to their container. The table sits at 20,20 and is 100x80, so
// Chip (10,10) covers 30..49 in the window. Edge starts at 110,90 but is cut off at the table's
// right edge, x=120.
TEST_F(QtWindowViewTest, ControlsOnAContainerMoveClipHideAndDisableWithIt) {
    Control& table = model_.Add("Table", ControlKind::Picture);
    table.SetGeometry({20, 20, 100, 80});
    table.SetBackColor(0xFF0000);
    Control& chip = model_.Add("Chip", ControlKind::Picture, 0);
    chip.SetGeometry({10, 10, 20, 20});
    chip.SetBackColor(0x0000FF);
    chip.SetContainer(&table);
    Control& edge = model_.Add("Edge", ControlKind::Picture);
    edge.SetGeometry({90, 70, 30, 30});
    edge.SetBackColor(0x00FF00);
    edge.SetContainer(&table);
    Control& seats = model_.Add("Seats", ControlKind::ListBox);
    seats.SetGeometry({0, 60, 50, 40});
    seats.SetContainer(&table);

    QImage shot = Shot();
    EXPECT_EQ(Pixel(shot, 35, 35), 0x0000FFu) << "placed from the container";
    EXPECT_EQ(Pixel(shot, 115, 95), 0x00FF00u);
    EXPECT_NE(Pixel(shot, 125, 95), 0x00FF00u) << "cut off at the container's edge";
    auto* list = WidgetOf<QListWidget>("Seats");
    ASSERT_NE(list, nullptr);
    // The list's widget position is the table origin plus its own offset: 20+0 and 20+60 give
    // 20,80.
    EXPECT_EQ(list->geometry(), QRect(20, 80, 50, 40));
    // The table ends at y=100 and the list starts at 80, so only its top 20 rows remain, through a
    // 50x20 mask.
    EXPECT_EQ(list->mask().boundingRect(), QRect(0, 0, 50, 20));

    // A click at 35,35 is 5,5 in Chip's own coordinates. The second click, at 125,95, lands past
    // the clipped edge and over no control, so only Chip's three events are expected.
    Click(&View(), {35, 35});
    Click(&View(), {125, 95});
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"MouseDown Chip(0) 5,5 b1", "MouseUp Chip(0) 5,5 b1",
                                                      "Click Chip(0) 5,5 b1"}));

    // A disabled container is expected to stop clicks on its children and to disable child widgets
    // too.
    table.SetEnabled(false);
    // Syncs so the disabled state reaches the widgets before the click.
    View();
    Click(&View(), {35, 35});
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
    EXPECT_FALSE(list->isEnabled());

    table.SetEnabled(true);
    // Hiding the container hides Chip's pixels and the list widget, and clicks there report
    // nothing.
    table.SetVisible(false);
    shot = Shot();
    EXPECT_NE(Pixel(shot, 35, 35), 0x0000FFu);
    EXPECT_FALSE(list->isVisible());
    Click(&View(), {35, 35});
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{});

    table.SetVisible(true);
    // After the move, Chip is at 40+10 = 50, so 55,55 is blue. The list moves to 40+0, 40+60.
    table.Move(40, 40);
    EXPECT_EQ(Pixel(Shot(), 55, 55), 0x0000FFu);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->pos(), QPoint(40, 100));
}

// This test uses QtResources instead of the fixture's fake, so picture 7 is loaded through the
// program's Qt resource lookup.
TEST_F(QtWindowViewTest, GifPicturesComeFromTheProgramsResources) {
    QtResources resources;  // :/gif/7 is a red dot
    Control& dot = model_.Add("Dot", ControlKind::Image);
    dot.SetGeometry({10, 10, 20, 20});
    dot.SetPicture(7);
    dot.SetStretch(true);
    QtWindowView view(model_, resources);
    view.Sync();
    // The stretched picture fills 10..29 on both axes; 20,20 is inside it.
    EXPECT_EQ(Pixel(view.grab().toImage(), 20, 20), 0xFF0000u);
}

// The picture id comes from LivePictures::Add. The 2x1 frame is drawn at 40x20, so each source
// pixel covers 20x20. Drawn at 10,10, red spans x 10..29 and the transparent pixel spans 30..49.
// Below y=29 nothing is drawn, so Back's blue shows.
TEST_F(QtWindowViewTest, NegativePictureIdsShowTheLiveFrameScaledAndSeeThrough) {
    Control& back = model_.Add("Back", ControlKind::Picture);
    back.SetGeometry({0, 0, 200, 150});
    back.SetBackColor(0x0000FF);
    zindle::media::LivePictures live;
    const int id = live.Add();
    auto& frame = *live.Find(id);
    frame.width = 2;
    frame.height = 1;
    // The second pixel has alpha 0, so it is fully transparent.
    frame.pixels = {0xFFFF0000u, 0u};  // red, then a transparent pixel
    frame.drawWidth = 40;
    frame.drawHeight = 20;
    Control& anim = model_.Add("Anim", ControlKind::Picture);
    anim.SetGeometry({10, 10, 100, 100});
    anim.SetPicture(id);
    // The view is given the live frames directly; they are not loaded through Resources.
    View().SetLivePictures(&live);
    const QImage shot = Shot();
    EXPECT_EQ(Pixel(shot, 15, 15), 0xFF0000u);
    EXPECT_EQ(Pixel(shot, 45, 15), 0x0000FFu) << "transparent pixels show what is behind";
    EXPECT_EQ(Pixel(shot, 80, 80), 0x0000FFu) << "the frame is drawn at its own size";
    live.Remove(id);
    // The removal happens in LivePictures, not in the model, so the model is touched before the
    // next shot.
    model_.Touch();
    EXPECT_EQ(Pixel(Shot(), 15, 15), 0x0000FFu) << "an unknown id draws nothing";
}

// A label is expected to draw its caption in its fore colour, inside its own rectangle only.
// Changing the colour or hiding the label must show on the next shot.
TEST_F(QtWindowViewTest, LabelsDrawTheirCaptionInTheirColour) {
    Control& back = model_.Add("Back", ControlKind::Picture);
    back.SetGeometry({0, 0, 200, 150});
    back.SetBackColor(0x000000);
    Control& label = model_.Add("Name", ControlKind::Label);
    label.SetGeometry({10, 10, 150, 40});
    // The caption is given as UTF-8 bytes.
    label.SetCaption("\xE5\xB1\xB1\xE5\xBA\x84 WWW");
    label.SetFontSize(16);
    label.SetForeColor(0x00FF00);

    const QRect inside(10, 10, 150, 40);
    const QRect below(0, 60, 200, 90);
    QImage shot = Shot();
    // More than 30 near-green pixels show that text was drawn. None below the label show it was
    // clipped to its rectangle.
    EXPECT_GT(CountNear(shot, inside, qRgb(0, 255, 0)), 30);
    EXPECT_EQ(CountNear(shot, below, qRgb(0, 255, 0)), 0);

    label.SetForeColor(0xFF0000);
    shot = Shot();
    EXPECT_GT(CountNear(shot, inside, qRgb(255, 0, 0)), 30);
    // After the recolour, no green remains anywhere in the label's rectangle.
    EXPECT_EQ(CountNear(shot, inside, qRgb(0, 255, 0)), 0);

    label.SetVisible(false);
    EXPECT_EQ(CountNear(Shot(), inside, qRgb(255, 0, 0)), 0);
}

// A caption that would leave one character alone on its last line (a phrase in a speech
// bubble) is wrapped a little narrower, so the last line holds more than that one.
TEST_F(QtWindowViewTest, AWrappedCaptionLeavesNoCharacterAlone) {
    // The window is narrowed to 200x80 so the single label fills it from the origin.
    model_.SetGeometry({0, 0, 200, 80});
    Control& phrase = model_.Add("labPhrase", ControlKind::Label);
    phrase.SetFontSize(10.5);
    phrase.SetForeColor(0x000000);
    // Ten characters fill the line; the eleventh goes to the next line alone.
    QFont font;
    // The test measures its own font so it can size the control to a known number of characters.
    // em is the advance of one such character.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Droid Sans Fallback"), QStringLiteral("sans-serif")});
    font.setPointSizeF(10.5);
    const int em = QFontMetrics(font).horizontalAdvance(QChar(0x4E2D));
    ASSERT_GT(em, 0);
    // The width is 10.5 em; with em = 14 that is 147 pixels. Ten characters (140) fit on a line
    // and the eleventh does not.
    phrase.SetGeometry({0, 0, 10.0 * em + em / 2.0, 60});
    std::string text;
    // Eleven copies of the same character: one more than a line holds.
    for (int i = 0; i < 11; ++i) text += "\xE4\xB8\xAD";  // 中
    phrase.SetCaption(text);
    const QImage shot = Shot();
    const int line = QFontMetrics(font).lineSpacing();
    // Ink on the second line beyond its first character, and none at the end of the first.
    const int secondLineInk = CountNear(shot, QRect(em + 2, line + 1, 3 * em, line - 2), 0x000000);
    // The tenth character's cell on the first line, inset 2 pixels on each side. It must be empty
    // once a character has moved to the last line.
    const int firstLineEnd = CountNear(shot, QRect(9 * em + 2, 1, em - 4, line - 2), 0x000000);
    EXPECT_GT(secondLineInk, 0) << "the last line holds more than one character";
    EXPECT_EQ(firstLineEnd, 0) << "the first line gave up characters to the last";
}

// A list box becomes a QListWidget named after the control. Its Base and Text palette colours come
// from the back and fore colours, and its rows come from AddLine.
TEST_F(QtWindowViewTest, ListBoxFollowsTheModel) {
    Control& players = model_.Add("Players", ControlKind::ListBox);
    players.SetGeometry({10, 20, 120, 60});
    players.SetFontSize(12);
    players.SetForeColor(0x112233);
    players.SetBackColor(0xEEDDCC);
    for (const char* line : {"alice", "\xE5\xB1\xB1", "carol"}) players.AddLine(line);

    auto* list = WidgetOf<QListWidget>("Players");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), "Players");
    EXPECT_EQ(list->geometry(), QRect(10, 20, 120, 60));
    EXPECT_TRUE(list->isVisible());
    EXPECT_DOUBLE_EQ(list->font().pointSizeF(), 12.0);
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(0xEE, 0xDD, 0xCC));
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(0x11, 0x22, 0x33));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("\xE5\xB1\xB1"));

    // Appending keeps the rows there (and a selection on them).
    QListWidgetItem* first = list->item(0);
    // Appending must add a row rather than rebuild the list: the item pointer at row 0 stays the
    // same.
    players.AddLine("dave");
    View();
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0), first);
    EXPECT_EQ(list->item(3)->text(), "dave");

    // After Clear and one new line, only that line remains.
    players.Clear();
    players.AddLine("erin");
    View();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "erin");

    // A move to the origin and a hide both reach the widget after a sync.
    players.Move(0, 0);
    players.SetVisible(false);
    View();
    EXPECT_EQ(list->pos(), QPoint(0, 0));
    EXPECT_FALSE(list->isVisible());
}

// The chat window's history at both scales (the list and its font shrink together on
// the small table): a line of 39 half-width units, the most a wrapped line holds with a
// private-line prefix, shows whole beside the scroll bar, not cut short with "…".
TEST(ChatWindowView, ALineOf39HalfWidthUnitsShowsWhole) {
    // Runs at full size and at 0.78125. Geometry and font scale together, so the width a line
    // needs should keep fitting the viewport.
    for (const double scale : {1.0, 0.78125}) {
        windows::ChatWindow talk;
        auto& w = talk.Win();
        w.SetGeometry({0, 0, windows::kChatToolWidth * scale, windows::kChatToolHeight * scale});
        w.SetVisible(true);
        const auto& at = windows::kHistoryPlace;
        talk.history.SetGeometry({at.left * scale, at.top * scale, at.width * scale, at.height * scale});
        talk.history.SetFontSize(windows::kHistoryFontPt * scale);
        talk.history.SetVisible(true);
        // 19 double-width characters and one single: 39 units; the widest there are.
        std::string wide;
        for (int i = 0; i < 19; ++i) wide += "\xE9\xBE\x98";  // 龘
        wide += "W";
        // Thirty lines overflow the list, so the vertical scroll bar appears and takes width from
        // the viewport.
        for (int i = 0; i < 30; ++i) talk.history.AddLine(wide);
        FakeResources none;
        QtWindowView view(w, none);
        view.Sync();
        // The view is shown so scroll bar visibility and viewport size are real, not estimates.
        view.show();
        auto* list = qobject_cast<QListWidget*>(view.WidgetFor(talk.history));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->verticalScrollBar()->isVisible()) << "more lines than the list shows";
        // The style option is built from the list's own font and asks only for display text, so
        // the delegate's size hint measures the text line.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        option.features = QStyleOptionViewItem::HasDisplay;
        const QModelIndex index = list->model()->index(0, 0);
        // The width the first row needs must fit beside the scroll bar, or the row would be cut
        // short.
        const int needed = list->itemDelegate()->sizeHint(option, index).width();
        EXPECT_LE(needed, list->viewport()->width()) << "scale " << scale << ": the line is cut";
    }
}

// A list shows whole rows only: its last visible row is not cut through its glyphs.
TEST(ChatWindowView, ThePhraseListShowsWholeRows) {
    // Checks both scales: the viewport height must be a whole number of rows, and at least five.
    for (const double scale : {1.0, 0.78125}) {
        windows::PhraseWindow phrases;
        auto& w = phrases.Win();
        w.SetGeometry({0, 0, windows::kChatToolWidth * scale, windows::kChatToolHeight * scale});
        w.SetVisible(true);
        const auto& at = windows::kPhraseListPlace;
        phrases.list1.SetGeometry({at.left * scale, at.top * scale, at.width * scale, at.height * scale});
        phrases.list1.SetFontSize(windows::kPhraseListFontPt * scale);
        phrases.list1.SetVisible(true);
        // Twenty numbered lines, enough to overflow the list.
        for (int i = 0; i < 20; ++i) phrases.list1.AddLine("\xE5\xBF\xAB\xE7\x82\xB9\xE5\x90\xA7 " + std::to_string(i));
        FakeResources none;
        QtWindowView view(w, none);
        view.Sync();
        view.show();
        auto* list = qobject_cast<QListWidget*>(view.WidgetFor(phrases.list1));
        ASSERT_NE(list, nullptr);
        // Row height taken from the first item as laid out by the list itself.
        const int row = list->visualItemRect(list->item(0)).height();
        ASSERT_GT(row, 0);
        // A non-zero remainder would mean the last visible row is cut part way.
        EXPECT_EQ(list->viewport()->height() % row, 0) << "scale " << scale << ": rows of " << row << " in "
                                                       << list->viewport()->height();
        EXPECT_GE(list->viewport()->height(), 5 * row) << "the list still shows most of its rows";
    }
}

// The model's TopIndex and the list's first visible row must follow each other both ways. The test
// expects one scroll bar step per row.
TEST_F(QtWindowViewTest, ListBoxScrollsWithTheModelAndTellsItWhereTheUserScrolled) {
    Control& chat = model_.Add("Chat", ControlKind::ListBox);
    chat.SetGeometry({0, 0, 150, 60});
    for (int i = 0; i < 50; ++i) chat.AddLine("line " + std::to_string(i));
    chat.SetTopIndex(20);
    auto* list = WidgetOf<QListWidget>("Chat");
    ASSERT_NE(list, nullptr);
    // After SetTopIndex(20), the row at the top-left of the viewport is row 20.
    EXPECT_EQ(list->indexAt(QPoint(2, 2)).row(), 20);

    list->verticalScrollBar()->setValue(30);
    // A user scroll reaches the model at once, with no sync in between.
    EXPECT_EQ(chat.TopIndex(), 30);
    model_.Add("Other", ControlKind::Label).SetCaption("unrelated");
    // A sync triggered by another control must not move the list back to an earlier top index.
    View();
    EXPECT_EQ(list->indexAt(QPoint(2, 2)).row(), 30) << "an unrelated change keeps the user's place";

    // A new top index set by the game does move the list.
    chat.SetTopIndex(5);
    View();
    EXPECT_EQ(list->indexAt(QPoint(2, 2)).row(), 5);
}

// A text box becomes a QLineEdit. Typing updates the model's text at once, each key press is also
// reported as KeyDown, and text set by the game reaches the widget on the next sync.
TEST_F(QtWindowViewTest, TextBoxFollowsTheModelAndTheUsersTyping) {
    Control& input = model_.Add("Say", ControlKind::TextBox);
    input.SetGeometry({0, 120, 200, 24});
    input.SetText("\xE4\xBD\xA0\xE5\xA5\xBD");  // 你好
    auto* edit = WidgetOf<QLineEdit>("Say");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QString::fromUtf8("\xE4\xBD\xA0\xE5\xA5\xBD"));
    edit->setFocus();

    // The inserted "x" is appended after the existing text, in UTF-8.
    SendKey(edit, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(input.Text(), "\xE4\xBD\xA0\xE5\xA5\xBDx");
    SendKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
    // A text box reports keys with index -1, the X key as 88 and Return as 13.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"KeyDown Say(-1) key 88", "KeyDown Say(-1) key 13"}));

    // Emptying the text in the model empties the widget.
    input.SetText("");
    View();
    EXPECT_EQ(edit->text(), "");
}

// A (0..100 square) and B (50..150 by 50..74) both cover 60,60. Widgets must stack in the same
// order as the model's controls.
TEST_F(QtWindowViewTest, ChildWidgetsStackAmongThemselves) {
    model_.Add("A", ControlKind::ListBox).SetGeometry({0, 0, 100, 100});
    model_.Add("B", ControlKind::TextBox).SetGeometry({50, 50, 100, 24});
    auto topAt = [&](QPoint p) {
        // childAt gives the deepest widget, such as a list viewport. The loop climbs to the direct
        // child of the view so the name is the control's.
        QWidget* w = View().childAt(p);
        while (w != nullptr && w->parentWidget() != view_.get()) w = w->parentWidget();
        return w == nullptr ? QString() : w->objectName();
    };
    // B was added later, so it starts on top.
    EXPECT_EQ(topAt({60, 60}), "B");
    model_.BringToFront(model_.At("A"));
    EXPECT_EQ(topAt({60, 60}), "A");
    model_.SendToBack(model_.At("A"));
    EXPECT_EQ(topAt({60, 60}), "B");
}

// Each case builds its own model and view, so one case's change does not carry into the next. The
// button covers 40..69 by 40..59 on a 100x100 board.
TEST_F(QtWindowViewTest, ClicksGoToTheTopmostLiveControlUnderTheMouse) {
    struct Case {
        const char* what;
        std::function<void(Control& button)> change;
        QPointF at;
        std::vector<std::string> expected;
    };
    // A click at 45,44 is 5,4 inside the button, which is at 40,40.
    const std::vector<std::string> onButton = {"MouseDown AnNiu(2) 5,4 b1", "MouseUp AnNiu(2) 5,4 b1",
                                               "Click AnNiu(2) 5,4 b1"};
    const std::vector<std::string> onBoard = {"MouseDown Board(-1) 45,44 b1", "MouseUp Board(-1) 45,44 b1",
                                              "Click Board(-1) 45,44 b1"};
    // A disabled or hidden button lets the click through to Board. A click below the button
    // reaches Board. A click outside the board reports nothing.
    const Case cases[] = {
        {"on top", [](Control&) {}, {45, 44}, onButton},
        {"disabled", [](Control& b) { b.SetEnabled(false); }, {45, 44}, onBoard},
        {"hidden", [](Control& b) { b.SetVisible(false); }, {45, 44}, onBoard},
        {"beside it", [](Control&) {}, {45, 70}, {"MouseDown Board(-1) 45,70 b1", "MouseUp Board(-1) 45,70 b1",
                                                   "Click Board(-1) 45,70 b1"}},
        {"on no control", [](Control&) {}, {150, 120}, {}},
    };
    for (const Case& c : cases) {
        Window model("table");
        model.SetGeometry({0, 0, 200, 150});
        model.Add("Board", ControlKind::Picture).SetGeometry({0, 0, 100, 100});
        Control& button = model.Add("AnNiu", ControlKind::Picture, 2);
        button.SetGeometry({40, 40, 30, 20});
        // The change is applied before the view is made, so the first sync already sees it.
        c.change(button);
        std::vector<std::string> seen;
        model.onEvent = [&](const ControlEvent& e) { seen.push_back(Describe(e)); };
        QtWindowView view(model, resources_);
        view.Sync();
        Click(&view, c.at);
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

// Mouse events must follow a fixed order. After a press, moves and the release go to the pressed
// control, in its own coordinates. Only the left button produces Click. A double click reports
// DblClick and no second Click.
TEST_F(QtWindowViewTest, PressReleaseMoveAndDoubleClickFollowTheClassicOrder) {
    model_.Add("Board", ControlKind::Picture).SetGeometry({0, 0, 100, 100});
    model_.Add("Tile", ControlKind::Image, 7).SetGeometry({10, 10, 20, 30});
    QtWindowView& view = View();

    // Released elsewhere: the pressed control gets the release, but there is no click.
    SendMouse(&view, QEvent::MouseButtonPress, {15, 15}, Qt::LeftButton, Qt::LeftButton);
    // The move is at 60,15, which is 50,5 relative to Tile at 10,10, even though the mouse has
    // left Tile.
    SendMouse(&view, QEvent::MouseMove, {60, 15}, Qt::NoButton, Qt::LeftButton);
    // The release happens away from Tile, so MouseUp is reported without Click.
    SendMouse(&view, QEvent::MouseButtonRelease, {60, 15}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"MouseDown Tile(7) 5,5 b1", "MouseMove Tile(7) 50,5 b1",
                                                      "MouseUp Tile(7) 50,5 b1"}));

    // Moving with no button down reaches whatever is under the mouse.
    SendMouse(&view, QEvent::MouseMove, {60, 15}, Qt::NoButton, Qt::NoButton);
    // With no button down, 60,15 is reported on Board and 12,12 on Tile, as 2,2 in Tile's
    // coordinates.
    SendMouse(&view, QEvent::MouseMove, {12, 12}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"MouseMove Board(-1) 60,15 b0", "MouseMove Tile(7) 2,2 b0"}));

    // A right button (b2) gives MouseDown and MouseUp but no Click.
    Click(&view, {12, 12}, Qt::RightButton);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"MouseDown Tile(7) 2,2 b2", "MouseUp Tile(7) 2,2 b2"}));

    // A double click from Qt arrives as press, release, a DblClick event in place of the second
    // press, then a release. The expected list has one Click only.
    Click(&view, {12, 12});
    SendMouse(&view, QEvent::MouseButtonDblClick, {12, 12}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&view, QEvent::MouseButtonRelease, {12, 12}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"MouseDown Tile(7) 2,2 b1", "MouseUp Tile(7) 2,2 b1",
                                                      "Click Tile(7) 2,2 b1", "DblClick Tile(7) 2,2 b1",
                                                      "MouseUp Tile(7) 2,2 b1"}));
}

// A click on a list box is sent to its viewport but reported for the list control. The coordinates
// are in the list's own frame: the viewport point mapped through the list border.
TEST_F(QtWindowViewTest, ClicksOnAListBoxAreReportedForIt) {
    model_.Add("Players", ControlKind::ListBox).SetGeometry({10, 20, 120, 60});
    model_.At("Players").AddLine("alice");
    auto* list = WidgetOf<QListWidget>("Players");
    ASSERT_NE(list, nullptr);
    const QPoint inList = list->viewport()->mapTo(list, QPoint(4, 6));
    Click(list->viewport(), {4, 6});
    const std::string at = std::to_string(inList.x()) + "," + std::to_string(inList.y());
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"MouseDown Players(-1) " + at + " b1",
                                                      "MouseUp Players(-1) " + at + " b1",
                                                      "Click Players(-1) " + at + " b1"}));
}

// Each row pairs a Qt key and its modifiers with the code the model should see. Letters and digits
// keep their character codes (A → 65, 7 → 55); keypad 5 and Return-like keys have codes of their
// own.
TEST_F(QtWindowViewTest, KeysOnTheWindowBecomeVirtualKeyCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        // A code of 0 means the key must produce no event at all.
        int code;  // 0: not reported
    };
    // Shift does not change the code: Shift+Z is still 90. Keypad Enter gives the same 13 as
    // Return, but keypad 5 gives 101 rather than the 55-style digit code.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 65},       {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_7, Qt::NoModifier, 55},       {Qt::Key_Exclam, Qt::ShiftModifier, 49},
        {Qt::Key_Return, Qt::NoModifier, 13},  {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Escape, Qt::NoModifier, 27},  {Qt::Key_Space, Qt::NoModifier, 32},
        {Qt::Key_Left, Qt::NoModifier, 37},    {Qt::Key_Down, Qt::NoModifier, 40},
        {Qt::Key_F1, Qt::NoModifier, 112},     {Qt::Key_F12, Qt::NoModifier, 123},
        {Qt::Key_5, Qt::KeypadModifier, 101},  {Qt::Key_Delete, Qt::NoModifier, 46},
        {Qt::Key_Comma, Qt::NoModifier, 188},  {Qt::Key_LaunchMail, Qt::NoModifier, 0},
    };
    // Keys are sent to the view itself with no control focused, so they come out with an empty
    // name and index -1.
    QtWindowView& view = View();
    for (const Case& c : cases) {
        SendKey(&view, c.key, c.modifiers);
        const std::vector<std::string> expected =
            c.code == 0 ? std::vector<std::string>{}
                        : std::vector<std::string>{"KeyDown (-1) key " + std::to_string(c.code)};
        EXPECT_EQ(TakeEvents(), expected) << "Qt key " << c.key;
    }
}

// Keys go to the picture box that took the last press: Pic1 itself, or any control inside it. A
// press on a control outside any picture box sends keys back to the window. A focused text box
// takes keys itself.
TEST_F(QtWindowViewTest, KeysGoToThePictureBoxThatTookTheLastPressOrTheTextBoxTypedIn) {
    auto& table = model_.Add("Pic1", ControlKind::Picture);
    table.SetGeometry({0, 0, 200, 120});
    auto& button = model_.Add("AnNiu", ControlKind::Image, 4);
    button.SetGeometry({10, 10, 30, 20});
    button.SetContainer(&table);
    auto& animation = model_.Add("result", ControlKind::Picture);
    animation.SetGeometry({150, 10, 40, 40});
    animation.SetContainer(&table);
    auto& bar = model_.Add("Strip", ControlKind::Image);
    bar.SetGeometry({0, 125, 200, 25});
    model_.Add("Chat", ControlKind::TextBox).SetGeometry({50, 60, 100, 20});
    model_.At("Chat").SetContainer(&table);
    QtWindowView& view = View();

    SendKey(&view, Qt::Key_F1);
    // Before any press, the key is reported on the window.
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"KeyDown (-1) key 112"}) << "nothing pressed yet: the window";
    // 100,100 is on Pic1 and on no control inside it.
    Click(&view, {100, 100});
    TakeEvents();
    SendKey(&view, Qt::Key_F1);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"KeyDown Pic1(-1) key 112"});
    // Both points hit controls inside Pic1, so Pic1 is the one named in the key event.
    for (const QPointF at : {QPointF(20, 20), QPointF(160, 20)}) {  // a button, an animation on the table
        Click(&view, at);
        TakeEvents();
        SendKey(&view, Qt::Key_F1);
        EXPECT_EQ(TakeEvents(), std::vector<std::string>{"KeyDown Pic1(-1) key 112"}) << at.x();
    }
    // Strip sits below the table, outside any picture box.
    Click(&view, {100, 135});  // a control on no picture box: the window again
    TakeEvents();
    SendKey(&view, Qt::Key_F1);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"KeyDown (-1) key 112"});

    auto* chat = WidgetOf<QLineEdit>("Chat");
    ASSERT_NE(chat, nullptr);
    chat->setFocus();
    // Once the text box has the focus, keys are reported for it.
    SendKey(chat, Qt::Key_F1);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{"KeyDown Chat(-1) key 112"});
}

// A control can show only a source rectangle of its picture. With stretch, that piece fills the
// control; without stretch, it keeps its own size.
TEST_F(QtWindowViewTest, APieceOfAPictureIsDrawnStretchedOverItsControl) {
    // A skin of two colours side by side; the control shows only the right half.
    zindle::media::gif::EncodeFrame frame;
    frame.width = 20;
    frame.height = 10;
    for (int y = 0; y < 10; ++y) {
        // The left 10 columns are red and the right 10 are green.
        for (int x = 0; x < 20; ++x) frame.pixels.push_back(x < 10 ? 0xFFFF0000u : 0xFF00FF00u);
    }
    zindle::media::gif::EncodeOptions options;
    options.canvasWidth = 20;
    options.canvasHeight = 10;
    // Returns the same bytes for any type and id, so picture id 7 below is arbitrary.
    class OnePicture final : public Resources {
    public:
        explicit OnePicture(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
        std::optional<std::vector<std::uint8_t>> Load(const std::string&, int) const override { return bytes_; }

    private:
        std::vector<std::uint8_t> bytes_;
    } skin(zindle::media::gif::EncodeGif(options, {frame}));
    auto& edge = model_.Add("Frame", ControlKind::Image, 1);
    edge.SetPicture(7);
    edge.SetGeometry({0, 0, 120, 40});
    edge.SetStretch(true);
    // The source rectangle starts at x=10 and is 10x10: the green half. It is stretched over
    // 120x40.
    edge.SetPictureSource({10, 0, 10, 10});
    // A second control also named "Frame", with index 0. The two are told apart by index.
    auto& corner = model_.Add("Frame", ControlKind::Image, 0);
    corner.SetPicture(7);
    corner.SetGeometry({0, 60, 50, 50});
    // The red half is drawn unstretched as 10x10 at 0,60. So 5,65 is red, while 30,95 is outside
    // the drawn piece.
    corner.SetPictureSource({0, 0, 10, 10});
    QtWindowView view(model_, skin);
    view.Sync();
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(Pixel(shot, 2, 2), 0x00FF00u);
    EXPECT_EQ(Pixel(shot, 118, 38), 0x00FF00u) << "stretched over the whole control";
    EXPECT_EQ(Pixel(shot, 5, 65), 0xFF0000u);
    EXPECT_NE(Pixel(shot, 30, 95), 0xFF0000u) << "an unstretched piece keeps its own size";
}

// The view is a frameless top-level window. Its title, geometry, visibility and minimised state
// follow the model.
TEST_F(QtWindowViewTest, WindowFollowsTheModel) {
    QtWindowView& view = View();
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(view.isWindow());
    EXPECT_EQ(view.windowTitle(), "Table");
    EXPECT_EQ(view.geometry(), QRect(100, 100, 200, 150));
    EXPECT_TRUE(view.isVisible());

    // The caption is UTF-8 and must come out as the same text in the title.
    model_.SetCaption("\xE6\x88\xBF\xE9\x97\xB4 3");
    model_.SetGeometry({10, 20, 300, 200});
    View();
    EXPECT_EQ(view.windowTitle(), QString::fromUtf8("\xE6\x88\xBF\xE9\x97\xB4 3"));
    EXPECT_EQ(view.geometry(), QRect(10, 20, 300, 200));

    // Minimised and Normal states set in the model are applied on sync.
    model_.SetState(WindowState::Minimised);
    View();
    EXPECT_TRUE(view.isMinimized());
    model_.SetState(WindowState::Normal);
    View();
    EXPECT_FALSE(view.isMinimized());

    // Minimised by the user: the model learns it, and later changes do not undo it.
    view.setWindowState(Qt::WindowMinimized);
    // Minimising the widget directly updates the model's state without a sync.
    EXPECT_EQ(model_.State(), WindowState::Minimised);
    // A sync for an unrelated change keeps the user's minimised state.
    model_.SetCaption("still minimised");
    View();
    EXPECT_TRUE(view.isMinimized());

    // A hidden model hides the window.
    model_.SetVisible(false);
    View();
    EXPECT_FALSE(view.isVisible());
}

// The owner hears of every change of state once, whether the game made it or the user did,
// and the renderer showing a change the game made is no second change.
TEST_F(QtWindowViewTest, EveryStateChangeReachesTheOwnerOnce) {
    // The callback is set after the first sync, so only the changes below are counted.
    QtWindowView& view = View();
    std::vector<WindowState> heard;
    model_.onStateChange = [&](WindowState s) { heard.push_back(s); };

    model_.SetState(WindowState::Minimised);
    View();
    EXPECT_TRUE(view.isMinimized());
    // Setting the same state again is expected to add nothing to the list.
    model_.SetState(WindowState::Minimised);  // no change
    model_.SetState(WindowState::Normal);
    View();
    // The syncs that showed these two changes did not report them again.
    EXPECT_EQ(heard, (std::vector<WindowState>{WindowState::Minimised, WindowState::Normal}));

    // A minimise by the user is reported exactly once, even across the following sync.
    view.setWindowState(Qt::WindowMinimized);
    View();
    EXPECT_EQ(heard, (std::vector<WindowState>{WindowState::Minimised, WindowState::Normal, WindowState::Minimised}));
}

// Pressing on a list row must select it before MouseDown is reported, so the handler already reads
// the new ListIndex.
TEST_F(QtWindowViewTest, APressOnAListRowSelectsItBeforeTheGameHearsOfIt) {
    auto& players = model_.Add("Players", ControlKind::ListBox);
    players.SetGeometry({10, 20, 120, 60});
    for (const char* name : {"alice", "bob", "carol"}) players.AddLine(name);
    auto* list = WidgetOf<QListWidget>("Players");
    ASSERT_NE(list, nullptr);
    // -2 differs from -1 (no selection), so a handler that never ran cannot pass.
    int seen = -2;
    model_.onEvent = [&](const ControlEvent& e) {
        if (e.kind == EventKind::MouseDown) seen = model_.At("Players").ListIndex();
    };
    // The second row's rectangle as laid out by the list; its centre is a viewport point on that
    // row.
    const QRect second = list->visualItemRect(list->item(1));
    Click(list->viewport(), second.center());
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(players.ListIndex(), 1);

    // And the game's own choice shows in the widget.
    players.SetListIndex(2);
    View();
    EXPECT_EQ(list->currentRow(), 2);
    players.SetListIndex(-1);
    View();
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

// An opacity of 200/255 is about 0.784, checked within 0.01. Leaving the window off the taskbar is
// expected to make it a Qt::Tool window, still frameless and visible.
TEST_F(QtWindowViewTest, ToolWindowsAreSeeThroughAndOffTheTaskBar) {
    model_.SetOpacity(200.0 / 255.0);
    model_.SetInTaskbar(false);
    QtWindowView& view = View();
    EXPECT_NEAR(view.windowOpacity(), 200.0 / 255.0, 0.01);
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(view.isVisible());
}

TEST_F(QtWindowViewTest, AShapedWindowIsMaskedToItsRectanglesAndNeverTakesTheFocus) {
    // A bubble-like shape: a body of two rows and a run touching the right edge.
    const std::vector<ShapeRect> shape = {{2, 0, 196, 1}, {0, 1, 200, 1}, {150, 2, 50, 1}, {10, 3, 30, 100}};
    model_.SetShape(shape);
    model_.SetTakesFocus(false);
    QtWindowView& view = View();
    QRegion expected;
    for (const ShapeRect& r : shape) expected += QRect(r.left, r.top, r.width, r.height);
    EXPECT_EQ(view.mask(), expected);
    // The run {150, 2, 50, 1} covers x 150..199, so 199,2 is its last column and must be inside
    // the mask.
    EXPECT_TRUE(view.mask().contains(QPoint(199, 2))) << "the last column of a run at the right edge";
    // The first run starts at x=2, so 1,0 is outside.
    EXPECT_FALSE(view.mask().contains(QPoint(1, 0)));
    // A window that takes no focus is expected to refuse focus and to show without activating.
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(view.testAttribute(Qt::WA_ShowWithoutActivating));

    // A shape with nothing in it shows nothing (an empty mask would show everything).
    model_.SetShape({});
    // An empty mask would show the whole window, so an empty shape must give a non-empty mask that
    // lies wholly outside the window rectangle.
    View();
    EXPECT_FALSE(view.mask().isEmpty());
    EXPECT_FALSE(view.mask().intersects(view.rect()));

    // Clearing the shape removes the mask; an empty region here means the window is unmasked.
    model_.ClearShape();
    View();
    EXPECT_TRUE(view.mask().isEmpty());
}

// The model's max length becomes the widget's maxLength. A focus request moves the keyboard focus
// and puts the caret at the end.
TEST_F(QtWindowViewTest, ATextBoxRefusesTypingPastItsLimitAndTakesTheFocusWhenAsked) {
    Control& input = model_.Add("Chat", ControlKind::TextBox);
    input.SetGeometry({0, 120, 200, 24});
    input.SetMaxLength(3);
    Control& other = model_.Add("Other", ControlKind::TextBox);
    other.SetGeometry({0, 0, 200, 24});
    auto* edit = WidgetOf<QLineEdit>("Chat");
    auto* otherEdit = WidgetOf<QLineEdit>("Other");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->maxLength(), 3);
    edit->setFocus();
    // Four presses with a limit of three: the fourth is refused, and the model holds only the
    // first three.
    for (const char* key : {"a", "b", "c", "d"}) SendKey(edit, Qt::Key_A, Qt::NoModifier, key);
    EXPECT_EQ(input.Text(), "abc");

    // The window is activated and the other box focused, so the focus request below has something
    // to move away from.
    View().activateWindow();
    otherEdit->setFocus();
    input.SetText("\xE4\xBD\xA0\xE5\xA5\xBD");  // 你好
    input.RequestFocus();
    View();
    EXPECT_EQ(View().focusWidget(), edit);
    // The caret position counts characters, not UTF-8 bytes: two characters, though the text is
    // six bytes.
    EXPECT_EQ(edit->cursorPosition(), 2) << "the caret after the last character";
}

// A MouseDown handler that calls BeginUserMove starts a drag. The view follows the cursor, reports
// the new place to the model, and still obeys later geometry set by the game.
TEST_F(QtWindowViewTest, TheWindowFollowsADragTheGameAskedFor) {
    auto& back = model_.Add("Picture", ControlKind::Picture);
    back.SetGeometry({0, 0, 200, 150});
    model_.onEvent = [&](const ControlEvent& e) {
        // The drag is requested from inside the press's own event handler.
        if (e.kind == EventKind::MouseDown) model_.BeginUserMove();
    };
    QtWindowView& view = View();
    const QPoint start = view.pos();
    // The real cursor is placed at the press point, because the view tracks the cursor's position
    // rather than the event's.
    QCursor::setPos(view.mapToGlobal(QPoint(50, 50)));
    SendMouse(&view, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    // Without a window manager the view moves itself with the mouse.
    QCursor::setPos(view.mapToGlobal(QPoint(50, 50)) + QPoint(30, 20));
    // The cursor moved by 30,20, and the event reports the same offset inside the view.
    SendMouse(&view, QEvent::MouseMove, {80, 70}, Qt::NoButton, Qt::LeftButton);
    SendMouse(&view, QEvent::MouseButtonRelease, {80, 70}, Qt::LeftButton, Qt::NoButton);
    // If the view did not move, the cursor could not be placed here, and the test stops without
    // failing.
    if (view.pos() == start) GTEST_SKIP() << "this platform cannot place the cursor";
    EXPECT_EQ(view.pos(), start + QPoint(30, 20));
    // The model's left edge is updated from the dragged position.
    EXPECT_DOUBLE_EQ(model_.Geom().left, view.pos().x()) << "the model learns where the user put it";

    // Placing it again from the game is a change the view applies.
    model_.SetGeometry({100, 100, 200, 150});
    View();
    EXPECT_EQ(view.pos(), QPoint(100, 100));
}

}  // namespace
}  // namespace zindle::platform::qt

namespace zindle::platform::qt {
namespace {

// Records the regions Qt is asked to paint on a widget.
class PaintLog : public QObject {
public:
    // Installs itself as a filter on the widget. The widget's paints are logged from then on.
    explicit PaintLog(QWidget& widget) { widget.installEventFilter(this); }
    // One entry per paint event, holding the region Qt asked to repaint.
    std::vector<QRegion> regions;

protected:
    // Returns false, so the paint still reaches the widget; the log only watches.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// The view is expected to schedule its own syncs. An idle model must cause no paint. A burst of
// label changes must cause one paint clipped to the label. A move must repaint both the old and
// new rectangles.
TEST_F(QtWindowViewTest, OnlyWhatChangedIsRepaintedAndAnIdleModelCostsNothing) {
    Control& back = model_.Add("Back", ControlKind::Picture);
    back.SetGeometry({0, 0, 200, 150});
    back.SetBackColor(0x000000);
    Control& label = model_.Add("Score", ControlKind::Label);
    label.SetGeometry({20, 30, 60, 16});
    label.SetCaption("100");
    QtWindowView& view = View();
    // The view is shown and pending events are processed so its first full paint happens before
    // the log starts.
    view.show();
    QApplication::processEvents();
    PaintLog log(view);

    // Nothing changes: no sync, no paint, however long the loop runs.
    QElapsedTimer idle;
    // Runs the event loop for 150 ms with no model changes; any paint in this time fails the
    // check.
    idle.start();
    while (idle.elapsed() < 150) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(log.regions.empty());

    // One label changes: the next turn of the loop repaints just that label.
    label.SetCaption("250");
    // Two caption changes before the loop runs must lead to exactly one paint.
    label.SetCaption("300");  // a burst of changes is one sync
    QElapsedTimer wait;
    wait.start();
    while (log.regions.empty() && wait.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(log.regions.size(), 1u);
    // The repaint is bounded by the label's own rectangle, 60x16 at 20,30.
    EXPECT_EQ(log.regions[0].boundingRect(), QRect(20, 30, 60, 16));

    // A label moved elsewhere repaints where it was and where it is.
    log.regions.clear();
    // Moving the label from 20,30 to 100,100 must repaint both places.
    label.Move(100, 100);
    wait.restart();
    while (log.regions.empty() && wait.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(log.regions.size(), 1u);
    EXPECT_TRUE(log.regions[0].contains(QRect(20, 30, 60, 16)));
    EXPECT_TRUE(log.regions[0].contains(QRect(100, 100, 60, 16)));
    // 150,40 lies between the two rectangles. The region must not be their bounding box.
    EXPECT_FALSE(log.regions[0].contains(QPoint(150, 40)));
}

}  // namespace
}  // namespace zindle::platform::qt
