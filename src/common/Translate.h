// The user's language for the texts the user reads: a message catalog (gettext's .mo format, read
// by our own bounded reader) and the one lookup every shown text passes through.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vunt {

// The locale settings a process is given, as gettext reads them: LANGUAGE is a colon list of
// languages, consulted only when the locale (LC_ALL, else LC_MESSAGES, else LANG) is not C.
struct LocaleNames {
    std::string language, lcAll, lcMessages, lang;
};

// The language whose catalog the texts take ("en"), or "" for the program's own texts: for a
// C or POSIX locale, for Japanese (the language they are written in) and for any language with no
// catalog of ours ahead of those.
std::string CatalogLanguage(const LocaleNames& names);

// Reads a .mo file's bytes into the catalog in use, replacing it; false (the catalog then empty,
// every text its own) for bytes that are not a well-formed catalog.
bool LoadCatalog(std::span<const std::uint8_t> mo);
// Loads the catalog of language compiled into the program; false when it has none.
bool UseBuiltInCatalog(std::string_view language);
// Drops the catalog: every text is shown as written.
void ClearCatalog();

// text as shown to the user: its translation in the catalog (the one given in context first,
// when one is named), or text itself.
std::string Translate(std::string_view text, std::string_view context = {});

// Marks a text for the catalog where it is written (xgettext's keywords); it is translated where
// it is shown.
constexpr const char* N_(const char* text) {
    return text;
}
// N_ for a text whose translation differs in context (a box's caption).
constexpr const char* NC_(const char* /*context*/, const char* text) {
    return text;
}

} // namespace vunt
