#pragma once
// Resource ids of the pictures the table swaps at run time, by role and number.

namespace zindle::media {

// Button bar and table buttons with their hover states, entries 0..19. The small table
// has its own pictures for entries 2..19.
inline int ButtonPic(int i, double scaleX) { return (scaleX == 1.0 || i < 2) ? 101 + i : 379 + i; }
// Award banners 0..5.
inline int AwardPic(int i) { return 150 + i; }
// Tile slots 0..143: slot 1 the back, 4k+9 face, 4k+10 greyed button, 4k+11 button of kind k.
inline int TilePic(int slot) { return 201 + slot; }
inline int TileFaceSlot(int kind) { return 4 * kind + 9; }
inline int TileGreyButtonSlot(int kind) { return 4 * kind + 10; }
inline int TileButtonSlot(int kind) { return 4 * kind + 11; }
inline constexpr int kTileBackSlot = 1;
inline constexpr int kUnknownTileSlot = 5;
// Operation buttons and their states 0..11.
inline int OperationPic(int i) { return 130 + i; }
// Portraits by portrait index 0..19.
inline constexpr int kPortraits = 20;  // portrait indices 0..19
inline int PortraitPic(int i) { return i < 10 ? 191 + i : 391 + i; }
// Dialog buttons 0..7.
inline int DialogPic(int i) { return 161 + i; }

}  // namespace zindle::media
