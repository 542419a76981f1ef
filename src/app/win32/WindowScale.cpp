/*
 * Measures windows and places them on the screen at their monitor's scale. The per-monitor
 * functions are looked up in user32.dll at run time, so the code also runs on a Windows that lacks
 * them and then uses the system-wide ones. CentreOn finds the two rectangles, and CentreInside
 * does the arithmetic and moves the window without resizing it.
 */
#include "app/win32/WindowScale.h"

#include <algorithm>

namespace zv {

UINT WindowDpi(HWND window) {
  using Function = UINT(WINAPI*)(HWND);
  // Looked up once, at the first call; a null result is kept too and leads to the system's value
  // below.
  static auto perWindow = reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (perWindow && window) return perWindow(window);
  HDC screen = GetDC(nullptr);
  UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  return dpi;
}

RECT OuterRect(RECT client, DWORD style, DWORD extended, UINT dpi) {
  using Function = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static auto forDpi = reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  if (forDpi) {
    forDpi(&client, style, FALSE, extended, dpi);
  } else {
    AdjustWindowRectEx(&client, style, FALSE, extended);
  }
  return client;
}

HFONT CreateWindowFont(int pixels, UINT dpi) {
  // A negative height asks for the height of the characters, not of the line cell: 12 pixels at
  // 144 dots per inch give -18.
  return CreateFontW(-Scaled(pixels, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Microsoft YaHei UI");
}

RECT WorkArea(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return monitor.rcWork;
}

void CentreInside(HWND window, RECT over, RECT work) {
  RECT outer;
  GetWindowRect(window, &outer);
  LONG width = outer.right - outer.left, height = outer.bottom - outer.top;
  // A window larger than the work area keeps its top left corner in it.
  auto inside = [](LONG centred, LONG first, LONG last) { return std::max(first, std::min(centred, last)); };
  // With `over` from 100 to 500 and a width of 200, left is 100 + (400 - 200) / 2 = 200.
  LONG left = inside(over.left + (over.right - over.left - width) / 2, work.left, work.right - width);
  LONG top = inside(over.top + (over.bottom - over.top - height) / 2, work.top, work.bottom - height);
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CentreOn(HWND window, HWND owner) {
  RECT work = WorkArea(owner ? owner : window);
  RECT over = work;
  if (owner) GetWindowRect(owner, &over);
  CentreInside(window, over, work);
}

}  // namespace zv
