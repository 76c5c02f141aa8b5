#include "notes/rtf/reader/rtfparaframe.h"

void ApplyFrameWord(RtfParaFrame &frame, RtfParaLength word, int value)
{
    switch (word) {
    case RtfParaLength::FrameWidth:
        frame.width = value;
        break;
    case RtfParaLength::FrameGap:
        frame.gap = value;
        break;
    case RtfParaLength::FrameLeft:
        frame.side = RtfParaFrame::Side::Left;
        break;
    case RtfParaLength::FrameRight:
        frame.side = RtfParaFrame::Side::Right;
        break;
    case RtfParaLength::FrameCentre:
        frame.side = RtfParaFrame::Side::Centre;
        break;
    case RtfParaLength::FrameAt:
        frame.side = RtfParaFrame::Side::At;
        frame.x = value;
        break;
    case RtfParaLength::FrameNoWrap:
        frame.noWrap = true;
        break;
    default:
        break; // not a frame's
    }
}
