// The setup dialog's texts in their places, run under Wine by wine_setup_fit.test.sh: the dialog
// opens in this process and a second thread measures every label, check box and button in the
// font the dialog gave it, then closes it. Prints the dialog's size and one line a failed check.
#include "TestCheck.h"
#include "backends/win32/SetupDialog.h"
#include "backends/win32/Text.h"
#include "settings/SetupTemplate.h"

#include "backends/win32/Windows.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// The main thread runs the dialog inside RunSetupDialog while a second thread finds the window by
// its title, hands it to CheckControls and then posts WM_CLOSE. The number of texts measured comes
// back through a captured local, which main reads only after joining that thread. Main then
// compares it with the template's controls, so a dialog that was never found or lacks a control
// fails too. The empty actions give the dialog something to call without any effect.
struct NoActions : vunt::SetupDialogActions {
    void BrowseMusic() override {}
    void Accept(const vunt::SetupForm&) override {}
};

std::wstring WindowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::string Utf8(const std::wstring& text) {
    // The length -1 makes the count include the terminating null: "OK" gives 3, and the last
    // resize leaves 2. A failed conversion gives 0; the one-character buffer then shrinks to an
    // empty string instead of size() - 1 wrapping round.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

// Looks the text up in the font selected into dc, so the caller must select the control's font
// first. The flag marks a missing glyph as 0xFFFF.
bool AllGlyphs(HDC dc, const std::wstring& text) {
    std::vector<WORD> glyphs(text.size() + 1);
    if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (glyphs[i] == 0xFFFF) return false;
    return true;
}

// The room a control leaves its text: a check box's box comes off its width, a push button's
// frame off both sides.
SIZE TextRoom(HWND control, const RECT& client) {
    wchar_t kind[32] = {};
    GetClassNameW(control, kind, 32);
    SIZE room{client.right, client.bottom};
    if (lstrcmpiW(kind, L"Button") != 0) return room;
    // The button kind is a value in the low bits, not a flag, so the other style bits are masked
    // off before comparing.
    const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    if (style == BS_AUTOCHECKBOX || style == BS_CHECKBOX)
        room.cx -= GetSystemMetrics(SM_CXMENUCHECK);
    else
        room.cx -= 4;
    return room;
}

int CheckControls(HWND dialog) {
    RECT area{};
    GetClientRect(dialog, &area);
    std::printf("dialog %ldx%ld\n", area.right, area.bottom);
    HDC dc = GetDC(dialog);
    int checked = 0;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t kind[32] = {};
        GetClassNameW(c, kind, 32);
        // Edit fields are skipped here and in main's count; the two exclusions must stay alike.
        if (lstrcmpiW(kind, L"Edit") == 0) continue;
        const std::wstring text = WindowText(c);
        const std::string name = Utf8(text);
        HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(c, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        CHECK(AllGlyphs(dc, text), "\"%s\": its font lacks some of its glyphs", name.c_str());
        SelectObject(dc, previous);
        RECT client{}, placed{};
        GetClientRect(c, &client);
        GetWindowRect(c, &placed);
        // GetWindowRect answers in screen coordinates; the rectangle's two corners are mapped to
        // the dialog's client area to compare with area.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&placed), 2);
        const SIZE room = TextRoom(c, client);
        CHECK(extent.cx <= room.cx && extent.cy <= room.cy,
              "\"%s\" is cut: it needs %ldx%ld pixels, its place gives %ldx%ld", name.c_str(),
              extent.cx, extent.cy, room.cx, room.cy);
        CHECK(placed.left >= 0 && placed.top >= 0 && placed.right <= area.right &&
                  placed.bottom <= area.bottom,
              "\"%s\" lies outside the dialog", name.c_str());
        ++checked;
    }
    ReleaseDC(dialog, dc);
    std::printf("%d texts measured\n", checked);
    return checked;
}

} // namespace

int main() {
    vunt::SetupForm form;
    NoActions actions;
    int checked = 0;
    std::thread measure([&checked] {
        HWND dialog = nullptr;
        // Waits up to 6000 x 10 ms, about a minute, and takes a window that is still hidden as not
        // found.
        for (int i = 0; i < 6000 && dialog == nullptr; ++i) {
            dialog = FindWindowW(nullptr, L"VuntScreenSaverSetUp");
            if (dialog == nullptr || !IsWindowVisible(dialog)) {
                dialog = nullptr;
                Sleep(10);
            }
        }
        if (dialog == nullptr) return;
        checked = CheckControls(dialog);
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    const bool ran = vunt::RunSetupDialog(form, actions, GetModuleHandleW(nullptr), nullptr);
    // Must come before checked is read, and before the thread object is destroyed.
    measure.join();
    CHECK(ran, "the dialog could not be made");
    const auto controls = vunt::SetupControls();
    const auto texts = std::count_if(controls.begin(), controls.end(), [](const auto& c) {
        return c.kind != vunt::ControlKind::Edit;
    });
    CHECK(checked == texts, "%d texts measured, not the template's %d", checked,
          static_cast<int>(texts));
    return vunttest::Tally();
}
