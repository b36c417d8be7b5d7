// Setup mode: the dialog's actions (the playlist browse deletes the run marker; OK stores the
// form and shows its messages) around the platform's dialog.
#include "shell/SetupMode.h"

#include "common/ProgramFolder.h"
#include "pictures/FolderScan.h"
#include "pictures/PictureLoad.h"
#include "platform/Platform.h"
#include "settings/SetupForm.h"
#include "shell/MessageBox.h"
#include "shell/RunMarker.h"

#include <cstdio>
#include <vector>

namespace vunt {
namespace {

class ShellSetupActions : public SetupDialogActions {
  public:
    explicit ShellSetupActions(std::string folder) : folder_(std::move(folder)) {}

    void BrowseMusic() override { DeleteRunMarker(folder_); }

    // The rules' messages, and the one of a file that cannot be written, before the dialog ends.
    void Accept(const SetupForm& form) override {
        std::vector<SetupMessage> messages;
        SaveSetupForm(form, FolderHoldsPicture, messages);
        for (const SetupMessage& m : messages) ShowMessageBox(m.text, m.caption);
    }

  private:
    std::string folder_;
};

} // namespace

bool FolderHoldsPicture(const std::string& folder, const std::string& pluginFolder) {
    FolderScan& scan = SharedFolderScan;
    CloseFolderScan(scan);
    bool accepted = false;
    for (std::string name = NextFolderFile(scan, folder, "*.*", false); !name.empty() && !accepted;
         name = NextFolderFile(scan, folder, "*.*", false)) {
        accepted =
            EndsInBmp(name) || !FindPicturePlugin(JoinPath(folder, name), pluginFolder).empty();
    }
    CloseFolderScan(scan);
    return accepted;
}

void RunSetupMode(const std::string& folder) {
    CheckRunMarker(folder);
    SetupForm form = LoadSetupForm(folder);
    ShellSetupActions actions(folder);
    if (!Host().ShowSetupDialog(form, actions)) {
        std::fprintf(stderr, "vunt-screensaver: the setup dialog needs a display; "
                             "--list-settings and --set change the settings from a terminal\n");
    }
}

} // namespace vunt
