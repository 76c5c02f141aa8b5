#pragma once

// The notes box's place in the main window, which the notes' layout and
// their estimated height both go by.

// The box's size in the main window, in twips.
inline constexpr int kNotesBoxWidthTwips = 4215;
inline constexpr int kNotesBoxHeightTwips = 4095;

// The box's frame and vertical scroll bar, in pixels: the text is this much
// narrower than the box.
inline constexpr int kNotesBoxChromePixels = 18;
