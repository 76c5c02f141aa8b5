#pragma once

#include <QtGlobal>

// What a picture may cost, at most. Every one keeps a hostile or broken
// picture from costing more than its size, or than what showing it is worth,
// while staying above what real pictures need. Past a limit the picture is
// drawn as far as it got, or not decoded; nothing fails louder.
namespace PictureLimit {

// A decoded bitmap (64 MB as RGB32), and its sides.
inline constexpr qint64 kMaxBitmapPixels = qint64(16) * 1024 * 1024;
inline constexpr int kMaxBitmapSide = 32768;

// The image a metafile is drawn on: 64 MB as RGB32 at most.
inline constexpr int kMaxMetafileSide = 8192;
inline constexpr qint64 kMaxMetafilePixels = qint64(4096) * 4096;
// Records played; objects and saved states held. Real metafiles have a few
// thousand records and a few dozen objects.
inline constexpr int kMaxRecords = 1000000;
inline constexpr int kMaxObjects = 4096;
inline constexpr int kMaxSavedStates = 1024;
// A metafile's drawing, in pixels covered (and rows crossed by the edges of
// its lines and shapes): as many times over as it may cover its image, and
// no more than this in all. A document's metafiles share a budget too.
inline constexpr int kDrawnAreas = 64;
inline constexpr qint64 kMaxDrawnPixels = qint64(400) * 1000 * 1000;
// Characters drawn, and different face names looked up (a font match each).
inline constexpr int kMaxGlyphs = 200000;
inline constexpr int kMaxFaceNames = 256;
// Regions are united rectangle by rectangle, and a clip that complex is not
// worth its cost; real ones have a handful.
inline constexpr int kMaxRegionRects = 256;
inline constexpr int kMaxClipRects = 2000;

} // namespace PictureLimit
