#pragma once

#include <windows.h>

namespace zv {

// A window's scale: the monitor it is on, and its frame and places at that monitor's dots
// per inch.
inline constexpr UINT kDefaultDpi = 96;

// The dots per inch of the monitor a window is on (Windows 10 and later), else the system's.
UINT WindowDpi(HWND window);
// `pixels` at 96 dots per inch, at `dpi`.
inline int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), kDefaultDpi); }
// The window's outer size for a client area, with the frame as drawn at `dpi`.
RECT OuterRect(RECT client, DWORD style, DWORD extended, UINT dpi);
// The window's font, `pixels` high at 96 dots per inch, at `dpi`; the caller deletes it.
HFONT CreateWindowFont(int pixels, UINT dpi);
// The work area (the screen without the taskbar) of the monitor a window is on, the
// primary one without a window.
RECT WorkArea(HWND window);
// `window` centred on `over` (a rectangle of the screen), kept inside `work`.
void CentreInside(HWND window, RECT over, RECT work);
// `window` centred on the window `owner`, or without one on its monitor's work area, and kept
// inside that work area.
void CentreOn(HWND window, HWND owner);

}  // namespace zv
