#include "server_setup/submission_discovery.h"

#include <algorithm>
#include <cctype>

#include "message/address_idna.h"
#include "socket_service/winsock/winsock_errors.h"

namespace quillpost {
namespace {

std::string LowerWithoutFinalDot(std::string_view name) {
    if (name.ends_with('.')) {
        name.remove_suffix(1);
    }
    std::string lower(name);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string ServiceName(Security security, const std::string& domain) {
    return (security == Security::ImplicitTls ? "_submissions._tcp." : "_submission._tcp.") +
           domain;
}

}  // namespace

bool SubmissionDiscovery::Start(std::string_view domain, Completion done) {
    const std::optional<std::string> ascii = WithAsciiDomain("@" + std::string(domain));
    if (!ascii || ascii->size() == 1) {
        return false;
    }
    domain_ = ascii->substr(1);
    done_ = std::move(done);
    return Ask(Security::ImplicitTls);
}

bool SubmissionDiscovery::Ask(Security security) {
    return lookup_.Start(
        ServiceName(security, domain_),
        [this, security](int32_t error, std::vector<ws2_32_dll::ServiceRecord> records) {
            OnRecords(security, error, records);
        });
}

void SubmissionDiscovery::OnRecords(Security security, int32_t error,
                                    const std::vector<ws2_32_dll::ServiceRecord>& records) {
    if (const auto record = PreferredRecord(records); error == 0 && record) {
        Completion done = std::move(done_);
        done(SubmissionServer{record->Target, record->Port, security});
        return;
    }
    // A server that did not answer the first question would only make the user wait again.
    if (security == Security::ImplicitTls && error != winsock::kWSATRY_AGAIN &&
        Ask(Security::StartTls)) {
        return;
    }
    Completion done = std::move(done_);
    done(std::nullopt);
}

std::optional<ws2_32_dll::ServiceRecord> PreferredRecord(
    const std::vector<ws2_32_dll::ServiceRecord>& records) {
    const auto best = std::ranges::min_element(records, [](const auto& a, const auto& b) {
        return a.Priority != b.Priority ? a.Priority < b.Priority : a.Weight > b.Weight;
    });
    if (best == records.end() || best->Target.empty() || best->Port == 0) {
        return std::nullopt;
    }
    return *best;
}

bool InMailDomain(std::string_view host, std::string_view domain) {
    const std::optional<std::string> ascii = WithAsciiDomain("@" + std::string(domain));
    if (!ascii || ascii->size() == 1) {
        return false;
    }
    const std::string mailDomain = LowerWithoutFinalDot(std::string_view(*ascii).substr(1));
    const std::string server = LowerWithoutFinalDot(host);
    return server == mailDomain || server.ends_with("." + mailDomain);
}

}  // namespace quillpost
