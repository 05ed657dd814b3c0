#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server_setup/submission_server.h"
#include "socket_service/service_lookup.h"

namespace quillpost {

// Finds a mail domain's submission server from its DNS SRV records (RFC 6186): first
// "_submissions._tcp.<domain>" (TLS from the first byte, RFC 8314), then
// "_submission._tcp.<domain>" (STARTTLS). Nothing blocks: the completion runs later from the socket
// service's message loop, with the server, or with nullopt when the domain offers neither or no DNS
// server answered. Starting again, or dropping the object, drops a completion still to come.
class SubmissionDiscovery {
  public:
    using Completion = std::function<void(std::optional<SubmissionServer>)>;

    // False when the domain is not a valid name or the look-up cannot start; no completion then.
    bool Start(std::string_view domain, Completion done);

  private:
    bool Ask(Security security);
    void OnRecords(Security security, int32_t error,
                   const std::vector<ws2_32_dll::ServiceRecord>& records);

    ws2_32_dll::ServiceLookup lookup_;
    std::string domain_;  // as A-labels
    Completion done_;
};

// The record to use (RFC 2782): the lowest priority, of those the one with the highest weight;
// nullopt when there is none or the first says the service is not offered (target ".").
std::optional<ws2_32_dll::ServiceRecord> PreferredRecord(
    const std::vector<ws2_32_dll::ServiceRecord>& records);

// Whether a server found in DNS belongs to the mail domain: the domain itself or a name below it
// (case aside, a final "." aside). DNS answers are not authenticated, so a server outside the
// domain may be a forged answer's (RFC 6186 section 6): only the user should choose to trust it.
bool InMailDomain(std::string_view host, std::string_view domain);

}  // namespace quillpost
