#include "socket_service/service_lookup.h"

#include "socket_service/ws2_32_dll.h"

namespace quillpost::ws2_32_dll {
namespace {

const platform::MessageId kServiceMessage =
    platform::RegisterNamedMessage("quillpost.ServiceMessage");

}  // namespace

// A window of its own carries the completion, so that it arrives as a queued message like every
// other look-up, and destroying the window drops one still queued.
ServiceLookup::ServiceLookup() : window_(platform::CreateHiddenWindow("STATIC", "")) {
    platform::SetWindowProc(window_, [this](platform::WindowHandle, platform::MessageId message,
                                            platform::WParam wParam, platform::LParam lParam) {
        if (message == kServiceMessage) {
            Complete(static_cast<int32_t>(wParam), HiWord(static_cast<int32_t>(lParam)));
        }
        return intptr_t{0};
    });
}

ServiceLookup::~ServiceLookup() {
    platform::DestroyWindow(window_);
}

bool ServiceLookup::Start(std::string_view name, Completion done) {
    auto records = std::make_shared<std::vector<ServiceRecord>>();
    const int32_t request =
        winsock::AsyncGetServiceRecords(window_, kServiceMessage, name, records);
    request_ = request;
    if (request == 0) {
        return false;
    }
    records_ = std::move(records);
    done_ = std::move(done);
    return true;
}

void ServiceLookup::Complete(int32_t request, int32_t error) {
    if (request == 0 || request != request_) {
        return;  // an earlier look-up's, replaced by a later Start
    }
    request_ = 0;
    Completion done = std::move(done_);
    std::vector<ServiceRecord> records = std::move(*records_);
    records_.reset();
    done(error, std::move(records));
}

}  // namespace quillpost::ws2_32_dll
