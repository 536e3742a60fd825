// Lists the visible top-level windows with the title given, as Windows itself sees them:
// each window's handle, its owner's handle (GetWindow(..., GW_OWNER), 0 for none) and
// whether the task bar gives it a button of its own (Windows' rule: a window without an
// owner that is no tool window, or any window that asks for one). Run under Wine by the
// end-to-end test while the program shows its error box.
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

static const wchar_t* wanted;

static BOOL CALLBACK List(HWND window, LPARAM unused) {
  (void)unused;
  wchar_t title[256];
  if (!IsWindowVisible(window) || GetWindowTextW(window, title, 256) == 0 || wcscmp(title, wanted) != 0)
    return TRUE;
  HWND owner = GetWindow(window, GW_OWNER);
  LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  int button = (style & WS_EX_APPWINDOW) || (owner == NULL && !(style & WS_EX_TOOLWINDOW));
  printf("%llu %llu %s\n", (unsigned long long)(UINT_PTR)window, (unsigned long long)(UINT_PTR)owner,
         button ? "button" : "no-button");
  return TRUE;
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  wanted = argv[1];
  EnumWindows(List, 0);
  return 0;
}
