// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "dpi.h"

namespace zelvane::win32 {

namespace {

// mingw-w64's headers do not declare these yet.
using GetDpiForWindowFn = UINT(WINAPI *)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI *)(RECT *, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI *)(UINT, UINT, void *, UINT, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI *)(int, UINT);

// Each pointer stays null where the running system's user32 does not export that function; callers
// test it and take the older system-wide call instead.
struct DpiFunctions
{
    GetDpiForWindowFn getDpiForWindow = nullptr;
    AdjustWindowRectExForDpiFn adjustWindowRectExForDpi = nullptr;
    SystemParametersInfoForDpiFn systemParametersInfoForDpi = nullptr;
    GetSystemMetricsForDpiFn getSystemMetricsForDpi = nullptr;
};

template<typename Function>
Function lookUp(HMODULE module, const char *name)
{
    // GetProcAddress's type stands for any function's.
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

// The lookup runs once, on the first call; C++ makes the initialisation of a local static
// thread-safe, and later calls only read the result.
const DpiFunctions &functions()
{
    static const DpiFunctions found = [] {
        DpiFunctions f;
        // GetModuleHandleW adds no reference to the module, so nothing has to be freed.
        if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
            f.getDpiForWindow = lookUp<GetDpiForWindowFn>(user32, "GetDpiForWindow");
            f.adjustWindowRectExForDpi = lookUp<AdjustWindowRectExForDpiFn>(user32, "AdjustWindowRectExForDpi");
            f.systemParametersInfoForDpi = lookUp<SystemParametersInfoForDpiFn>(user32, "SystemParametersInfoForDpi");
            f.getSystemMetricsForDpi = lookUp<GetSystemMetricsForDpiFn>(user32, "GetSystemMetricsForDpi");
        }
        return f;
    }();
    return found;
}

// The fallback value is never 0, so scaled() can divide by it.
UINT systemDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// MulDiv rounds to the nearest integer and keeps the sign: 17 from 96 to 120 dpi is 21.25, giving
// 21.
int scaled(int value, UINT to, UINT from)
{
    return MulDiv(value, static_cast<int>(to), static_cast<int>(from));
}

} // namespace

UINT windowDpi(HWND window)
{
    // A null window, or a 0 from the call (an invalid handle), falls through to the system's DPI.
    if (functions().getDpiForWindow && window) {
        if (const UINT dpi = functions().getDpiForWindow(window))
            return dpi;
    }
    return systemDpi();
}

RECT outerRect(SIZE client, DWORD style, DWORD exStyle, UINT dpi)
{
    // With the client area's corner at 0,0, the frame pushes left and top below zero; the outer
    // width is right minus left.
    RECT rect = {0, 0, client.cx, client.cy};
    if (functions().adjustWindowRectExForDpi)
        functions().adjustWindowRectExForDpi(&rect, style, FALSE, exStyle, dpi);
    else
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return rect;
}

LOGFONTW messageFont(UINT dpi)
{
    NONCLIENTMETRICSW metrics = {};
    // The call uses cbSize to tell the structure's version, so it must be set first.
    metrics.cbSize = sizeof metrics;
    if (functions().systemParametersInfoForDpi
        && functions().systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return metrics.lfMessageFont;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The plain call answers for the system's DPI, hence the scaling: a height of -12 at 96
    // becomes -18 at 144.
    metrics.lfMessageFont.lfHeight = scaled(metrics.lfMessageFont.lfHeight, dpi, systemDpi());
    return metrics.lfMessageFont;
}

int systemMetric(int index, UINT dpi)
{
    if (functions().getSystemMetricsForDpi)
        return functions().getSystemMetricsForDpi(index, dpi);
    return scaled(GetSystemMetrics(index), dpi, systemDpi());
}

} // namespace zelvane::win32
