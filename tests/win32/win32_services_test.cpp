// The Win32 services behind the seam, run under Wine by wine_services.test.sh: the folder listing,
// the safe file services, the named mutex, the path rule, the ANSI code page at the wide API, the
// clock's wait, the random seed and the password hashes of the Windows build. Prints one line per
// failed check.
#include "backends/win32/CommandPlatform.h"
#include "backends/win32/SafeFiles.h"
#include "backends/win32/Text.h"
#include "common/FileIo.h"
#include "common/ProgramFolder.h"
#include "settings/Password.h"

#include "backends/win32/Windows.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vunt {
namespace {

// Each failed check adds one here, whichever test it is in; main turns the total into the exit
// code.
int failures = 0;

// A failed check is printed and counted but does not stop the run. Code that goes on to use a
// checked value must therefore test it again itself, as SafeFiles does with its file pointers.
void Check(bool ok, const std::string& what) {
    if (ok) return;
    std::printf("FAIL: %s\n", what.c_str());
    ++failures;
}

// Hands the result back for tests where the write itself matters. FolderListing drops it, because
// a file that was not written shows there as a wrong entry count.
bool WriteWhole(const std::string& path, const std::string& bytes) {
    return ReplaceWholeFile(path, bytes.data(), bytes.size(), false);
}

// Reads at most 1 << 20 = 1048576 bytes. The outcome of the read is dropped, but callers compare
// the text with non-empty bytes, so a read that gives nothing still fails their check.
std::string ReadAll(const std::string& path) {
    std::string out;
    ReadRegularFile(path, 1 << 20, out);
    return out;
}

// Builds its own folder below root, so the exact entry count does not depend on what the other
// tests leave in root.
void FolderListing(CommandPlatform& p, const std::string& root) {
    const std::string folder = JoinPath(root, "walk");
    // The result is ignored because the folder may be there from an earlier run. CreateDirectoryW
    // makes only the last level of a path, so root must exist already.
    CreateDirectoryW(WideFromAnsi(folder).c_str(), nullptr);
    CreateDirectoryW(WideFromAnsi(JoinPath(folder, "sub")).c_str(), nullptr);
    for (const char* name : {"a.bmp", "b.bmp", "c.txt"}) WriteWhole(JoinPath(folder, name), "x");
    std::vector<FolderEntry> entries;
    Check(p.ListFolder(folder, entries), "the folder is listed");
    // Six is ".", "..", the three files and "sub".
    Check(entries.size() == 6,
          "the listing has . .. and four entries: " + std::to_string(entries.size()));
    Check(entries.size() >= 2 && entries[0].name == "." && entries[1].name == "..",
          "the listing starts with . and .. as the system gives them");
    // Looks each name up wherever it stands, as only the first two positions are checked.
    // Counting, rather than finding, also catches an entry that is listed twice.
    for (const char* name : {"a.bmp", "b.bmp", "c.txt", "sub"}) {
        const auto n = std::count_if(entries.begin(), entries.end(),
                                     [&](const FolderEntry& e) { return e.name == name; });
        Check(n == 1, std::string("the listing holds ") + name + " once");
    }
    for (const FolderEntry& e : entries) {
        Check(e.isFolder == (e.name == "sub" || e.name == "." || e.name == ".."),
              "only the folders count as folders: " + e.name);
    }
    // The vector still holds the six entries of the listing above, so this also shows that a
    // failed listing empties it.
    Check(!p.ListFolder(JoinPath(root, "missing"), entries) && entries.empty(),
          "a missing folder cannot be listed");
    Check(!p.ListFolder("", entries), "an empty folder name cannot be listed");
}

void SafeFiles(CommandPlatform& p, const std::string& root) {
    const std::string file = JoinPath(root, "file.bin");
    Check(WriteWhole(file, "0123456789"), "a new file is written whole");
    std::FILE* f = p.OpenRegularFile(file);
    Check(f != nullptr, "a regular file opens");
    if (f != nullptr) {
        // Sixteen zeroed bytes for ten of content: the rest stays zero and ends the text for the
        // std::string comparison.
        char buffer[16] = {};
        Check(std::fread(buffer, 1, sizeof buffer, f) == 10 && std::string(buffer) == "0123456789",
              "the opened file reads its bytes");
        std::fclose(f);
    }
    // A folder, a missing file, device names, a name with a zero byte inside and an empty name.
    // Cut at the zero byte, the sixth would be the existing file.bin, so refusing it shows that
    // the whole string is looked at.
    for (const std::string& refused :
         {root, JoinPath(root, "missing.bin"), std::string("NUL"), std::string("CON"),
          std::string("\\\\.\\NUL"), file + std::string(1, '\0') + "x", std::string()}) {
        std::FILE* g = p.OpenRegularFile(refused);
        Check(g == nullptr, "only regular files open, not '" + refused + "'");
        if (g != nullptr) std::fclose(g);
    }
    std::string out;
    // The file holds ten bytes, so a limit of 9 is one too small and a limit of 10 just fits: the
    // limit is inclusive.
    Check(ReadRegularFile(file, 9, out) == FileRead::TooLarge && out.empty(),
          "a read bounded below the size is refused");
    Check(ReadRegularFile(file, 10, out) == FileRead::Ok && out == "0123456789",
          "a read bounded at the size succeeds");
    const std::uint8_t head[] = {'A', 'B'};
    // The left side of && runs first, so the file is read back after the write. Two bytes replace
    // "01" and the other eight stay.
    Check(p.WriteFileStart(file, head) && ReadAll(file) == "AB23456789",
          "writing the start keeps what follows");
    Check(!p.WriteFileStart(JoinPath(root, "missing.bin"), head),
          "no start is written to a missing file");
    Check(!p.WriteFileStart(root, head), "no start is written to a folder");
    const std::uint8_t whole[] = {'n', 'e', 'w'};
    Check(p.ReplaceFile(file, whole, false) && ReadAll(file) == "new", "a file is replaced whole");
    Check(p.ReplaceFile(JoinPath(root, "secret.bin"), whole, true) &&
              ReadAll(JoinPath(root, "secret.bin")) == "new",
          "an owner-only file is written");
    Check(!p.ReplaceFile(JoinPath(root, "missing\\x.bin"), whole, false),
          "no file is written into a missing folder");
    // Runs after all the writes above, the refused one too, so a temporary left in root by any of
    // them would be listed.
    std::vector<FolderEntry> entries;
    p.ListFolder(root, entries);
    for (const FolderEntry& e : entries)
        Check(e.name.find(".new-") == std::string::npos, "no temporary file is left: " + e.name);
}

// A write killed between its temporary and the move leaves the temporary; the next start's
// clean-up must know it by its name.
void StaleTemporaries(const std::string& root) {
    // Takes the name from TemporaryName, the function under test with the clean-up, rather than
    // spelling it out, so the two cannot drift apart unnoticed.
    const std::string stale =
        AnsiFromWide(TemporaryName(WideFromAnsi(JoinPath(root, "xcheck.ch"))));
    Check(WriteWhole(stale, "half"), "a temporary is left as a killed write leaves it");
    RemoveStaleTemporaries(root);
    Check(GetFileAttributesA(stale.c_str()) == INVALID_FILE_ATTRIBUTES,
          "the clean-up removes the temporary " + stale);
}

void InstanceLock() {
    CommandPlatform first, second;
    // A name of its own keeps the test clear of a running saver, whose default name is checked
    // below. Both holders are in one thread, and Windows lets a thread take a mutex it owns again,
    // so a plain wait could not refuse the second.
    first.lockName = second.lockName = "VuntScreenSaverTest";
    Check(first.AcquireInstanceLock(), "the named mutex is taken");
    Check(!second.AcquireInstanceLock(), "a second holder is refused");
    first.ReleaseInstanceLock();
    Check(second.AcquireInstanceLock(), "the mutex is free again once released");
    second.ReleaseInstanceLock();
    CommandPlatform saver;
    Check(saver.lockName == "VuntScreenSaver", "the saver's mutex is named VuntScreenSaver");
}

// The edge cases are a drive's root, which gets no second '\' and keeps its own, a '/', which does
// not separate, and "C:a", which is relative to the drive's current folder.
void PathRule(const std::string& root) {
    Check(JoinPath("C:\\a", "b") == "C:\\a\\b" && JoinPath("C:\\", "b") == "C:\\b",
          "paths are joined with '\\'");
    Check(FolderOf("C:\\a\\b.bmp") == "C:\\a" && FolderOf("C:\\b.bmp") == "C:\\" &&
              FolderOf("a/b") == "",
          "the folder part ends at the last '\\'");
    Check(IsAbsolutePath("C:\\a") && IsAbsolutePath("\\\\server\\share") &&
              !IsAbsolutePath("a\\b") && !IsAbsolutePath("C:a"),
          "absolute paths: a drive's root or '\\'");
    Program.Folder = root;
    Check(ProgramPath("xcheck.ch") == root + "\\xcheck.ch" && ProgramPath("D:\\x") == "D:\\x",
          "bare names resolve in the program folder");
    // Program is shared by the whole process, so the folder set above is cleared and later code
    // does not resolve names in root.
    Program.Folder.clear();
    std::string problem;
    const std::string folder = DefaultProgramFolder(problem);
    Check(folder == FolderOf(ProcessExecutablePath()),
          "the program folder is the executable's writable folder: " + folder + problem);
}

void AnsiText(CommandPlatform& p, const std::string& root) {
    // A name with letters of the ANSI code page above 127 survives the wide API both ways.
    std::string name = "pic";
    for (int c = 0xC0; c < 0xC8; ++c) name += static_cast<char>(c);
    name += ".bmp";
    // Where the code page cannot carry these eight letters there and back, the test ends with a
    // note and counts no failure.
    if (AnsiFromWide(WideFromAnsi(name)) != name) {
        std::printf("note: code page %u lacks the letters 0xC0-0xC7\n", GetACP());
        return;
    }
    Check(WriteWhole(JoinPath(root, name), "x"), "a file with an ANSI name is written");
    std::vector<FolderEntry> entries;
    p.ListFolder(root, entries);
    Check(std::any_of(entries.begin(), entries.end(),
                      [&](const FolderEntry& e) { return e.name == name; }),
          "the listing gives the ANSI name back byte for byte");
    std::FILE* f = p.OpenRegularFile(JoinPath(root, name));
    Check(f != nullptr, "the file with the ANSI name opens");
    if (f != nullptr) std::fclose(f);
}

void Clock(CommandPlatform& p) {
    const std::uint32_t target = p.ClockMs() + 30;
    p.SleepUntilMs(target);
    // The difference is taken unsigned and read as signed, so it holds when the 32-bit clock
    // wraps: with target 10, a clock of 12 gives 2, and one of 0xFFFFFFFE, still before the wrap,
    // gives -12.
    Check(static_cast<std::int32_t>(p.ClockMs() - target) >= 0,
          "the frame wait returns no earlier than its deadline");
    const std::uint32_t before = p.ClockMs();
    // This deadline has already passed. Read as an unsigned distance it would be a wait of some 49
    // days, so the call has to return at once for the run to go on.
    p.SleepUntilMs(before - 5);
    Check(p.RunTimeMs() < 60000, "the run time counts from the start");
}

// The desktop's seed, as on Linux: VUNT_SEED when it is a number, else the clock.
void Seed(CommandPlatform& p) {
    // Above 2147483647, so the value passes only if it is read as unsigned.
    _putenv_s("VUNT_SEED", "4000000000");
    Check(p.RandomSeedValue() == 4000000000u, "VUNT_SEED=4000000000 is the seed");
    _putenv_s("VUNT_SEED", "x1");
    const std::uint32_t clock = p.ClockMs();
    // The seed is taken just after the clock was read, so it may be a little larger. A smaller one
    // would wrap to a huge difference and fail.
    Check(p.RandomSeedValue() - clock < 1000, "VUNT_SEED=x1 leaves the clock's seed");
    // An empty value removes the variable from the environment under Windows.
    _putenv_s("VUNT_SEED", "");
}

void Passwords() {
    const std::string made = "$argon2id$v=19$m=65536,t=2,p=1$vnsuI3GbjFbQQIiTFQ7B6A$"
                             "6pzT1YEM8AZrjSBVTpSKTbplcjpuidbrLYdKVo3pQC4";
    Check(VerifyPassword(made, "Vunt2026"), "a hash made by libsodium on Linux verifies");
    Check(!VerifyPassword(made, "Vunt2025"), "a wrong password does not verify");
    const std::string ours = HashPassword("Vunt2026");
    // rfind from position 0 can match only at the start, so this tests the prefix. The limit
    // matches libsodium's string buffer of 128 bytes with its closing zero.
    Check(ours.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0) == 0 && ours.size() < 128,
          "the Windows hash has libsodium's form: " + ours);
    Check(VerifyPassword(ours, "Vunt2026") && !VerifyPassword(ours, "vunt2026"),
          "the Windows hash verifies only its password");
    Check(HashPassword("Vunt2026") != ours, "hashes are salted");
    std::printf("hash: %s\n", ours.c_str());
}

} // namespace
} // namespace vunt

// FOLDER must exist and be writable. The platform is set as host before the first test and taken
// away after the last, while it is still alive. StaleTemporaries has to follow SafeFiles, which
// checks that root holds no temporary. Exit code 2 means wrong usage, 1 a failed check.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: win32-services-test FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    vunt::CommandPlatform platform;
    vunt::SetHost(&platform);
    vunt::FolderListing(platform, root);
    vunt::SafeFiles(platform, root);
    vunt::StaleTemporaries(root);
    vunt::InstanceLock();
    vunt::PathRule(root);
    vunt::AnsiText(platform, root);
    vunt::Clock(platform);
    vunt::Seed(platform);
    vunt::Passwords();
    vunt::SetHost(nullptr);
    std::printf("%d failure(s)\n", vunt::failures);
    return vunt::failures == 0 ? 0 : 1;
}
