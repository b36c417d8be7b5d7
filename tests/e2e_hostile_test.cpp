// Hostile folders, files, plug-ins and options, each over a headless run: its exit code, its one
// line on standard error (and nothing else there: no sanitizer report), the run marker, and the
// event the trace shows.
#include "common/Trace.h"
#include "support/HeadlessRun.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace vunt {
namespace {

// Each HostileCase row pairs a prepare step, which plants files and alters the default settings,
// with what the run must leave behind, and HostileRun::Check takes one row through a whole run.
// The two types need each other, since Check takes a case and a case's callbacks take a
// HostileRun, so the struct is declared ahead. Check empties home before every case but does not
// clear the rest of root, so files planted there can outlive their case. The two slideshow tests
// at the end call Run themselves instead of using Check.
struct HostileCase;

class HostileRun : public HeadlessRun {
  public:
    using HeadlessRun::home;
    using HeadlessRun::root;

    // The name may hold a folder, which is made on the way: "show/a.pic" creates root/show first.
    // A file of that name from an earlier call is written anew.
    fs::path File(const std::string& name, const std::string& text) {
        const fs::path path = root / name;
        fs::create_directories(path.parent_path());
        WriteText(path, text);
        return path;
    }
    // A picture that the test plug-in "hostile" reads as its order, as the background picture.
    void HostilePicture(Settings& settings, const std::string& order) {
        fs::create_directories(root / "plugins");
        // Sets the mode back to 0700, since an earlier case may have opened the folder to others.
        // A caller that wants a looser mode must therefore set it after this call.
        fs::permissions(root / "plugins", fs::perms::owner_all);
        fs::copy_file(fs::path(VUNT_BINARY_DIR) / "test-plugins" / "hostile.spi",
                      root / "plugins" / "hostile.spi", fs::copy_options::overwrite_existing);
        settings.SusiePlugIn = (root / "plugins").string();
        // The order travels as the picture's text: "ask crash" becomes a pic.tst that reads
        // "HOSTILE ask crash". The first word names the stage at which the plug-in misbehaves,
        // being asked about the picture or decoding it.
        settings.BackPicture = File("pic.tst", "HOSTILE " + order).string();
    }
    void Check(const HostileCase& c);
    // A slideshow of the pictures (name, the hostile plug-in's order) changing back to back.
    void HostileSlideshow(Settings& settings,
                          const std::vector<std::pair<std::string, std::string>>& pictures) {
        // Called for the plug-in's copy and the SusiePlugIn setting; the background picture it
        // also sets is replaced on the next line, so that the plug-in meets its orders through the
        // slideshow.
        HostilePicture(settings, "decode ok");
        settings.BackPicture = "default";
        for (const auto& [name, order] : pictures) File("show/" + name, "HOSTILE " + order);
        settings.UseAutoBmpChange = (root / "show").string();
        settings.ChangdTime = 1;
    }

    bool writeSettings = true; // false: the case leaves the settings file as it made it
    // The value -1 means no lock. Check closes the descriptor after the run, which releases the
    // lock, and puts -1 back for the next case.
    int heldLock = -1;         // a lock the case holds during its run
};

struct HostileCase {
    const char* name;
    std::function<void(HostileRun&, Settings&)> prepare; // files and settings of the case
    std::string arguments;
    int exitCode;
    std::string stderrLine; // a part of the one line expected; empty: nothing on stderr
    char marker;       // the run marker's first byte afterwards; 0: no run marker; '-': not a file
    std::string event; // an event the trace holds; empty: none asked for
    const char* script = "20 key X\n";
    std::function<void(HostileRun&)> after = nullptr; // checks of the files the run left
};

void HostileRun::Check(const HostileCase& c) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home);
    fs::create_directories(home);
    Settings settings = DefaultSettings();
    settings.OpeningCut = 1;
    writeSettings = true;
    if (c.prepare) c.prepare(*this, settings);
    if (writeSettings) WriteSettings(home, settings);
    EXPECT_EQ(Run("--frames 100 " + c.arguments, c.script), c.exitCode);
    if (heldLock >= 0) close(heldLock);
    heldLock = -1;
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    const std::string error = ReadText(root / "stderr.txt");
    if (c.stderrLine.empty()) {
        EXPECT_EQ(error, "");
    } else {
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find(c.stderrLine), std::string::npos) << error;
    }
    if (c.marker == 0) {
        EXPECT_FALSE(fs::exists(home / "xcheck.ch"));
    } else if (c.marker == '-') {
        EXPECT_TRUE(fs::is_directory(home / "xcheck.ch"));
    } else {
        EXPECT_EQ(Marker().substr(0, 1), std::string(1, c.marker));
    }
    if (!c.event.empty()) {
        EXPECT_NE(LineWith(c.event), nullptr) << c.event;
    }
    if (c.after) c.after(*this);
}

// Holds an exclusive lock on path for the run.
void HoldLock(HostileRun& run, const std::string& path) {
    // The descriptor is stored before the lock is tried, so Check closes it even if flock fails.
    // LOCK_NB makes a lock held elsewhere a failed assertion instead of an endless wait. A failed
    // assertion here returns from HoldLock only, and the case goes on.
    run.heldLock = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(run.heldLock, 0);
    ASSERT_EQ(flock(run.heldLock, LOCK_EX | LOCK_NB), 0);
}

TEST_F(HostileRun, EachCaseEndsSafely) {
    const auto plugin = [](const char* order) {
        return [order](HostileRun& run, Settings& s) { run.HostilePicture(s, order); };
    };
    const std::string broke = "plugin=broke:" + TraceWord((root / "plugins/hostile.spi").string());
    const HostileCase cases[] = {
        {"a plug-in that crashes while asked", plugin("ask crash"), "", 0, "", 'B', broke},
        {"a plug-in that aborts while asked", plugin("ask abort"), "", 0, "", 'B', broke},
        {"a plug-in that calls exit while asked", plugin("ask exit"), "", 0, "", 'B', broke},
        {"a plug-in that closes the file it was handed", plugin("ask fclose"), "", 0, "", 'B', ""},
        {"a plug-in that writes to standard output", plugin("ask stdout"), "", 0, "", 'B', ""},
        {"a plug-in that crashes while decoding", plugin("decode crash"), "", 0, "", 'B', broke},
        {"a plug-in that aborts while decoding", plugin("decode abort"), "", 0, "", 'B', broke},
        {"a plug-in that calls exit while decoding", plugin("decode exit"), "", 0, "", 'B', broke},
        {"a header of 8192 x 8192 x 32 with a 16-byte block", plugin("decode huge"), "", 0, "", 'B',
         ""},
        {"RLE whose biSizeImage is past the block", plugin("decode rle"), "", 0, "", 'B', ""},
        {"8 bits with 2 palette entries", plugin("decode palette"), "", 0, "", 'B', ""},
        {"a 4-byte info block", plugin("decode tinyinfo"), "", 0, "", 'B', ""},
        {"a stored hash of absurd cost",
         [](HostileRun&, Settings& s) {
             s.Password = "$argon2id$v=19$m=65536,t=100000,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                          "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g";
         },
         "", 0, "", 'B', "prompt=rejected", "20 key X\n20 text pw\n20 key Enter\n"},
        {"a frame list that names the last frame", nullptr,
         "--dump-frames 4294967295,1-4294967295 --dump " + (root / "frames").string(), 0, "", 'B',
         ""},
        {"a folder as the input script", nullptr, "--input " + root.string(), 2,
         "cannot read the input file", 0, ""},
        {"a device as the input script", nullptr, "--input /dev/zero", 2,
         "cannot read the input file /dev/zero", 0, ""},
        {"a folder as the desktop", nullptr, "--desktop " + root.string(), 2,
         "cannot read the desktop picture", 0, ""},
        {"a device as the desktop", nullptr, "--desktop /dev/zero", 2,
         "cannot read the desktop picture /dev/zero", 0, ""},
        {"a trace that cannot be written", nullptr, "--trace /dev/full", 1,
         "cannot write the trace /dev/full", 'B', ""},
        {"a program folder anyone may write",
         [](HostileRun& run, Settings&) { fs::permissions(run.home, fs::perms::all); }, "", 1,
         "may be written by others (mode 0777)", 0, ""},
        // Files the run cannot keep: it cannot start, or it runs and ends with exit code 1.
        {"a lock that cannot be opened (a folder in its place)",
         [](HostileRun& run, Settings&) {
             fs::create_directory(run.home / "VuntScreenSaver.lock");
         },
         "", 1, "cannot open the lock", 0, ""},
        {"a run marker that cannot be written (a folder in its place)",
         [](HostileRun& run, Settings&) { fs::create_directory(run.home / "xcheck.ch"); }, "", 1,
         "cannot write the run marker " + (home / "xcheck.ch").string(), '-', "file=unkept"},
        {"settings that cannot be written (a folder in their place)",
         [](HostileRun& run, Settings&) {
             run.writeSettings = false;
             fs::create_directory(run.home / "VuntScreenSaver.ini");
         },
         "", 1, "cannot write the settings " + (home / "VuntScreenSaver.ini").string(), 'B',
         "message=\"PleaseSetteingFirst\""},
        {"a plug-in folder anyone may write",
         [](HostileRun& run, Settings& s) {
             run.HostilePicture(s, "decode ok");
             fs::permissions(run.root / "plugins", fs::perms::all);
         },
         "", 0, "is not used: it or its folder belongs to another user or others may write it", 'B',
         "plugin=refused:" + TraceWord((root / "plugins/hostile.spi").string())},
        {"a FIFO named like a plug-in",
         [](HostileRun& run, Settings& s) {
             run.HostilePicture(s, "decode ok");
             ASSERT_EQ(mkfifo((run.root / "plugins/a.spi").c_str(), 0600), 0);
         },
         "", 0, "", 'B', ""},
        {"FIFOs as the text, the touch sound and the music",
         [](HostileRun& run, Settings& s) {
             for (const char* name : {"text.fifo", "sound.fifo", "music.fifo"})
                 ASSERT_EQ(mkfifo((run.root / name).c_str(), 0600), 0);
             s.TEXT = (run.root / "text.fifo").string();
             s.TouchSound = (run.root / "sound.fifo").string();
             s.BackMusic = (run.root / "music.fifo").string();
         },
         "", 0, "", 'B', "music=open:" + TraceWord((home / "VuntScreenSaver.mid").string())},
        {"a device as the playlist", [](HostileRun&, Settings& s) { s.BackMusic = "/dev/zero"; },
         "", 0, "", 'B', "music=open:" + TraceWord((home / "VuntScreenSaver.mid").string())},
        {"a run marker that is a symlink to another file",
         [](HostileRun& run, Settings&) {
             run.File("profile", "PROFILE");
             fs::create_symlink(run.root / "profile", run.home / "xcheck.ch");
         },
         "", 0, "", 'B', "marker=A", "20 key X\n",
         [](HostileRun& run) {
             EXPECT_EQ(ReadText(run.root / "profile"), "PROFILE");
             EXPECT_FALSE(fs::is_symlink(run.home / "xcheck.ch"));
         }},
        {"a settings file that is a symlink to an empty file",
         [](HostileRun& run, Settings&) {
             run.File("victim", "");
             fs::create_symlink(run.root / "victim", run.home / "VuntScreenSaver.ini");
             run.writeSettings = false;
         },
         "", 1, "cannot write the settings", 'B', "message=\"PleaseSetteingFirst\"", "20 key X\n",
         [](HostileRun& run) { EXPECT_EQ(fs::file_size(run.root / "victim"), 0u); }},
        {"a default asset that is a dangling symlink",
         [](HostileRun& run, Settings&) {
             fs::create_symlink(run.root / "planted", run.home / "VuntScreenSaver.mid");
         },
         "", 0, "", 'B', "", "20 key X\n",
         [](HostileRun& run) { EXPECT_FALSE(fs::exists(run.root / "planted")); }},
        {"default assets cut short, and one of the user's own",
         [](HostileRun& run, Settings&) {
             WriteText(run.home / "VuntScr.doc", "");
             WriteText(run.home / "VuntScreenSaver.wav", "RIFF");
             WriteText(run.home / "VuntScreenSaver.mid", "my own tune");
         },
         "", 0, "", 'B', "", "20 key X\n",
         [](HostileRun& run) {
             EXPECT_EQ(fs::file_size(run.home / "VuntScr.doc"), 9473u);
             EXPECT_EQ(fs::file_size(run.home / "VuntScreenSaver.wav"), 3982u);
             EXPECT_EQ(ReadText(run.home / "VuntScreenSaver.mid"), "my own tune");
         }},
        {"a fresh program folder", [](HostileRun& run, Settings&) { run.writeSettings = false; },
         "", 0, "", 'B', "", "20 key X\n",
         [](HostileRun& run) {
             EXPECT_EQ(fs::status(run.home / "VuntScreenSaver.ini").permissions(),
                       fs::perms::owner_read | fs::perms::owner_write);
             for (const auto& entry : fs::directory_iterator(run.home))
                 EXPECT_EQ(entry.path().string().find(".new-"), std::string::npos)
                     << "a temporary file left behind";
         }},
        {"a lock planted in /tmp without a runtime folder",
         [](HostileRun& run, Settings&) {
             unsetenv("XDG_RUNTIME_DIR");
             HoldLock(run, "/tmp/VuntScreenSaver-" + std::to_string(getuid()) + ".lock");
         },
         "", 0, "", 'B', ""},
        {"another copy holding the lock",
         [](HostileRun& run, Settings&) {
             HoldLock(run, (run.home / "VuntScreenSaver.lock").string());
         },
         "", 0, "another copy is running", 0, ""},
    };
    for (const HostileCase& c : cases) Check(c);
}

// A plug-in that hangs on the slideshow's next picture: the show starts and a key ends it at
// once (the plug-in's limit is 10 s a call), the window's last frames on time.
TEST_F(HostileRun, AHangingPluginDelaysNeitherTheStartNorTheExit) {
    fs::create_directories(home);
    Settings settings = DefaultSettings();
    settings.OpeningCut = 1;
    // One picture hangs in each stage, so whichever is picked first, the plug-in does not answer.
    HostileSlideshow(settings, {{"a.pic", "decode hang"}, {"b.pic", "ask hang"}});
    settings.ChangdTime = 3600000; // no change comes in this run: only the pick is made ahead
    WriteSettings(home, settings);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("--frames 300", "200 key X\n"), 0);
    // Eight seconds is less than the 10 s limit of a single call, so waiting out even one hang
    // would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8))
        << "the start or the exit waited for the plug-in";
    EXPECT_EQ(ReadText(root / "stderr.txt"), "");
    EXPECT_EQ(Marker().substr(0, 1), "B");
}

// The frames a run dumped, by name, as their bytes.
std::map<std::string, std::string> DumpedFrames(const fs::path& folder) {
    std::map<std::string, std::string> frames;
    for (const auto& entry : fs::directory_iterator(folder))
        frames[entry.path().filename().string()] = ReadText(entry.path());
    return frames;
}

// The trace with every mention of the run's own folder as @.
std::string TraceOf(const fs::path& run) {
    const std::string trace = ReadText(run / "trace.txt");
    const std::string folder = TraceWord(run.string());
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = trace.find(folder, from)) != std::string::npos;) {
        out += trace.substr(from, at - from) + "@";
        from = at + folder.size();
    }
    return out + trace.substr(from);
}

// A title and a background picture whose plug-in hangs (the one on the question, the other on
// the decode): a headless run waits for each on the frame that first shows it, as the virtual
// clock stands still (the title before the first frame, as it was loaded at start-up), so two
// runs side by side give the same trace and the same frames, and the
// run goes on to its last frame with the built-in pictures.
TEST_F(HostileRun, StartPicturesThroughAHangingPluginGiveTheSameRunTwice) {
    Settings settings = DefaultSettings();
    HostilePicture(settings, "decode hang");
    settings.VuntPicture = File("title.tst", "HOSTILE ask hang").string();
    const char* frames = "1,20,256,257,300";
    std::vector<fs::path> runs = {root / "a", root / "b"};
    std::vector<int> codes(runs.size(), -1);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        fs::create_directories(runs[i] / "home");
        fs::create_directories(runs[i] / "frames");
        WriteSettings(runs[i] / "home", settings);
        const std::string command = std::string(VUNT_BINARY_DIR) +
                                    "/vunt-screensaver --headless --frames 300 --seed 5 --home " +
                                    (runs[i] / "home").string() + " --trace " +
                                    (runs[i] / "trace.txt").string() + " --dump " +
                                    (runs[i] / "frames").string() + " --dump-frames " + frames +
                                    " 2>" + (runs[i] / "stderr.txt").string();
        threads.emplace_back([&codes, i, command] {
            const int status = std::system(command.c_str());
            codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::string broke = "plugin=broke:" + TraceWord((root / "plugins/hostile.spi").string());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].string());
        EXPECT_EQ(codes[i], 0);
        EXPECT_EQ(ReadText(runs[i] / "stderr.txt"), "");
        const std::string trace = ReadText(runs[i] / "trace.txt");
        const std::size_t first = trace.find("frame=0 "), second = trace.find("\nframe=1 ");
        const std::size_t loading = trace.find("\nframe=256 "), fadeIn = trace.find("\nframe=257 ");
        ASSERT_TRUE(first < second && loading < fadeIn && fadeIn != std::string::npos) << trace;
        EXPECT_NE(trace.substr(first, second - first).find(broke), std::string::npos)
            << "the title's call breaks at start-up, before the first frame";
        EXPECT_NE(trace.substr(loading, fadeIn - loading).find(broke), std::string::npos)
            << "the background's on the loading frame";
        EXPECT_NE(trace.find("\nframe=300 "), std::string::npos) << "the run reaches frame 300";
        EXPECT_EQ(trace.find("picture="), std::string::npos) << "no frame waits in a headless run";
        EXPECT_EQ(DumpedFrames(runs[i] / "frames").size(), 5u);
    }
    EXPECT_EQ(TraceOf(runs[0]), TraceOf(runs[1]));
    EXPECT_TRUE(DumpedFrames(runs[0] / "frames") == DumpedFrames(runs[1] / "frames"))
        << "the two runs' frames differ";
}

// A slideshow folder of 100,000 files no plug-in takes: the change's pick tries each once, then
// the change runs with the picture it had, and the headless run goes on to its last frame.
TEST_F(HostileRun, AFolderOfFilesNoPluginTakesLetsAHeadlessRunGoOn) {
    fs::create_directories(home);
    Settings settings = DefaultSettings();
    settings.OpeningCut = 1;
    HostileSlideshow(settings, {});
    fs::create_directories(root / "show");
    for (int i = 0; i < 100000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%06d.xyz", i);
        const int fd = open((root / "show" / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    WriteSettings(home, settings);
    EXPECT_EQ(Run("--frames 40 --seed 3"), 0);
    EXPECT_EQ(ReadText(root / "stderr.txt"), "");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().frame, 41) << "the run reaches its last frame";
    const TraceLine* pick = LineWith("change=skip:f000000.xyz");
    ASSERT_NE(pick, nullptr);
    EXPECT_NE(pick->events.find("change=skip:f099999.xyz"), std::string::npos)
        << "one pass over the folder, on the frame the change starts";
    EXPECT_EQ(pick->events.find("change=load:"), std::string::npos);
    EXPECT_NE(ReadText(root / "trace.txt").find("Change/"), std::string::npos)
        << "the change runs with the picture it had";
}

// Runs with a plug-in that breaks on some pictures, or that others may write, give one trace:
// every plug-in event is on the frame of the change that used the pick.
TEST_F(HostileRun, BrokenOrRefusedPluginsGiveOneTraceRunAfterRun) {
    const std::string plugin = TraceWord((root / "plugins/hostile.spi").string());
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "broke");
        std::vector<std::string> traces;
        for (int run = 0; run < 3; ++run) {
            // Files left by the last run, such as its marker, could change the next trace, so all
            // three runs start from the same empty folder and the same seed.
            fs::remove_all(home);
            fs::create_directories(home);
            Settings settings = DefaultSettings();
            settings.OpeningCut = 1;
            HostileSlideshow(settings, {{"a.pic", "decode crash"},
                                        {"b.pic", "decode ok"},
                                        {"c.pic", "ask abort"},
                                        {"d.pic", "decode exit"}});
            // Done after HostileSlideshow, which resets the mode through HostilePicture. The add
            // option turns 0700 into 0720; without it the owner's own rights would be lost.
            if (refused)
                fs::permissions(root / "plugins", fs::perms::group_write, fs::perm_options::add);
            WriteSettings(home, settings);
            ASSERT_EQ(Run("--frames 1500 --seed 7"), 0);
            traces.push_back(ReadText(root / "trace.txt"));
        }
        EXPECT_EQ(traces[0], traces[1]);
        EXPECT_EQ(traces[0], traces[2]);
        const TraceLine* event = LineWith((refused ? "plugin=refused:" : "plugin=broke:") + plugin);
        // Stops the test here if the event is missing, since the next check reads through the
        // pointer.
        ASSERT_NE(event, nullptr);
        EXPECT_NE(event->events.find("change="), std::string::npos)
            << "the plug-in event is on a change's frame: " << event->events;
    }
}

} // namespace
} // namespace vunt
