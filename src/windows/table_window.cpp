/*
 * Builds the table window, designed at 1024 x 768 and starting minimised. First come the full and
 * small table pictures. Then each game control is added through Add or AddArray, which size it,
 * set its visibility and put it inside tablePicture. Last comes the frame: eight pieces cut from
 * the skin picture, plus the icon, caption, drag strip and title buttons, all hidden until the
 * frame is painted. The body then sets the strip rows, the frame pieces' source rectangles and the
 * fonts and colours, once every control exists.
 */
#include "windows/table_window.h"

#include "media/background_ids.h"

namespace zindle::windows {

using platform::ControlKind;
using platform::Geometry;

namespace {

// Back colour of the table picture, seen wherever the picture itself does not cover.
constexpr platform::Rgb kTableGreen = 0x0B5D3B;
constexpr platform::Rgb kStripBack = platform::kBlack;
constexpr platform::Rgb kStripText = 0x80FF80;  // light green
constexpr platform::Rgb kChatText = 0x80FFFF;   // light cyan
constexpr double kChatFontPt = 15.75;
// The default text colour Add and AddArray give every label they create.
constexpr platform::Rgb kLabelText = 0xFFF4C0;
constexpr platform::Rgb kCaptionText = 0xFFFFFF;

// The frame's pieces in the skin picture, in twips (15 to the pixel): the corners and
// edges of a window drawn at 690 x 3,300 twips.
constexpr Geometry kPieceSources[kFramePieces] = {
    {0, 0, 120, 300},      // top left
    {120, 0, 120, 300},    // top edge
    {570, 0, 120, 300},    // top right
    {0, 300, 120, 2880},   // left edge
    {570, 300, 120, 2880}, // right edge
    {0, 3180, 120, 120},   // bottom left
    {120, 3180, 120, 120}, // bottom edge
    {570, 3180, 120, 120}, // bottom right
};
// Converts twips to pixels at 15 to the pixel; for example, the top-left piece's 120 x 300 twips
// becomes 8 x 20 pixels.
constexpr double Px(double twips) { return twips / 15.0; }
// The title buttons' pictures are 16 pixels square.
constexpr double kTitleButtonSize = 16;
// Each title button's normal, hover and pressed pictures, in that order, indexed by face.
constexpr int kCloseFaces[] = {media::kCloseButton, media::kCloseButtonHover, media::kCloseButtonPressed};
constexpr int kMinimiseFaces[] = {media::kMinimiseButton, media::kMinimiseButtonHover, media::kMinimiseButtonPressed};
constexpr int kZoomFaces[] = {media::kZoomButton, media::kZoomButtonHover, media::kZoomButtonPressed};

// A control of the frame, hidden until the frame is painted.
Control& FramePart(platform::Window& w, const char* name, ControlKind kind, int picture, int index = -1) {
    // A picture of 0 leaves the control without one; every frame control starts hidden whatever
    // its kind.
    auto& c = w.Add(name, kind, index);
    if (picture != 0) c.SetPicture(picture);
    c.SetVisible(false);
    return c;
}

}  // namespace

// Every table control is put inside tablePicture, which must already exist since its address
// becomes the container. Labels get the shared light text colour, and a picture of 0 means none is
// set.
Control& TableWindow::Add(const char* name, ControlKind kind, const Geometry& geom, bool visible, int picture) {
    auto& c = window_.Add(name, kind);
    c.SetGeometry(geom);
    c.SetVisible(visible);
    c.SetContainer(&tablePicture);
    if (kind == ControlKind::Label) c.SetForeColor(kLabelText);
    if (picture != 0) c.SetPicture(picture);
    return c;
}

template <int N>
ControlArray<N> TableWindow::AddArray(const char* name, ControlKind kind, const Geometry& geom, bool visible,
                                      int picture) {
    // Makes N controls under one name, all with the same geometry and settings; callers move them
    // afterwards where they need different places, as the body does for the two strip rows.
    ControlArray<N> controls(window_, name, kind);
    for (Control& c : controls) {
        c.SetGeometry(geom);
        c.SetVisible(visible);
        c.SetContainer(&tablePicture);
        if (kind == ControlKind::Label) c.SetForeColor(kLabelText);
        if (picture != 0) c.SetPicture(picture);
    }
    return controls;
}

// Gives each button one control per index from 0 to kTitlePressed. Indices 0 and 1 both carry the
// normal picture, and each later index takes face i-1; for example, index 2 gets the hover
// picture, face 1.
TableWindow::TitleButtons TableWindow::AddTitleButtons() {
    // Each button beside the holders of its pictures, the two buttons in turn.
    std::array<Control*, 4> close{};
    std::array<Control*, 4> minimise{};
    std::array<Control*, 4> zoom{};
    // Close and minimise controls are created alternately, and the zoom controls only after all of
    // them.
    for (int i = 0; i <= kTitlePressed; ++i) {
        const int face = i == 0 ? 0 : i - 1;
        close[static_cast<std::size_t>(i)] = &FramePart(window_, "ImgClose", ControlKind::Image, kCloseFaces[face], i);
        minimise[static_cast<std::size_t>(i)] =
            &FramePart(window_, "ImgMin", ControlKind::Image, kMinimiseFaces[face], i);
    }
    for (int i = 0; i <= kTitlePressed; ++i) {
        const int face = i == 0 ? 0 : i - 1;
        zoom[static_cast<std::size_t>(i)] = &FramePart(window_, "ImgZoom", ControlKind::Image, kZoomFaces[face], i);
    }
    // Every face is forced to 16 x 16 pixels whatever the size of its source picture.
    for (auto* c : close) c->Resize(kTitleButtonSize, kTitleButtonSize);
    for (auto* c : minimise) c->Resize(kTitleButtonSize, kTitleButtonSize);
    for (auto* c : zoom) c->Resize(kTitleButtonSize, kTitleButtonSize);
    return {ControlArray<4>(close), ControlArray<4>(minimise), ControlArray<4>(zoom)};
}

// Initialisation follows the class's declaration order. WebBrowser1 starts hidden at 938,682, two
// pixels off the Bird picture; the web code later moves it onto that picture's top-left.
// WebBrowser2 shares imgAd2's exact place and starts visible.
TableWindow::TableWindow()
    : tablePicture(window_.Add("Pic1", ControlKind::Picture)),
      smallTablePicture(window_.Add("Pic2", ControlKind::Picture)),
      topBar(Add("imgDinglan", ControlKind::Image, {0, 0, 1024, 96}, true, media::kTopBar)),
      bottomBar(Add("imgDilan", ControlKind::Image, {0, 651, 1024, 117}, true, media::kBottomBar)),
      handTray(Add("backCai", ControlKind::Image, {40, 180, 947, 115}, false, media::kHandTray)),
      callTray(Add("backHu", ControlKind::Image, {40, 300, 816, 114}, false, media::kCallTray)),
      clock(Add("Time_Oper", ControlKind::Image, {864, 299, 123, 116}, false, media::kClock)),
      countdown(Add("Number", ControlKind::Label, {894, 349, 60, 40}, false)),
      portraits(AddArray<3>("Tou", ControlKind::Image, {10, 668, 85, 90}, true)),
      nicks(AddArray<3>("Nid", ControlKind::Label, {181, 700, 160, 20}, true)),
      coins(AddArray<3>("Cash", ControlKind::Label, {181, 724, 160, 18}, true)),
      levels(AddArray<3>("Level", ControlKind::Label, {181, 744, 160, 18}, true)),
      locationPlate(Add("imgLocation", ControlKind::Image, {632, 654, 394, 39}, true, media::kLocationPlate)),
      location(Add("Location", ControlKind::Label, {760, 668, 250, 20}, true)),
      phraseButton1(Add("imgword1", ControlKind::Image, {640, 659, 57, 13}, true)),
      phraseButton2(Add("imgword2", ControlKind::Image, {640, 675, 57, 13}, true)),
      bar(AddArray<kBarButtons>("AnNiu", ControlKind::Image, {571, 732, 60, 30}, true)),
      readyMarks(AddArray<3>("OK", ControlKind::Image, {460, 620, 64, 34}, false, media::kReadyMark)),
      storeButton(Add("Bank", ControlKind::Image, {699, 658, 56, 30}, true, media::kStoreButton)),
      turnMarker(Add("opPlayer", ControlKind::Picture, {354, 600, 316, 67}, false)),
      turnPanel(Add("ImgOperBack", ControlKind::Image, {780, 430, 200, 54}, false, media::kOperationPanel)),
      turnPanelBar(Add("ImgOperBar", ControlKind::Image, {824, 444, 113, 25}, false, media::kOperationBar)),
      operations(AddArray<kOperationButtons>("Operation", ControlKind::Image, {820, 500, 42, 22}, false)),
      scorePlates(AddArray<3>("imgDefen", ControlKind::Image, {12, 95, 316, 67}, false)),
      scoreLabels(AddArray<3>("LabFen", ControlKind::Label, {24, 111, 273, 33}, false)),
      trayTiles(AddArray<kTrayPlaces>("MJ_Image", ControlKind::Image, {0, 0, 51, 79}, false)),
      hiddenHand(AddArray<kHandTiles>("MJ_Cai", ControlKind::Image, {70, 190, 50, 77}, false)),
      tileButtons(AddArray<kTileKinds>("MJ_Oper", ControlKind::Image, {0, 0, 51, 79}, false)),
      strip(AddArray<2>("Sysmsg", ControlKind::ListBox, {312, 696, 281, 13}, true)),
      chatArrows(AddArray<2>("sc_chat", ControlKind::Image, {567, 694, 25, 16}, true)),
      chatWindowButton(Add("Lbchat", ControlKind::Label, {594, 694, 25, 33}, true)),
      chatBox(Add("Chat", ControlKind::TextBox, {312, 732, 250, 33}, true)),
      welcomePicture(Add("Bird", ControlKind::Image, {936, 680, 82, 80}, true)),
      welcomePanel(Add("WebBrowser1", ControlKind::WebView, {938, 682, 82, 80}, false)),
      bannerPicture(Add("imgAd2", ControlKind::Image, {360, 8, 300, 75}, true)),
      bannerPanel(Add("WebBrowser2", ControlKind::WebView, {360, 8, 300, 75}, true)),
      shufflePanel(Add("WebBrowser3", ControlKind::WebView, {362, 400, 300, 75}, false)),  // under the plate
      wealthBadge(Add("Imgwealth", ControlKind::Image, {15, 450, 110, 52}, false, media::kWealthBadge)),
      wealthLabel(Add("lbwealth", ControlKind::Label, {55, 462, 70, 30}, false)),
      callAnimation(Add("result", ControlKind::Picture, {354, 300, 316, 67}, false)),
      awardBanner(Add("award", ControlKind::Image, {362, 220, 300, 80}, false)),
      speakPictures(AddArray<3>("Speak", ControlKind::Image, {0, 0, 150, 60}, false)),
      words(Add("Words", ControlKind::Label, {0, 0, 140, 40}, false)),
      shufflePlate(Add("ImgShuffle", ControlKind::Image, {362, 335, 300, 60}, false, media::kShufflePlate)),
      shuffleText(Add("LblShuffle", ControlKind::Label, {392, 352, 240, 30}, false)),
      frame(window_, "Frame", ControlKind::Image),
      skin(FramePart(window_, "Skin", ControlKind::Picture, media::kFrameSkin)),
      icon(FramePart(window_, "ImgIcon", ControlKind::Image, media::kWindowIcon)),
      captionLabel(FramePart(window_, "lcaption", ControlKind::Label, 0)),
      dragStrip(FramePart(window_, "LbMove", ControlKind::Label, 0)),
      title(AddTitleButtons()) {
    Win().SetCaption("zindle");
    // The designed size that the table picture and all the game controls' coordinates are laid out
    // for.
    Win().SetGeometry({0, 0, 1024, 768});
    // Designed minimised: the lobby stays in front while the client connects, and the
    // third player's arrival brings the table forward.
    Win().SetState(platform::WindowState::Minimised);

    // The full table picture fills the window, while the 800 x 600 one starts hidden.
    tablePicture.SetGeometry({0, 0, 1024, 768});
    tablePicture.SetBackColor(kTableGreen);
    tablePicture.SetPicture(media::kTablePicture);
    smallTablePicture.SetGeometry({0, 0, 800, 600});
    smallTablePicture.SetVisible(false);
    smallTablePicture.SetPicture(media::kTablePictureSmall);

    // Both strip rows were created at the same place; this stacks them 13 apart, with row 0 at 696
    // and row 1 at 709.
    for (int i = 0; i < strip.size(); ++i) {
        strip[i].Move(312, 696.0 + 13.0 * i);
        strip[i].SetBackColor(kStripBack);
        strip[i].SetForeColor(kStripText);
    }
    // Each piece shows only its rectangle of the skin picture, converted by Px, and stretches it
    // to whatever size it is later given. For example, the left edge takes a 120 x 2880-twip
    // source, which is 8 x 192 pixels.
    for (int i = 0; i < kFramePieces; ++i) {
        auto& piece = frame[i];
        piece.SetPicture(media::kFrameSkin);
        piece.SetStretch(true);
        const Geometry& s = kPieceSources[i];
        piece.SetPictureSource({Px(s.left), Px(s.top), Px(s.width), Px(s.height)});
        piece.SetVisible(false);
    }
    icon.SetStretch(true);
    // The caption label starts with kDesignedCaption in bold white.
    captionLabel.SetCaption(kDesignedCaption);
    captionLabel.SetForeColor(kCaptionText);
    captionLabel.SetFontBold(true);

    chatBox.SetForeColor(kChatText);
    chatBox.SetBackColor(platform::kBlack);
    chatBox.SetFontSize(kChatFontPt);
    // Caps how many characters can be typed into the chat box at kChatBoxChars.
    chatBox.SetMaxLength(kChatBoxChars);
    location.SetFontSize(12);
    // Larger faces for the countdown digits (24 pt) and the wealth figure (18 pt) than for the
    // location text (12 pt).
    countdown.SetFontSize(24);
    wealthLabel.SetFontSize(18);
}

}  // namespace zindle::windows
