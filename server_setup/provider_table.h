#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server_setup/submission_server.h"

// The table of common mail providers (providers.tsv, built into the program).
namespace quillpost {

struct Provider {
    std::string Name;                  // as the user knows it ("Яндекс")
    std::vector<std::string> Domains;  // lower case; IDN domains as A-labels
    SubmissionServer Server;
    std::string AppPasswordPage;  // where the provider explains app passwords
    std::string Source;           // where the row was taken from
    // The largest total of attached files a letter may carry, in bytes, as the provider's help
    // states it (in megabytes of 1024 × 1024 bytes); nullopt when not known.
    std::optional<uint64_t> SizeLimit = std::nullopt;

    bool operator==(const Provider&) const = default;
};

// Reads a table in the format of providers.tsv: one provider a line, seven tab-separated
// columns (name, space-separated domains, host, port, "STARTTLS" or "SSL/TLS", app-password
// page, source) and an optional eighth, the size limit in megabytes (empty when not known);
// empty lines and lines starting with "#" are skipped. Throws
// std::invalid_argument naming the line when a row is malformed.
std::vector<Provider> ReadProviderTable(std::string_view text);

// The built-in table, read once.
const std::vector<Provider>& KnownProviders();

// The provider whose domains hold the domain, compared in lower case as A-labels (so
// "Yandex.RU" finds Yandex); nullptr when none does or the domain is not a valid name.
const Provider* FindProvider(std::string_view domain,
                             const std::vector<Provider>& table = KnownProviders());

// What the user is told when the provider refuses the login (535): such providers take a password
// made for the program, not the account's own.
std::string AppPasswordHint(const Provider& provider);

// What follows the last "@" of the address; empty when there is none.
std::string_view AddressDomain(std::string_view address);

}  // namespace quillpost
