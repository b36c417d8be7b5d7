// The reason of the plug-in's last refusal, kept for the host's question after a failed call.
#include "Refusal.h"

namespace vuntpic {

namespace {

std::string Reason;

} // namespace

int Refuse(int code, std::string why) {
    Reason = std::move(why);
    return code;
}

const std::string& LastRefusal() {
    return Reason;
}

void ClearRefusal() {
    Reason.clear();
}

} // namespace vuntpic
