#pragma once
// The table window (MainForm): one large table picture with every control of the game on
// it, at designed pixel positions multiplied by the scale factors, and the frame painted
// around it on screens larger than the table. Every control is a member, made once here
// in the stacking order it was designed in (back to front); the names in the quotes are
// the controls' names, which the renderer, the state dump and the tests see.

#include <array>

#include "platform/control_array.h"
#include "platform/window_model.h"

namespace zindle::windows {

using platform::Control;
using platform::ControlArray;

// The buttons of the bar, AnNiu(0..8), left to right.
enum class BarButton { Send, ChatWindow, Start, SoundSettings, Minimise, ScoreBoard, HallOfFame, Rules, Exit };
inline constexpr int kBarButtons = 9;
inline constexpr int BarIndex(BarButton b) { return static_cast<int>(b); }
inline constexpr int kStartButton = BarIndex(BarButton::Start);

// The turn's buttons, Operation(0..5): the two call labels, the two radio selectors that
// choose between them, and Cancel and OK.
inline constexpr int kTileCallLabel = 0;
inline constexpr int kWinCallLabel = 1;
inline constexpr int kTileCallRadio = 2;
inline constexpr int kWinCallRadio = 3;
inline constexpr int kCancelButton = 4;
inline constexpr int kOkButton = 5;
inline constexpr int kOperationButtons = 6;

inline constexpr int kHandTiles = 13;  // the hidden hand, MJ_Cai(0..12)
inline constexpr int kTrayPlaces = 9;  // chosen and shown tiles, MJ_Image(0..8)
inline constexpr int kTileKinds = 27;  // a tile button per kind, MJ_Oper(0..26)
// The chat box takes at most this many characters.
inline constexpr int kChatBoxChars = 100;

// The frame's pieces are Frame(0..7): top left, top, top right, left, right, bottom left,
// bottom, bottom right.
inline constexpr int kFramePieces = 8;
inline constexpr const char* kDesignedCaption = "Kestrin";
// Title buttons: index 0 is the button, 1..3 hold its normal, hover and pressed pictures.
inline constexpr int kTitleNormal = 1;
inline constexpr int kTitleHover = 2;
inline constexpr int kTitlePressed = 3;

class TableWindow {
public:
    TableWindow();
    TableWindow(const TableWindow&) = delete;
    TableWindow& operator=(const TableWindow&) = delete;

    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }

    // The scale factors: 1 at the designed size, smaller on a small screen.
    double scaleX = 1.0;
    double scaleY = 1.0;

private:
    platform::Window window_{"MainForm"};

    // A control of the table as designed: placed on the table picture (but for the
    // pictures of the table itself), its designed place and size, shown or not at first.
    Control& Add(const char* name, platform::ControlKind kind, const platform::Geometry& geom, bool visible,
                 int picture = 0);
    template <int N>
    ControlArray<N> AddArray(const char* name, platform::ControlKind kind, const platform::Geometry& geom,
                             bool visible, int picture = 0);

    struct TitleButtons {
        ControlArray<4> close;     // ImgClose
        ControlArray<4> minimise;  // ImgMin
        ControlArray<4> zoom;      // ImgZoom: the player's zoom, where the screen holds one
    };
    TitleButtons AddTitleButtons();

public:
    Control& tablePicture;        // Pic1: the felt, which holds every other control of the game
    Control& smallTablePicture;   // Pic2: the felt drawn for the small scale
    Control& topBar;              // imgDinglan
    Control& bottomBar;           // imgDilan
    Control& handTray;            // backCai: behind the hidden hand
    Control& callTray;            // backHu: behind the called and winning tiles
    Control& clock;               // Time_Oper
    Control& countdown;           // Number: the seconds on the clock
    ControlArray<3> portraits;    // Tou, by view seat
    ControlArray<3> nicks;        // Nid
    ControlArray<3> coins;        // Cash
    ControlArray<3> levels;       // Level
    Control& locationPlate;       // imgLocation
    Control& location;            // Location
    Control& phraseButton1;       // imgword1: the first quick-phrase list
    Control& phraseButton2;       // imgword2: the second
    ControlArray<kBarButtons> bar;  // AnNiu, by BarButton
    ControlArray<3> readyMarks;   // OK
    Control& storeButton;         // Bank
    Control& turnMarker;          // opPlayer: the animation at the seat whose turn it is
    Control& turnPanel;           // ImgOperBack
    Control& turnPanelBar;        // ImgOperBar
    ControlArray<kOperationButtons> operations;  // Operation
    ControlArray<3> scorePlates;  // imgDefen
    ControlArray<3> scoreLabels;  // LabFen
    ControlArray<kTrayPlaces> trayTiles;  // MJ_Image
    ControlArray<kHandTiles> hiddenHand;  // MJ_Cai
    ControlArray<kTileKinds> tileButtons;  // MJ_Oper, by tile kind
    ControlArray<2> strip;        // Sysmsg: the status strip, the older line first
    ControlArray<2> chatArrows;   // sc_chat
    Control& chatWindowButton;    // Lbchat
    Control& chatBox;             // Chat
    Control& welcomePicture;      // Bird: under the welcome panel
    Control& welcomePanel;        // WebBrowser1: the page the login reply names
    Control& bannerPicture;       // imgAd2: under the banner
    Control& bannerPanel;         // WebBrowser2: the advertisement banner
    Control& shufflePanel;        // WebBrowser3: the page of a seat change
    Control& wealthBadge;         // Imgwealth
    Control& wealthLabel;         // lbwealth
    Control& callAnimation;       // result: the animation of a call's outcome and of the deal
    Control& awardBanner;         // award
    ControlArray<3> speakPictures;  // Speak
    Control& words;               // Words
    Control& shufflePlate;        // ImgShuffle
    Control& shuffleText;         // LblShuffle
    // The frame, painted only on screens larger than the table.
    ControlArray<kFramePieces> frame;  // Frame
    Control& skin;                // Skin: the frame's pieces in one picture
    Control& icon;                // ImgIcon
    Control& captionLabel;        // lcaption
    Control& dragStrip;           // LbMove: dragging it moves the window
    TitleButtons title;
};

}  // namespace zindle::windows
