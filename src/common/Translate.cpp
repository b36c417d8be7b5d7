// The message catalog: gettext's .mo reader, the choice of language from the locale names, and
// the lookup of a shown text.
#include "common/Translate.h"

#include "resources/BuiltIn.h"

#include <algorithm>
#include <map>
#include <optional>

namespace vunt {

namespace {

// A catalog of the dialog's and the boxes' texts is a few kilobytes; anything past this is no
// catalog of ours, and nothing of it is held.
constexpr std::size_t kMaxCatalogBytes = 1u << 20;
constexpr std::uint32_t kMagic = 0x950412DE;
constexpr char kContextSeparator = '\x04';

// The built-in catalogs: resources named catalog-ID.mo, made from po/LANGUAGE.po at build time.
struct BuiltInCatalog {
    std::string_view language;
    int id;
};
constexpr BuiltInCatalog kBuiltInCatalogs[] = {{"en", 1}};

std::map<std::string, std::string, std::less<>> Catalog;

class MoReader {
  public:
    explicit MoReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The catalog's byte order from its magic number; false when it is none.
    bool ReadMagic() {
        const auto little = Word(0, false), big = Word(0, true);
        if (little == kMagic) return true;
        swapped_ = true;
        return big == kMagic;
    }
    std::optional<std::uint32_t> At(std::size_t offset) const {
        if (offset > bytes_.size() || bytes_.size() - offset < 4) return std::nullopt;
        return Word(offset, swapped_);
    }
    // String number index of the table at table: its bytes, which a NUL must end inside the file.
    std::optional<std::string_view> String(std::uint32_t table, std::uint32_t index) const {
        const std::size_t entry = std::size_t{table} + std::size_t{index} * 8;
        const auto length = At(entry), offset = At(entry + 4);
        if (!length || !offset || *offset >= bytes_.size()) return std::nullopt;
        if (bytes_.size() - *offset <= *length || bytes_[*offset + *length] != 0)
            return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + *offset, *length);
    }
    std::size_t Size() const { return bytes_.size(); }

  private:
    std::uint32_t Word(std::size_t offset, bool bigEndian) const {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = bytes_[offset + (bigEndian ? i : 3 - i)];
            value = value << 8 | b;
        }
        return value;
    }
    std::span<const std::uint8_t> bytes_;
    bool swapped_ = false;
};

// The first of a message's forms (a plural's singular, a translation's first form).
std::string_view FirstForm(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

bool ReadCatalog(const MoReader& mo, std::map<std::string, std::string, std::less<>>& out) {
    const auto revision = mo.At(4), count = mo.At(8), originals = mo.At(12),
               translations = mo.At(16);
    if (!revision || !count || !originals || !translations) return false;
    if ((*revision >> 16) > 1 || *count > mo.Size() / 8) return false;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto original = mo.String(*originals, i), translation = mo.String(*translations, i);
        if (!original || !translation) return false;
        if (original->empty()) continue; // the header
        const std::string_view shown = FirstForm(*translation);
        if (!shown.empty()) out.emplace(FirstForm(*original), shown);
    }
    return true;
}

// A locale or LANGUAGE entry without its codeset and modifier: "en_US.UTF-8@x" is "en_US".
std::string_view LocaleBase(std::string_view name) {
    return name.substr(0, name.find_first_of(".@"));
}

std::string_view PrimaryLanguage(std::string_view name) {
    return LocaleBase(name).substr(0, LocaleBase(name).find('_'));
}

bool IsBuiltInLanguage(std::string_view language) {
    return std::any_of(std::begin(kBuiltInCatalogs), std::end(kBuiltInCatalogs),
                       [&](const BuiltInCatalog& c) { return c.language == language; });
}

// The locale of the messages: the first of LC_ALL, LC_MESSAGES and LANG that is set.
std::string_view MessagesLocale(const LocaleNames& names) {
    for (const std::string* name : {&names.lcAll, &names.lcMessages, &names.lang})
        if (!name->empty()) return *name;
    return {};
}

} // namespace

std::string CatalogLanguage(const LocaleNames& names) {
    const std::string_view locale = MessagesLocale(names);
    const std::string_view base = LocaleBase(locale);
    if (base.empty() || base == "C" || base == "POSIX") return "";
    std::string_view list = names.language.empty() ? locale : std::string_view(names.language);
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view primary = PrimaryLanguage(list.substr(0, colon));
        if (primary == "ja" || primary == "C" || primary == "POSIX") return "";
        if (IsBuiltInLanguage(primary)) return std::string(primary);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return "";
}

bool LoadCatalog(std::span<const std::uint8_t> bytes) {
    Catalog.clear();
    if (bytes.size() < 28 || bytes.size() > kMaxCatalogBytes) return false;
    MoReader mo(bytes);
    std::map<std::string, std::string, std::less<>> read;
    if (!mo.ReadMagic() || !ReadCatalog(mo, read)) return false;
    Catalog = std::move(read);
    return true;
}

bool UseBuiltInCatalog(std::string_view language) {
    for (const BuiltInCatalog& c : kBuiltInCatalogs)
        if (c.language == language) return LoadCatalog(BuiltInResource("catalog", c.id));
    ClearCatalog();
    return false;
}

void ClearCatalog() {
    Catalog.clear();
}

std::string Translate(std::string_view text, std::string_view context) {
    if (!context.empty()) {
        std::string key(context);
        key += kContextSeparator;
        key += text;
        const auto found = Catalog.find(key);
        if (found != Catalog.end()) return found->second;
    }
    const auto found = Catalog.find(text);
    return found != Catalog.end() ? found->second : std::string(text);
}

} // namespace vunt
