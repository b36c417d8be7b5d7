// Desktop message boxes as GTK 3 dialogs: caption, text and a default OK button.
#include "backends/gtk/DesktopBox.h"

#include <gtk/gtk.h>

namespace vunt {

namespace {

// The font GTK uses for the dialog's text when no theme names another.
constexpr const char* kBoxFont = "Sans 10";

// The text as valid UTF-8 (the saver's texts are; anything else shows its valid part).
std::string ValidText(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    std::string out = valid;
    g_free(valid);
    return out;
}

GtkWidget* MakeBox(const std::string& caption, const std::string& text) {
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                            GTK_BUTTONS_OK, "%s", ValidText(text).c_str());
    gtk_window_set_title(GTK_WINDOW(box), ValidText(caption).c_str());
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    if (ok != nullptr) gtk_widget_grab_focus(ok);
    return box;
}

} // namespace

int RunDesktopBox(const std::string& caption, const std::string& text) {
    // The box needs no accessibility bus; without a session bus, looking for one only delays it.
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    if (!gtk_init_check(nullptr, nullptr)) return kBoxNoDisplay;
    GtkWidget* box = MakeBox(caption, text);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending()) gtk_main_iteration();
    return kBoxAnswered;
}

int UndrawableGlyphs(const std::string& text) {
    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(fonts);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string(kBoxFont);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    const int unknown = pango_layout_get_unknown_glyphs_count(layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    return unknown;
}

} // namespace vunt
