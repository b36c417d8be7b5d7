// The executable's main: picks the headless or the desktop backend and hands over to the core.
#include <cstring>

namespace vunt {
int RunHeadless(int argc, char** argv); // platform/headless
int RunDesktop(int argc, char** argv);  // platform/sdl
} // namespace vunt

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) return vunt::RunHeadless(argc, argv);
    }
    return vunt::RunDesktop(argc, argv);
}
