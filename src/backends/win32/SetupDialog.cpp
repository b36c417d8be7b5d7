// The Win32 setup dialog: an in-memory DLGTEMPLATEEX from the template table, its procedure over
// the form model, the common file dialog and the folder browser for the browse buttons.
#include "backends/win32/SetupDialog.h"

#include "backends/win32/Text.h"
#include "backends/win32/WidePaths.h"
#include "common/Translate.h"
#include "settings/SetupTemplate.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

namespace vunt {

namespace {

constexpr WORD kButtonClass = 0x0080, kEditClass = 0x0081, kStaticClass = 0x0082;
constexpr int kPathBuffer = 260;
// OFN_EXPLORER, OFN_NONETWORKBUTTON, OFN_FILEMUSTEXIST, OFN_ALLOWMULTISELECT, OFN_NOCHANGEDIR and
// OFN_HIDEREADONLY, as the described chooser asks for them.
constexpr DWORD kChooserFlags = 0xA120C;

// An edit box: the stored bytes it was filled with and the text it showed for them.
struct EditBox {
    int field = 0;
    std::string original;
    std::wstring shown;
};

struct DialogState {
    SetupForm* form = nullptr;
    SetupDialogActions* actions = nullptr;
    HWND window = nullptr;
    std::map<int, EditBox> edits; // by control id
    bool filling = false;         // the controls are being filled: their changes are not typing
    bool passwordTyped = false;
};

DialogState* OpenDialog = nullptr;

// The words of a dialog template in memory, with the alignment each part needs.
class TemplateWriter {
  public:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const std::wstring& text) {
        for (wchar_t c : text) Word(static_cast<WORD>(c));
        Word(0);
    }
    void AlignDword() {
        if (words_.size() % 2 != 0) Word(0);
    }
    const WORD* Data() const { return words_.data(); }

  private:
    std::vector<WORD> words_;
};

DWORD ControlStyle(const DialogControl& c) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (c.kind) {
    case ControlKind::Label:
        return style | SS_LEFT;
    case ControlKind::Edit:
        style |= WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
        if (c.digitsOnly) style |= ES_NUMBER;
        if (c.masked) style |= ES_PASSWORD;
        return style;
    case ControlKind::Check:
        return style | BS_AUTOCHECKBOX | WS_TABSTOP;
    default:
        return style | WS_TABSTOP | (c.id == kOkId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    }
}

WORD ControlClass(ControlKind kind) {
    switch (kind) {
    case ControlKind::Label:
        return kStaticClass;
    case ControlKind::Edit:
        return kEditClass;
    default:
        return kButtonClass;
    }
}

void WriteControl(TemplateWriter& t, const DialogControl& c) {
    t.AlignDword();
    t.Dword(0); // help id
    t.Dword(0); // extended style
    t.Dword(ControlStyle(c));
    t.Word(static_cast<WORD>(c.x));
    t.Word(static_cast<WORD>(c.y));
    t.Word(static_cast<WORD>(c.width));
    t.Word(static_cast<WORD>(c.height));
    t.Dword(c.kind == ControlKind::Label ? 0xFFFFFFFFu : static_cast<DWORD>(c.id));
    t.Word(0xFFFF);
    t.Word(ControlClass(c.kind));
    t.Text(WideFromUtf8(Translate(c.text)));
    t.Word(0); // no creation data
}

// The controls in the template's order: the static texts first, then every other control in the
// tab order (a dialog's tab order is the order of its template).
std::vector<const DialogControl*> TemplateOrder() {
    std::vector<const DialogControl*> order;
    for (const DialogControl& c : SetupControls())
        if (c.kind == ControlKind::Label) order.push_back(&c);
    for (int id : SetupTabOrder()) order.push_back(FindSetupControl(id));
    return order;
}

// The template: caption, size and font as described, then the controls in the template's order.
TemplateWriter BuildTemplate() {
    TemplateWriter t;
    const std::span<const DialogControl> controls = SetupControls();
    t.Word(1);      // version
    t.Word(0xFFFF); // extended template
    t.Dword(0);     // help id
    t.Dword(0);     // extended style
    t.Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
    t.Word(static_cast<WORD>(controls.size()));
    t.Word(0);
    t.Word(0);
    t.Word(kSetupWidth);
    t.Word(kSetupHeight);
    t.Word(0); // no menu
    t.Word(0); // the dialog class
    t.Text(WideFromUtf8(Translate(kSetupCaption)));
    t.Word(9);                                        // points
    t.Word(FW_NORMAL);                                // weight
    t.Word(static_cast<WORD>(SHIFTJIS_CHARSET << 8)); // not italic; the character set
    t.Text(WideFromUtf8("ＭＳ Ｐゴシック"));
    for (const DialogControl* c : TemplateOrder()) WriteControl(t, *c);
    return t;
}

// The texts shown in place of the template's Japanese ones when the dialog's font has none of
// their glyphs (no Japanese font on the system): ASCII, which every font draws.
struct StandIn {
    const char* text;
    const wchar_t* ascii;
};
constexpr StandIn kStandIns[] = {
    {"参照", L"..."},
    {"ｷｬﾝｾﾙ", L"Cancel"},
    {"TypeSpeed( 1 ～ 30 )", L"TypeSpeed( 1 ~ 30 )"},
};

bool FontHasGlyphs(HDC dc, const std::wstring& text) {
    if (text.empty()) return true;
    std::vector<WORD> glyphs(text.size());
    if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    for (WORD g : glyphs)
        if (g == 0xFFFF) return false;
    return true;
}

// The text a control shows in the dialog's font (selected into dc).
std::wstring ShownText(HDC dc, const DialogControl& c) {
    const std::wstring text = WideFromUtf8(Translate(c.text));
    if (FontHasGlyphs(dc, text)) return text;
    for (const StandIn& s : kStandIns)
        if (std::string_view(s.text) == c.text) return s.ascii;
    return text;
}

// The dialog's base units in pixels (4 dialog units across, 8 down).
struct BaseUnits {
    int x = 0, y = 0;
    bool operator==(const BaseUnits&) const = default;
};

BaseUnits DialogBaseUnits(HWND dialog) {
    RECT r{0, 0, 4, 8};
    MapDialogRect(dialog, &r);
    return {r.right, r.bottom};
}

// Dialog units to pixels, rounded like the dialog manager's MulDiv.
int ToPixels(int dialogUnits, int base, int divisor) {
    return (dialogUnits * base + divisor / 2) / divisor;
}

// The smallest base unit at which size pixels fit in dialogUnits (rounded as ToPixels does).
int UnitToFit(int size, int dialogUnits, int divisor) {
    return (divisor * size - divisor / 2 + dialogUnits - 1) / dialogUnits;
}

// The pixels a control needs for its text: a check box's box and gap beside it, a button's
// frame around it, an edit box a line of the font inside its border.
SIZE NeededSize(HDC dc, const DialogControl& c, const std::wstring& text) {
    SIZE e{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &e);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    switch (c.kind) {
    case ControlKind::Label:
        return e;
    case ControlKind::Check: {
        const int box = GetSystemMetrics(SM_CXMENUCHECK);
        return {e.cx + box + 4, std::max<LONG>(e.cy, box)};
    }
    case ControlKind::Edit:
        return {0, tm.tmHeight + 2 * GetSystemMetrics(SM_CYBORDER)};
    default:
        return {e.cx + 8, e.cy + 4};
    }
}

// The dialog's children with their controls, in the template's order (their creation order).
std::vector<std::pair<HWND, const DialogControl*>> PlacedControls(HWND dialog) {
    std::vector<std::pair<HWND, const DialogControl*>> placed;
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const DialogControl* c : TemplateOrder()) {
        if (child == nullptr) break;
        placed.emplace_back(child, c);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    return placed;
}

// The dialog laid out again at base units grown until every control's text fits its place: the
// dialog units stay the template's and the dialog grows, as the Linux dialog does, instead of
// cutting a text whose font is wider than the template's. Texts the font cannot draw are
// replaced by their ASCII stand-ins first.
void FitToFont(HWND dialog) {
    HDC dc = GetDC(dialog);
    if (dc == nullptr) return;
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    const BaseUnits units = DialogBaseUnits(dialog);
    BaseUnits fit = units;
    const auto placed = PlacedControls(dialog);
    for (const auto& [window, c] : placed) {
        const std::wstring text = ShownText(dc, *c);
        if (c->kind != ControlKind::Edit && text != WideFromUtf8(Translate(c->text)))
            SetWindowTextW(window, text.c_str());
        const SIZE size = NeededSize(dc, *c, text);
        if (c->kind != ControlKind::Edit)
            fit.x = std::max(fit.x, UnitToFit(static_cast<int>(size.cx), c->width, 4));
        fit.y = std::max(fit.y, UnitToFit(static_cast<int>(size.cy), c->height, 8));
    }
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
    if (fit == units) return;
    for (const auto& [window, c] : placed)
        MoveWindow(window, ToPixels(c->x, fit.x, 4), ToPixels(c->y, fit.y, 8),
                   ToPixels(c->width, fit.x, 4), ToPixels(c->height, fit.y, 8), FALSE);
    RECT frame{0, 0, ToPixels(kSetupWidth, fit.x, 4), ToPixels(kSetupHeight, fit.y, 8)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    SetWindowPos(dialog, nullptr, std::max(area.left, (area.left + area.right - w) / 2),
                 std::max(area.top, (area.top + area.bottom - h) / 2), w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(dialog, nullptr, TRUE);
}

std::wstring ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    const int length = GetWindowTextLengthW(item);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(item, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

// Wide text as the settings file's bytes, cut between characters to what a field holds.
std::string FieldBytes(std::wstring text) {
    std::string bytes = AnsiFromWide(text);
    while (bytes.size() > kEditTextLimit && !text.empty()) {
        text.pop_back();
        bytes = AnsiFromWide(text);
    }
    return bytes;
}

void SetEditText(DialogState& s, int id, const std::string& bytes) {
    EditBox& box = s.edits[id];
    box.original = bytes;
    SetDlgItemTextW(s.window, id, WideFromAnsi(bytes).c_str());
    box.shown = ItemText(s.window, id);
}

void FillControls(DialogState& s) {
    s.filling = true;
    for (const DialogControl& c : SetupControls()) {
        if (c.kind == ControlKind::Edit) {
            s.edits[c.id].field = c.field;
            SendDlgItemMessageW(s.window, c.id, EM_LIMITTEXT, kEditTextLimit, 0);
            SetEditText(s, c.id, FormControl(*s.form, c.field).text);
        } else if (c.kind == ControlKind::Check) {
            CheckDlgButton(s.window, c.id,
                           FormControl(*s.form, c.field).check != 0 ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    SendMessageW(s.window, DM_SETDEFID, kOkId, 0);
    s.filling = false;
}

void CollectForm(DialogState& s) {
    for (const auto& [id, box] : s.edits) {
        const std::wstring now = ItemText(s.window, id);
        FormControl(*s.form, box.field).text = now == box.shown ? box.original : FieldBytes(now);
    }
    for (const DialogControl& c : SetupControls()) {
        if (c.kind == ControlKind::Check)
            FormControl(*s.form, c.field).check =
                IsDlgButtonChecked(s.window, c.id) == BST_CHECKED ? 1 : 0;
    }
    s.form->passwordTyped = s.passwordTyped;
}

// "Description\0pattern\0All files\0*.*\0\0".
std::wstring FilterText(const ChooserFilter& filter) {
    std::wstring out;
    for (const std::string& part : {Translate(filter.description), std::string(filter.pattern),
                                    Translate(kAllFilesDescription), std::string("*.*")}) {
        out += WideFromUtf8(part);
        out += L'\0';
    }
    out += L'\0';
    return out;
}

// A chosen path as the core keeps it (its short form when the ANSI code page cannot spell it);
// refused with a message when it has no short form the code page can spell either.
bool ChosenPath(HWND owner, const std::wstring& path, std::string& out) {
    out = CorePathFromWide(path);
    if (!out.empty()) return true;
    MessageBoxW(owner, WideFromUtf8(UnspellableName(path)).c_str(), L"VuntScreenSaver",
                MB_OK | MB_ICONWARNING);
    return false;
}

// The common file dialog; with several files picked, the text up to the first zero: the folder.
bool ChooseFile(HWND owner, const ChooserFilter& filter, std::string& out) {
    wchar_t path[kPathBuffer] = {};
    const std::wstring filterText = FilterText(filter);
    const std::wstring title = WideFromUtf8(Translate(filter.title));
    const std::wstring extension = WideFromUtf8(filter.extension);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filterText.c_str();
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = path;
    ofn.nMaxFile = kPathBuffer;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = extension.c_str();
    ofn.Flags = kChooserFlags;
    if (!GetOpenFileNameW(&ofn)) return false;
    return ChosenPath(owner, path, out);
}

// The browser starts at the current folder, and its window bears the title as well (the browser
// itself shows the title only as a line inside).
int CALLBACK OnBrowserEvent(HWND browser, UINT message, LPARAM, LPARAM initial) {
    if (message == BFFM_INITIALIZED) {
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, initial);
        SetWindowTextW(browser, WideFromUtf8(Translate(kFolderChooserTitle)).c_str());
    }
    return 0;
}

// The folder browser from the desktop, the current folder selected at first.
bool ChooseFolder(HWND owner, std::string& out) {
    wchar_t current[kPathBuffer] = {};
    GetCurrentDirectoryW(kPathBuffer, current);
    const std::wstring title = WideFromUtf8(Translate(kFolderChooserTitle));
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = title.c_str();
    info.lpfn = OnBrowserEvent;
    info.lParam = reinterpret_cast<LPARAM>(current);
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr) return false;
    wchar_t path[kPathBuffer] = {};
    const bool got = SHGetPathFromIDListW(chosen, path) != FALSE;
    CoTaskMemFree(chosen);
    if (!got) return false;
    return ChosenPath(owner, path, out);
}

void Browse(DialogState& s, const DialogControl& c) {
    if (c.chooser == Chooser::Playlist) s.actions->BrowseMusic();
    std::string path;
    const bool picked = c.chooser == Chooser::Folder
                            ? ChooseFolder(s.window, path)
                            : ChooseFile(s.window, ChooserFilterOf(c.chooser), path);
    // A path the settings field cannot hold whole is not taken.
    if (!picked || path.size() > kEditTextLimit) return;
    SetEditText(s, c.target, path);
}

void OnCommand(DialogState& s, int id, int code) {
    // The password box edited by the user (not filled in by FillControls).
    if (code == EN_CHANGE && !s.filling) {
        const DialogControl* edit = FindSetupControl(id);
        if (edit != nullptr && edit->masked) s.passwordTyped = true;
    }
    if (id == kOkId) {
        CollectForm(s);
        s.actions->Accept(*s.form);
        EndDialog(s.window, 1);
    } else if (id == kCancelId) {
        EndDialog(s.window, 1);
    } else if (const DialogControl* c = FindSetupControl(id);
               c != nullptr && c->kind == ControlKind::Browse) {
        Browse(s, *c);
    }
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) {
        auto* s = reinterpret_cast<DialogState*>(l);
        s->window = window;
        SetWindowLongPtrW(window, DWLP_USER, l);
        OpenDialog = s;
        FitToFont(window);
        FillControls(*s);
        return TRUE; // the focus goes to the first tab stop, OK
    }
    auto* s = reinterpret_cast<DialogState*>(GetWindowLongPtrW(window, DWLP_USER));
    if (s == nullptr) return FALSE;
    switch (message) {
    case WM_COMMAND:
        OnCommand(*s, LOWORD(w), HIWORD(w));
        return TRUE;
    case WM_CLOSE:
        EndDialog(window, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

bool RunSetupDialog(SetupForm& form, SetupDialogActions& actions, HINSTANCE instance, HWND owner) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const TemplateWriter dialogTemplate = BuildTemplate();
    DialogState s;
    s.form = &form;
    s.actions = &actions;
    const INT_PTR result =
        DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.Data()),
                                owner != nullptr && IsWindow(owner) ? owner : nullptr, DialogProc,
                                reinterpret_cast<LPARAM>(&s));
    OpenDialog = nullptr;
    if (SUCCEEDED(com)) CoUninitialize();
    return result != -1;
}

bool ShowSetupDialogMessage(const std::wstring& text, const std::wstring& caption) {
    if (OpenDialog == nullptr) return false;
    MessageBoxW(OpenDialog->window, text.c_str(), caption.c_str(), MB_OK);
    return true;
}

} // namespace vunt
