// The start pictures made on the worker and taken into their slots by the frame thread.
#include "pictures/StartPictures.h"

#include "common/ProgramFolder.h"
#include "pictures/PictureLoad.h"
#include "platform/Platform.h"

#include <memory>
#include <vector>

namespace vunt {

namespace {

// What the worker made of one setting: the picture and the plug-in events of its calls.
struct MadePicture {
    SurfaceSlot picture;
    std::vector<TraceEvent> events;
};

struct PendingPicture {
    std::string name;
    SurfaceSlot* slot = nullptr;
    std::unique_ptr<WorkerJob> job;
    std::shared_ptr<MadePicture> made; // written only by the job until it is done
    int waited = 0;                    // frames that waited for it
    bool late = false;                 // the show went on with the built-in picture
    bool dropped = false;              // the slot holds something else now
};

// The start pictures being made, in the order they were started. Lifetime: from StartPictureField
// to the frame that takes each, or CancelStartPictures (Shutdown, ResetProcessState).
struct StartPicturesState {
    std::vector<PendingPicture> pending;
};
StartPicturesState StartPictures;

PendingPicture* PendingFor(const SurfaceSlot& slot) {
    for (PendingPicture& p : StartPictures.pending) {
        if (p.slot == &slot) return &p;
    }
    return nullptr;
}

} // namespace

void StartPictureField(const std::string& name, const std::string& path, SurfaceSlot& slot,
                       int builtInId) {
    LoadBitmapResource(slot, builtInId);
    if (!NamesUserFile(path)) return;
    PendingPicture p;
    p.name = name;
    p.slot = &slot;
    p.made = std::make_shared<MadePicture>();
    p.job = Host().StartWorker([made = p.made, path, builtInId] {
        KeepPluginEvents kept(made->events);
        LoadPictureField(path, made->picture, builtInId);
    });
    StartPictures.pending.push_back(std::move(p));
}

void TakeStartPictures() {
    std::vector<PendingPicture>& pending = StartPictures.pending;
    for (auto it = pending.begin(); it != pending.end();) {
        if (!it->job->Done()) {
            ++it;
            continue;
        }
        it->job->Wait();
        for (const TraceEvent& event : it->made->events) Host().Trace(event.key, event.value);
        if (!it->dropped && it->made->picture) {
            *it->slot = std::move(it->made->picture);
            if (it->late) Host().Trace("picture", "late:" + it->name);
        }
        it = pending.erase(it);
    }
}

bool StartPicturePending(const SurfaceSlot& slot) {
    return PendingFor(slot) != nullptr;
}

bool WaitForStartPicture(const SurfaceSlot& slot) {
    PendingPicture* p = PendingFor(slot);
    if (p == nullptr || p->late) return false;
    if (p->waited == 0) Host().Trace("picture", "wait:" + p->name);
    if (p->waited < kStartPictureWaitFrames) {
        ++p->waited;
        return true;
    }
    p->late = true;
    Host().Trace("picture", "standin:" + p->name);
    return false;
}

void KeepStartPictureSlot(const SurfaceSlot& slot) {
    if (PendingPicture* p = PendingFor(slot)) p->dropped = true;
}

void CancelStartPictures() {
    for (PendingPicture& p : StartPictures.pending) p.job->Cancel();
    for (PendingPicture& p : StartPictures.pending) p.job->Wait();
    StartPictures.pending.clear();
}

} // namespace vunt
