// The setup dialog's template as data: the GTK dialog lays itself out from it.
#include "settings/SetupTemplate.h"

#include "common/Translate.h"

namespace vunt {
namespace {

using K = ControlKind;

constexpr DialogControl Label(const char* text, int x, int y, int w, int h) {
    return {K::Label, 0, text, x, y, w, h};
}
constexpr DialogControl Edit(int id, int field, int x, int y, int w, int h, bool digits = false) {
    return {K::Edit, id, "", x, y, w, h, field, digits};
}
constexpr DialogControl Check(int id, int field, const char* text, int x, int y, int w, int h) {
    return {K::Check, id, text, x, y, w, h, field};
}
constexpr DialogControl Browse(int id, int target, Chooser chooser, int x, int y, int w, int h) {
    return {K::Browse, id, N_("参照"), x, y, w, h, 0, false, false, target, chooser};
}
// A probability label with its edit box; the label ends where the box begins.
constexpr DialogControl ProbabilityLabel(const char* text, int x, int y, int editX) {
    return Label(text, x, y, editX - x - 1, 8);
}
constexpr DialogControl Probability(int id, int field, int x, int y) {
    return Edit(id, field, x, y, 16, 12);
}

// Names the bare true at the end of an Edit entry. Boxes without it accept other characters while
// typing, and their text is only judged when the form is normalised.
constexpr bool kDigits = true;

const DialogControl kControls[] = {
    Label("VuntPicture", 3, 0, 50, 10),
    Edit(1002, 2, 3, 10, 83, 12),
    Browse(105, 1002, Chooser::Bitmap, 86, 10, 18, 12),
    Label("BackPicture", 3, 23, 38, 11),
    Edit(1003, 10, 3, 34, 82, 12),
    Browse(107, 1003, Chooser::Bitmap, 86, 34, 20, 14),
    Label("FontPicture", 3, 49, 37, 9),
    Edit(1004, 11, 2, 58, 84, 13),
    Browse(106, 1004, Chooser::Bitmap, 86, 59, 19, 13),
    Label("TEXT", 2, 73, 33, 9),
    Edit(1005, 13, 1, 81, 85, 13),
    Browse(1009, 1005, Chooser::Text, 86, 80, 20, 12),
    Label("Password", 1, 95, 29, 8),
    {K::Edit, 1034, "", 1, 103, 83, 14, 3, false, true},
    Label("PassTime( Max 2147483647  )", 1, 122, 90, 8),
    Edit(1038, 4, 1, 131, 82, 12, kDigits),
    Label("TypeSpeed( 1 ～ 30 )", 1, 149, 64, 8),
    Edit(1085, 23, 67, 146, 20, 13, kDigits),
    Label("toBlankScrTime( Max 2147483647  )", 2, 163, 107, 8),
    Edit(1046, 40, 109, 161, 41, 12, kDigits),
    Label("UseAutoBmpChange", 214, 5, 61, 8),
    Edit(1049, 42, 220, 15, 67, 12),
    Browse(1050, 1049, Chooser::Folder, 290, 15, 19, 11),
    Label("SusiePlugIn", 214, 29, 35, 8),
    Edit(1061, 1, 220, 39, 72, 12),
    Browse(1062, 1061, Chooser::Folder, 291, 39, 19, 14),
    Label("ChangdTime( Max 2147483647  )", 212, 55, 97, 8),
    Edit(1051, 43, 284, 63, 25, 12, kDigits),
    Edit(1076, 12, 58, 174, 84, 13),
    Browse(1077, 1076, Chooser::Text, 144, 173, 19, 14),
    Label("TouchSound", 9, 197, 36, 8),
    Edit(1063, 14, 45, 195, 65, 12),
    Browse(1066, 1063, Chooser::Wave, 111, 194, 19, 14),
    {K::Label, 1069, N_("BackMusic"), 157, 199, 33, 8},
    Edit(1070, 15, 192, 198, 65, 12),
    Browse(1071, 1070, Chooser::Playlist, 258, 198, 19, 14),
    Label("R", 163, 177, 8, 8),
    Edit(1079, 5, 170, 175, 15, 12, kDigits),
    Label("G", 186, 177, 8, 8),
    Edit(1080, 6, 193, 175, 15, 12, kDigits),
    Label("B", 210, 177, 8, 8),
    Edit(1078, 7, 217, 175, 15, 12, kDigits),
    Label("XY", 233, 177, 9, 8),
    Edit(1082, 20, 242, 175, 15, 12),
    Label("YZ", 257, 177, 9, 8),
    Edit(1083, 21, 266, 175, 16, 12),
    Label("ZX", 283, 178, 9, 8),
    Edit(1084, 22, 293, 175, 16, 13),
    Label("BasicColor( Max 255 )", 166, 167, 67, 8),
    Label("SpinSpeed( Max 255 )", 237, 167, 65, 8),
    Label("EFFECT Starting probability", 110, 1, 83, 8),
    Label("0 - 30 Big is Fast( 0 is NotBoot )", 105, 9, 100, 8),
    ProbabilityLabel("SpreadA1", 109, 19, 139),
    Probability(1011, 24, 139, 18),
    ProbabilityLabel("SpreadA2", 160, 19, 195),
    Probability(1014, 25, 195, 16),
    ProbabilityLabel("SpreadA3", 110, 35, 139),
    Probability(1015, 26, 139, 32),
    ProbabilityLabel("SpreadA4", 160, 32, 195),
    Probability(1016, 27, 195, 30),
    ProbabilityLabel("ROGO1", 115, 48, 139),
    Probability(1017, 28, 139, 47),
    ProbabilityLabel("ROGO2", 160, 47, 195),
    Probability(1018, 29, 195, 45),
    ProbabilityLabel("Partition", 113, 63, 139),
    Probability(1019, 30, 139, 61),
    ProbabilityLabel("Partition2", 160, 63, 195),
    Probability(1021, 31, 195, 61),
    ProbabilityLabel("TPartition", 109, 77, 139),
    Probability(1020, 32, 139, 75),
    ProbabilityLabel("TPartition2", 160, 78, 195),
    Probability(1029, 33, 195, 73),
    ProbabilityLabel("SubWindow", 105, 93, 139),
    Probability(1025, 34, 139, 89),
    ProbabilityLabel("expansion", 160, 89, 194),
    Probability(1022, 35, 194, 86),
    ProbabilityLabel("GURUGURU", 98, 107, 139),
    Probability(1024, 37, 139, 104),
    ProbabilityLabel("expansion2", 160, 103, 195),
    Probability(1023, 36, 195, 102),
    ProbabilityLabel("WindowRotation", 91, 119, 139),
    Probability(1030, 38, 139, 119),
    ProbabilityLabel("MOTYAP", 160, 119, 195),
    Probability(1031, 39, 195, 116),
    Check(1074, 16, "Auto_Word", 99, 136, 44, 10),
    Check(1048, 41, "DateView", 161, 137, 41, 8),
    Check(1060, 44, "MissType", 99, 149, 44, 10),
    Check(1081, 8, "OpeningCut", 161, 149, 50, 10),
    Check(1075, 17, "3D Polygon", 8, 174, 49, 10),
    Check(1072, 18, "PlaySound", 8, 184, 46, 10),
    Check(1073, 19, "PlayBackMusic", 156, 187, 61, 10),
    Check(1086, 9, "Resume", 220, 187, 39, 10),
    Label("BackChangeMode", 227, 75, 53, 8),
    Check(1052, 45, "ScrollChange", 227, 83, 54, 10),
    Check(1053, 46, "ScrollChange2", 227, 93, 58, 10),
    Check(1054, 47, "SlashChange", 227, 103, 54, 10),
    Check(1055, 48, "LusterChange", 227, 113, 50, 10),
    Check(1056, 49, "DORODOROChange", 227, 125, 55, 10),
    Check(1057, 50, "BlockChange", 227, 133, 61, 10),
    Check(1058, 51, "TBlockChange", 227, 143, 58, 10),
    Check(1059, 52, "ExpChange", 227, 153, 53, 8),
    {K::Button, kOkId, N_("OK"), 99, 209, 50, 14},
    {K::Button, kCancelId, N_("ｷｬﾝｾﾙ"), 177, 209, 50, 14},
};

// Holds 63 ids: the 36 edit boxes, 16 check boxes, 9 browse buttons and the two closing buttons,
// with OK and Cancel first. A control added to kControls needs its id here as well, or it is left
// out of this order. The ids are not strictly ascending (107 comes before 106, and 1061 after
// 1074), so the list cannot be replaced by a sort.
const int kTabOrder[] = {
    1028, 1027, 1002, 1003, 1004, 1005, 105,  107,  106,  1009, 1011, 1014, 1015, 1016, 1017, 1018,
    1019, 1020, 1021, 1022, 1023, 1024, 1025, 1029, 1030, 1031, 1034, 1038, 1046, 1048, 1049, 1050,
    1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058, 1059, 1060, 1063, 1066, 1070, 1071, 1072, 1073,
    1074, 1061, 1062, 1075, 1076, 1077, 1078, 1079, 1080, 1081, 1082, 1083, 1084, 1085, 1086,
};

const ChooserFilter kFilters[] = {
    {N_("SelectBitmap"), N_("Bitmap Files ( *.bmp )"), "*.bmp", "bmp"},
    {N_("SelectText"), N_("Text Files ( *.txt )"), "*.txt", "txt"},
    {N_("SelectText"), N_("WAVE files ( *.wav )"), "*.wav", "wav"},
    {N_("SelectText"), N_("WinAmpListFiles ( *.m3u )"), "*.m3u", "m3u"},
};

} // namespace

// The span looks into a static array, so it and pointers to its entries stay valid for the whole
// run.
std::span<const DialogControl> SetupControls() {
    return kControls;
}

std::span<const int> SetupTabOrder() {
    return kTabOrder;
}

const DialogControl* FindSetupControl(int id) {
    for (const DialogControl& c : kControls) {
        // Labels are passed over because the unnamed ones share id 0, and no caller could mean one
        // of them. Asking for 0, or for 1069, the one label with an id, therefore gives null.
        if (c.id == id && c.kind != ControlKind::Label) return &c;
    }
    return nullptr;
}

const ChooserFilter& ChooserFilterOf(Chooser chooser) {
    switch (chooser) {
    case Chooser::Text:
        return kFilters[1];
    case Chooser::Wave:
        return kFilters[2];
    case Chooser::Playlist:
        return kFilters[3];
    // Bitmap is answered here, and so are None and Folder, which have no filter of their own. A
    // caller has to tell a folder button apart before asking, or it gets the bitmap filter.
    default:
        return kFilters[0];
    }
}

} // namespace vunt
