#pragma once
// Resource ids (type "GIF") of the designed pictures: window backgrounds, the bars and
// trays of the table, the frame skin and the speech bubbles. The pictures the game swaps
// at run time keep the ids of picture_ids.h; these start at 9001 so that the two sets
// never meet. Sizes are the designed pixel sizes the windows and controls are laid out
// for; a window shown at the small scale either has its own picture or stretches this one.

namespace zindle::media {

// ---- the table window -----------------------------------------------------------------

// Pic1: the green felt table, 1024 x 768.
inline constexpr int kTablePicture = 9001;
// Pic2: the same table drawn for the small scale, 800 x 600.
inline constexpr int kTablePictureSmall = 9002;
// imgDinglan: top bar, 1024 x 96; portrait frames of seats 1 and 2 at (260, 13) and
// (691, 13), the advertisement slot at (358, 6, 304, 79). Stretched to 800 wide when scaled.
inline constexpr int kTopBar = 9003;
// imgDilan: bottom bar, 1024 x 117, placed with its bottom at the table's bottom; frames
// for the own portrait, the status strip, the chat box and the button bar.
inline constexpr int kBottomBar = 9004;
// backCai: tray of the thirteen hidden-hand tiles, 947 x 115.
inline constexpr int kHandTray = 9005;
// backHu: tray of the called and winning tiles, 816 x 114.
inline constexpr int kCallTray = 9006;
// Time_Oper: countdown clock, 123 x 116; its face is plain where the Number label sits.
inline constexpr int kClock = 9007;
// ImgOperBack: panel behind the call-mode buttons, 200 x 54.
inline constexpr int kOperationPanel = 9008;
// ImgOperBar: track between the two radio selectors, 113 x 25.
inline constexpr int kOperationBar = 9009;
// OK(0..2): the ready mark "准备", 64 x 34.
inline constexpr int kReadyMark = 9010;
// Imgwealth: wealth multiplier badge, 110 x 52; the number (lbwealth) stands at (40, 12).
inline constexpr int kWealthBadge = 9011;
// imgLocation: location plate, 394 x 39, with the two quick-phrase buttons drawn at
// (8, 5) and (8, 21), 57 x 13 each, under the click areas imgword1 and imgword2.
inline constexpr int kLocationPlate = 9012;
// Bank: the props store button "道具", 56 x 30.
inline constexpr int kStoreButton = 9013;
// ImgShuffle: plate behind the seat-change caption, 300 x 60.
inline constexpr int kShufflePlate = 9014;

// ---- window chrome ------------------------------------------------------------------------

// Skin: the frame pieces, 46 x 220 (the twip rectangles of the frame divided by 15).
inline constexpr int kFrameSkin = 9015;
// ImgIcon: window icon, 16 x 16.
inline constexpr int kWindowIcon = 9016;
// ImgClose(1..3): close button normal, hover and pressed, 16 x 16 each.
inline constexpr int kCloseButton = 9017;
inline constexpr int kCloseButtonHover = 9018;
inline constexpr int kCloseButtonPressed = 9019;
// ImgMin(1..3): minimise button normal, hover and pressed, 16 x 16 each.
inline constexpr int kMinimiseButton = 9020;
inline constexpr int kMinimiseButtonHover = 9021;
inline constexpr int kMinimiseButtonPressed = 9022;
// ImgZoom(1..3): the zoom button (beside minimise on screens that hold a zoom) normal,
// hover and pressed, 16 x 16 each.
inline constexpr int kZoomButton = 9023;
inline constexpr int kZoomButtonHover = 9024;
inline constexpr int kZoomButtonPressed = 9025;

// ---- dialogs and tool windows ----------------------------------------------------------

// frmExit backgrounds, 292 x 162 each, the buttons (65 x 30) meant for (60, 118) and
// (167, 118): Pic1 between hands, Pic2 during a hand, Pic3 during a seat change.
inline constexpr int kExitDialog = 9030;
inline constexpr int kExitDialogInHand = 9031;
inline constexpr int kExitDialogShuffle = 9032;
// frmOtherExit background, 295 x 163: a plain message area (Label1 at about (20, 40,
// 255, 60)) and the two buttons drawn in, "返回大厅" at (36, 118, 100, 30) under imgOK
// and "留在桌上" at (159, 118, 100, 30) under imgCancel.
inline constexpr int kNoticeDialog = 9033;
// Score: the score board, 464 x 430, three seat columns under the title "战绩板".
inline constexpr int kScoreBoard = 9034;
// Hero: the hall of fame, 527 x 384, title "英雄榜", column heads and the total row.
inline constexpr int kHallOfFame = 9035;
// Information: the player card, 220 x 331, with row bands behind its nine lines.
inline constexpr int kPlayerCard = 9036;
// Talk: the chat window, 330 x 170, and its small-scale picture (Pic1), 258 x 133.
inline constexpr int kChatWindow = 9037;
inline constexpr int kChatWindowSmall = 9038;
// huifu: the quick-phrase window, 330 x 170, and its small-scale picture, 258 x 133.
inline constexpr int kPhraseWindow = 9039;
inline constexpr int kPhraseWindowSmall = 9040;
// VosSet: sound settings, 207 x 253, the row labels drawn at tops 56, 104 and 152.
inline constexpr int kSoundSettings = 9041;

// ---- speech bubbles -----------------------------------------------------------------------

// imgSpeakBox(0..2): one bubble per view seat. The top-left pixel carries the key colour
// (magenta, 0xFF00FF); every pixel of that colour lies outside the bubble's shape.
// Seat 0: 174 x 92, tail down towards the own portrait; seats 1 and 2: 208 x 104, tail up.
inline constexpr int kSpeechBubbleSeat0 = 9050;
inline constexpr int kSpeechBubbleSeat1 = 9051;
inline constexpr int kSpeechBubbleSeat2 = 9052;
inline constexpr unsigned kSpeechBubbleKeyColour = 0xFF00FF;

struct DesignedPicture {
    int id;
    int width;
    int height;
};

// Every designed picture with its size; the artwork generator draws exactly these.
inline constexpr DesignedPicture kDesignedPictures[] = {
    {kTablePicture, 1024, 768},     {kTablePictureSmall, 800, 600},
    {kTopBar, 1024, 96},            {kBottomBar, 1024, 117},
    {kHandTray, 947, 115},          {kCallTray, 816, 114},
    {kClock, 123, 116},             {kOperationPanel, 200, 54},
    {kOperationBar, 113, 25},       {kReadyMark, 64, 34},
    {kWealthBadge, 110, 52},        {kLocationPlate, 394, 39},
    {kStoreButton, 56, 30},         {kShufflePlate, 300, 60},
    {kFrameSkin, 46, 220},          {kWindowIcon, 16, 16},
    {kCloseButton, 16, 16},         {kCloseButtonHover, 16, 16},
    {kCloseButtonPressed, 16, 16},  {kMinimiseButton, 16, 16},
    {kMinimiseButtonHover, 16, 16}, {kMinimiseButtonPressed, 16, 16},
    {kZoomButton, 16, 16},          {kZoomButtonHover, 16, 16},
    {kZoomButtonPressed, 16, 16},
    {kExitDialog, 292, 162},        {kExitDialogInHand, 292, 162},
    {kExitDialogShuffle, 292, 162}, {kNoticeDialog, 295, 163},
    {kScoreBoard, 464, 430},        {kHallOfFame, 527, 384},
    {kPlayerCard, 220, 331},        {kChatWindow, 330, 170},
    {kChatWindowSmall, 258, 133},   {kPhraseWindow, 330, 170},
    {kPhraseWindowSmall, 258, 133}, {kSoundSettings, 207, 253},
    {kSpeechBubbleSeat0, 174, 92},  {kSpeechBubbleSeat1, 208, 104},
    {kSpeechBubbleSeat2, 208, 104},
};

}  // namespace zindle::media
