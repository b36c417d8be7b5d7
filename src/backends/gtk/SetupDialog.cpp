// The setup dialog in GTK 3: builds the template's controls, runs them modally, and hands the
// form back to the shell's actions on OK.
#include "backends/gtk/SetupDialog.h"

#include "common/Translate.h"
#include "settings/SetupTemplate.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace vunt {
namespace {

// The dialog font (the IPA counterpart of the template's "ＭＳ Ｐゴシック" 9 pt) and controls as
// compact as the template's sizes need, for the setup window only (not the choosers over it).
constexpr const char* kDialogName = "vunt-setup";
constexpr const char* kDialogCss =
    "#vunt-setup, #vunt-setup * { font-family: \"IPAPGothic\"; font-size: 9pt; }\n"
    "#vunt-setup entry { min-height: 0; min-width: 0; padding: 0 1px; }\n"
    "#vunt-setup button { min-height: 0; min-width: 0; padding: 0 2px; }\n"
    "#vunt-setup checkbutton { min-height: 0; padding: 0; }\n"
    "#vunt-setup checkbutton check { margin: 0 3px 0 0; min-width: 9px; min-height: 9px; }\n";

// The letters whose average width is the font's horizontal base unit.
constexpr const char* kBaseUnitSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct BaseUnits {
    int x = 6, y = 12;
};

// An edit box, with the stored text it was filled with and the (valid UTF-8) text it showed.
struct EditBox {
    GtkWidget* entry = nullptr;
    int field = 0;
    std::string original, shown;
};

// The open dialog's widgets and state; lives for one RunSetupDialog call.
struct DialogState {
    SetupForm* form = nullptr;
    SetupDialogActions* actions = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* ok = nullptr;
    GMainLoop* loop = nullptr;
    BaseUnits units;
    std::map<int, EditBox> edits;     // by control id
    std::map<int, GtkWidget*> checks; // by settings field
    std::vector<GtkWidget*> tabOrder;
    std::map<const GtkWidget*, const DialogControl*> browse;
    std::vector<std::pair<const DialogControl*, GtkWidget*>> texts; // labels and check boxes
    bool passwordTyped = false;
    bool (*endRequested)() = nullptr;
    bool ending = false;                // a polite end was asked for: no more windows
    GtkWidget* messageBox = nullptr;    // the message box open over the dialog
    GtkNativeDialog* chooser = nullptr; // the chooser open over the dialog
};

DialogState* OpenDialog = nullptr;

bool GtkReady() {
    static const bool ready = gtk_init_check(nullptr, nullptr) != FALSE;
    return ready;
}

void InstallDialogStyle() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kDialogCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// Average character width and height of the widget's font, as the dialog manager measures them.
BaseUnits MeasureBaseUnits(GtkWidget* widget) {
    BaseUnits units;
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, kBaseUnitSample);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    PangoContext* context = gtk_widget_get_pango_context(widget);
    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, pango_context_get_font_description(context), nullptr);
    const int fontHeight = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics) +
                                             pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    if (width > 0) units.x = (width / 26 + 1) / 2;
    if (fontHeight > 0) units.y = fontHeight;
    return units;
}

// Dialog units to pixels, rounded like the dialog manager's MulDiv.
int ToPixels(int dialogUnits, int base, int divisor) {
    return (dialogUnits * base + divisor / 2) / divisor;
}

void Place(DialogState& s, GtkWidget* layout, GtkWidget* widget, const DialogControl& c) {
    gtk_widget_set_size_request(widget, ToPixels(c.width, s.units.x, 4),
                                ToPixels(c.height, s.units.y, 8));
    gtk_layout_move(GTK_LAYOUT(layout), widget, ToPixels(c.x, s.units.x, 4),
                    ToPixels(c.y, s.units.y, 8));
}

// The smallest base unit at which size pixels fit in dialogUnits (rounded as ToPixels does).
int UnitToFit(int size, int dialogUnits, int divisor) {
    return (divisor * size - divisor / 2 + dialogUnits - 1) / dialogUnits;
}

// The font's base units, grown where a control's text needs more room than its place in the
// template gives at them: the dialog units stay the template's, the dialog grows instead of
// cutting a text or setting it over its neighbour. Edit boxes need only their height.
BaseUnits UnitsToFit(BaseUnits units,
                     const std::vector<std::pair<const DialogControl*, GtkWidget*>>& placed) {
    for (const auto& [c, widget] : placed) {
        int width = 0, height = 0;
        gtk_widget_get_preferred_width(widget, nullptr, &width);
        gtk_widget_get_preferred_height(widget, nullptr, &height);
        if (c->kind != ControlKind::Edit)
            units.x = std::max(units.x, UnitToFit(width, c->width, 4));
        units.y = std::max(units.y, UnitToFit(height, c->height, 8));
    }
    return units;
}

// The part of text (valid UTF-8) that fits in room bytes, cut between characters.
std::string FittingPrefix(const std::string& text, std::size_t room) {
    const char* start = text.c_str();
    const char* p = start;
    while (*p != '\0') {
        const char* next = g_utf8_next_char(p);
        if (static_cast<std::size_t>(next - start) > room) break;
        p = next;
    }
    return std::string(start, p);
}

// Typing into an edit box: digits only where the template says so, and at most the 255 bytes
// the settings file can hold.
void OnInsertText(GtkEditable* editable, const gchar* text, gint length, gint* position,
                  gpointer digitsOnly) {
    std::string typed(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    std::string kept;
    for (char c : typed) {
        if (digitsOnly == nullptr || (c >= '0' && c <= '9')) kept += c;
    }
    const std::size_t used = std::strlen(gtk_entry_get_text(GTK_ENTRY(editable)));
    kept = FittingPrefix(kept, used < kEditTextLimit ? kEditTextLimit - used : 0);
    if (kept == typed) return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    if (kept.empty()) return;
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), digitsOnly);
    gtk_editable_insert_text(editable, kept.data(), static_cast<gint>(kept.size()), position);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnInsertText),
                                      digitsOnly);
}

// What the password box shows while it is empty: that a password is set, never its value. Once
// typed into, the box's text is the password OK stores (empty: none).
constexpr const char* kPasswordSetHint = "(set)"; // as --list-settings says it

void OnPasswordChanged(GtkEditable* editable, gpointer data) {
    static_cast<DialogState*>(data)->passwordTyped = true;
    gtk_entry_set_placeholder_text(GTK_ENTRY(editable), nullptr);
}

void SetEditText(EditBox& box, const std::string& text) {
    box.original = text;
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        box.shown = text;
    } else {
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        box.shown = valid;
        g_free(valid);
    }
    gtk_entry_set_text(GTK_ENTRY(box.entry), box.shown.c_str());
}

// What the box holds now: the stored bytes while it still shows them unchanged.
std::string EditText(const EditBox& box) {
    const std::string now = gtk_entry_get_text(GTK_ENTRY(box.entry));
    return now == box.shown ? box.original : now;
}

void EndDialog(DialogState& s) {
    if (g_main_loop_is_running(s.loop)) g_main_loop_quit(s.loop);
}

// A polite end takes down what is open over the dialog, then the dialog, without saving.
gboolean CheckEndRequest(gpointer data) {
    auto& s = *static_cast<DialogState*>(data);
    if (s.endRequested == nullptr || !s.endRequested()) return G_SOURCE_CONTINUE;
    s.ending = true;
    if (s.messageBox != nullptr) gtk_dialog_response(GTK_DIALOG(s.messageBox), GTK_RESPONSE_NONE);
    if (s.chooser != nullptr) gtk_native_dialog_hide(s.chooser);
    EndDialog(s);
    return G_SOURCE_CONTINUE;
}

void CollectForm(DialogState& s) {
    for (const auto& [id, box] : s.edits) FormControl(*s.form, box.field).text = EditText(box);
    for (const auto& [field, check] : s.checks) {
        FormControl(*s.form, field).check =
            gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)) ? 1 : 0;
    }
    s.form->passwordTyped = s.passwordTyped;
}

void OnOk(GtkButton*, gpointer data) {
    auto& s = *static_cast<DialogState*>(data);
    CollectForm(s);
    if (!s.ending) s.actions->Accept(*s.form);
    EndDialog(s);
}

void OnCancel(GtkButton*, gpointer data) {
    EndDialog(*static_cast<DialogState*>(data));
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    EndDialog(*static_cast<DialogState*>(data));
    return TRUE;
}

// "*.bmp" as a pattern that matches without regard to case, as the platform's filters do.
std::string AnyCasePattern(const char* pattern) {
    std::string out;
    for (const char* p = pattern; *p != '\0'; ++p) {
        const char lower = g_ascii_tolower(*p), upper = g_ascii_toupper(*p);
        if (lower == upper) {
            out += *p;
        } else {
            out += std::string("[") + lower + upper + "]";
        }
    }
    return out;
}

void AddFilter(GtkFileChooser* chooser, const char* name, const std::string& pattern) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name);
    gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);
}

// A typed name without an extension that names no file gets the chooser's default extension.
std::string WithDefaultExtension(const std::string& path, const char* extension) {
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return path;
    const std::string::size_type slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.find('.') != std::string::npos) return path;
    return path + "." + extension;
}

// Runs a chooser modally; true when a choice was accepted.
bool RunChooser(DialogState& s, GtkFileChooserNative* native) {
    if (s.ending) return false;
    s.chooser = GTK_NATIVE_DIALOG(native);
    const bool accepted = gtk_native_dialog_run(s.chooser) == GTK_RESPONSE_ACCEPT;
    s.chooser = nullptr;
    return accepted && !s.ending;
}

GtkFileChooserNative* NewChooser(DialogState& s, const char* title, GtkFileChooserAction action) {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(title, GTK_WINDOW(s.window), action, nullptr, nullptr);
    gchar* current = g_get_current_dir();
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), current);
    g_free(current);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
    return chooser;
}

// The picked file, or with several picked their folder; false when cancelled.
bool ChooseFile(DialogState& s, const ChooserFilter& filter, std::string& out) {
    GtkFileChooserNative* native =
        NewChooser(s, Translate(filter.title).c_str(), GTK_FILE_CHOOSER_ACTION_OPEN);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    AddFilter(chooser, Translate(filter.description).c_str(), AnyCasePattern(filter.pattern));
    AddFilter(chooser, Translate(kAllFilesDescription).c_str(), "*");
    gtk_file_chooser_set_select_multiple(chooser, TRUE);
    bool picked = false;
    if (RunChooser(s, native)) {
        GSList* files = gtk_file_chooser_get_filenames(chooser);
        if (files != nullptr) {
            const std::string first = static_cast<const char*>(files->data);
            if (files->next == nullptr) {
                out = WithDefaultExtension(first, filter.extension);
            } else {
                gchar* folder = g_path_get_dirname(first.c_str());
                out = folder;
                g_free(folder);
            }
            picked = true;
        }
        g_slist_free_full(files, g_free);
    }
    g_object_unref(native);
    return picked;
}

bool ChooseFolder(DialogState& s, std::string& out) {
    GtkFileChooserNative* native = NewChooser(s, Translate(kFolderChooserTitle).c_str(),
                                              GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    bool picked = false;
    if (RunChooser(s, native)) {
        gchar* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native));
        if (folder != nullptr) {
            out = folder;
            picked = true;
        }
        g_free(folder);
    }
    g_object_unref(native);
    return picked;
}

void OnBrowse(GtkButton* button, gpointer data) {
    auto& s = *static_cast<DialogState*>(data);
    const DialogControl& c = *s.browse.at(GTK_WIDGET(button));
    if (c.chooser == Chooser::Playlist) s.actions->BrowseMusic();
    std::string path;
    const bool picked = c.chooser == Chooser::Folder
                            ? ChooseFolder(s, path)
                            : ChooseFile(s, ChooserFilterOf(c.chooser), path);
    // A path the settings field cannot hold whole is not taken.
    if (!picked || path.size() > kEditTextLimit) return;
    SetEditText(s.edits.at(c.target), path);
}

// Tab and Shift+Tab walk the template's tab order.
void MoveFocus(DialogState& s, bool backward) {
    const int n = static_cast<int>(s.tabOrder.size());
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(s.window));
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (s.tabOrder[static_cast<std::size_t>(i)] == focus) at = i;
    }
    const int step = backward ? n - 1 : 1;
    const int next = at < 0 ? (backward ? n - 1 : 0) : (at + step) % n;
    gtk_widget_grab_focus(s.tabOrder[static_cast<std::size_t>(next)]);
}

// Escape does nothing; Enter on a check box presses the default button, as in a dialog box.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto& s = *static_cast<DialogState*>(data);
    switch (event->keyval) {
    case GDK_KEY_Escape:
        return TRUE;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
        MoveFocus(s, event->keyval == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK));
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        if (GTK_IS_CHECK_BUTTON(gtk_window_get_focus(GTK_WINDOW(s.window)))) {
            gtk_button_clicked(GTK_BUTTON(s.ok));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// A text is held to its place: one that did not fit would end in "…" instead of painting over
// its neighbours.
void HoldToPlace(GtkWidget* label) {
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
}

GtkWidget* MakeLabel(const DialogControl& c) {
    GtkWidget* label = gtk_label_new(Translate(c.text).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    HoldToPlace(label);
    return label;
}

GtkWidget* MakeEdit(DialogState& s, const DialogControl& c) {
    EditBox& box = s.edits[c.id];
    box.entry = gtk_entry_new();
    box.field = c.field;
    gtk_entry_set_width_chars(GTK_ENTRY(box.entry), 1);
    gtk_entry_set_activates_default(GTK_ENTRY(box.entry), TRUE);
    SetEditText(box, FormControl(*s.form, c.field).text);
    if (c.digitsOnly) gtk_entry_set_input_purpose(GTK_ENTRY(box.entry), GTK_INPUT_PURPOSE_DIGITS);
    if (c.masked) {
        if (!s.form->storedPassword.empty())
            gtk_entry_set_placeholder_text(GTK_ENTRY(box.entry), kPasswordSetHint);
        gtk_entry_set_visibility(GTK_ENTRY(box.entry), FALSE);
        gtk_entry_set_input_purpose(GTK_ENTRY(box.entry), GTK_INPUT_PURPOSE_PASSWORD);
        g_signal_connect(box.entry, "changed", G_CALLBACK(OnPasswordChanged), &s);
    }
    g_signal_connect(box.entry, "insert-text", G_CALLBACK(OnInsertText),
                     c.digitsOnly ? GINT_TO_POINTER(1) : nullptr);
    return box.entry;
}

GtkWidget* MakeCheck(DialogState& s, const DialogControl& c) {
    GtkWidget* check = gtk_check_button_new_with_label(Translate(c.text).c_str());
    HoldToPlace(gtk_bin_get_child(GTK_BIN(check)));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check),
                                 FormControl(*s.form, c.field).check != 0);
    s.checks[c.field] = check;
    return check;
}

GtkWidget* MakeButton(DialogState& s, const DialogControl& c) {
    GtkWidget* button = gtk_button_new_with_label(Translate(c.text).c_str());
    if (c.kind == ControlKind::Browse) {
        s.browse[button] = &c;
        g_signal_connect(button, "clicked", G_CALLBACK(OnBrowse), &s);
    } else if (c.id == kOkId) {
        s.ok = button;
        gtk_widget_set_can_default(button, TRUE);
        g_signal_connect(button, "clicked", G_CALLBACK(OnOk), &s);
    } else {
        g_signal_connect(button, "clicked", G_CALLBACK(OnCancel), &s);
    }
    return button;
}

GtkWidget* MakeControl(DialogState& s, const DialogControl& c) {
    switch (c.kind) {
    case ControlKind::Label:
        return MakeLabel(c);
    case ControlKind::Edit:
        return MakeEdit(s, c);
    case ControlKind::Check:
        return MakeCheck(s, c);
    default:
        return MakeButton(s, c);
    }
}

void BuildWindow(DialogState& s) {
    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(s.window, kDialogName);
    gtk_window_set_title(GTK_WINDOW(s.window), Translate(kSetupCaption).c_str());
    gtk_window_set_resizable(GTK_WINDOW(s.window), FALSE);
    gtk_window_set_position(GTK_WINDOW(s.window), GTK_WIN_POS_CENTER);
    // A layout puts every control at its place in the template, scaled by the base units.
    GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(s.window), layout);
    std::map<int, GtkWidget*> byId;
    std::vector<std::pair<const DialogControl*, GtkWidget*>> placed;
    for (const DialogControl& c : SetupControls()) {
        GtkWidget* widget = MakeControl(s, c);
        gtk_layout_put(GTK_LAYOUT(layout), widget, 0, 0); // styled as the dialog's from here on
        gtk_widget_show_all(widget);                      // a hidden widget needs no room
        placed.emplace_back(&c, widget);
        if (c.kind != ControlKind::Label) byId[c.id] = widget;
        if (c.kind == ControlKind::Label || c.kind == ControlKind::Check)
            s.texts.emplace_back(&c, widget);
    }
    s.units = UnitsToFit(MeasureBaseUnits(layout), placed);
    for (const auto& [c, widget] : placed) Place(s, layout, widget, *c);
    const int width = ToPixels(kSetupWidth, s.units.x, 4);
    const int height = ToPixels(kSetupHeight, s.units.y, 8);
    gtk_layout_set_size(GTK_LAYOUT(layout), static_cast<guint>(width), static_cast<guint>(height));
    gtk_widget_set_size_request(layout, width, height);
    for (int id : SetupTabOrder()) s.tabOrder.push_back(byId.at(id));
    gtk_window_set_default(GTK_WINDOW(s.window), s.ok);
    gtk_window_set_focus(GTK_WINDOW(s.window), s.ok);
    g_signal_connect(s.window, "delete-event", G_CALLBACK(OnDelete), &s);
    g_signal_connect(s.window, "key-press-event", G_CALLBACK(OnKeyPress), &s);
}

} // namespace

bool RunSetupDialog(SetupForm& form, SetupDialogActions& actions, bool (*endRequested)()) {
    if (!GtkReady()) return false;
    InstallDialogStyle();
    DialogState s;
    s.form = &form;
    s.actions = &actions;
    s.endRequested = endRequested;
    s.loop = g_main_loop_new(nullptr, FALSE);
    BuildWindow(s);
    gtk_widget_show_all(s.window);
    OpenDialog = &s;
    const guint watch = g_timeout_add(100, CheckEndRequest, &s);
    if (!(endRequested != nullptr && endRequested())) g_main_loop_run(s.loop);
    g_source_remove(watch);
    OpenDialog = nullptr;
    gtk_widget_destroy(s.window);
    g_main_loop_unref(s.loop);
    while (gtk_events_pending()) gtk_main_iteration();
    return true;
}

bool LayOutSetupDialog(SetupForm& form, SetupDialogLayout& out) {
    out = SetupDialogLayout{};
    if (!GtkReady()) return false;
    InstallDialogStyle();
    DialogState s;
    s.form = &form;
    BuildWindow(s);
    gtk_widget_show_all(s.window);
    while (gtk_events_pending()) gtk_main_iteration();
    out.scale = gtk_widget_get_scale_factor(s.window);
    for (const auto& [c, widget] : s.texts) {
        SetupDialogLayout::Text text;
        text.text = Translate(c->text);
        // What the text needs on its own, without the place the template asks for.
        int width = 0, height = 0;
        gtk_widget_get_size_request(widget, &width, &height);
        gtk_widget_set_size_request(widget, -1, -1);
        gtk_widget_get_preferred_width(widget, nullptr, &text.neededWidth);
        gtk_widget_get_preferred_height(widget, nullptr, &text.neededHeight);
        gtk_widget_set_size_request(widget, width, height);
        GtkAllocation at;
        gtk_widget_get_allocation(widget, &at);
        text.x = at.x;
        text.y = at.y;
        text.givenWidth = at.width;
        text.givenHeight = height;
        out.texts.push_back(text);
    }
    for (const auto& [id, box] : s.edits) {
        if (FindSetupControl(id) == nullptr || !FindSetupControl(id)->masked) continue;
        out.passwordText = gtk_entry_get_text(GTK_ENTRY(box.entry));
        const gchar* hint = gtk_entry_get_placeholder_text(GTK_ENTRY(box.entry));
        out.passwordHint = hint != nullptr ? hint : "";
    }
    gtk_widget_destroy(s.window);
    while (gtk_events_pending()) gtk_main_iteration();
    return true;
}

bool ShowSetupDialogMessage(const std::string& text, const std::string& caption) {
    if (OpenDialog == nullptr) return false;
    if (OpenDialog->ending) return true;
    GtkWidget* box = gtk_message_dialog_new(
        GTK_WINDOW(OpenDialog->window),
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    OpenDialog->messageBox = box;
    gtk_dialog_run(GTK_DIALOG(box));
    OpenDialog->messageBox = nullptr;
    gtk_widget_destroy(box);
    return true;
}

} // namespace vunt
