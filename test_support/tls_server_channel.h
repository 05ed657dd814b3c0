#pragma once

#include <memory>
#include <string>

#include "tls/channel.h"

namespace quillpost::testing {

// The server side of a TLS session for tests, over the same memory-buffer channel the client
// uses. Session is the channel's own OpenSSL session, for tests that drive it beyond the
// channel (a renegotiation request).
struct TlsServerChannel {
    enum class Versions { Modern, UpToTls12, OnlyTls10 };

    TlsServerChannel(const std::string& certificate, const std::string& key,
                     Versions versions = Versions::Modern);

    std::unique_ptr<tls::Channel> Channel;
    ssl_st* Session = nullptr;
};

}  // namespace quillpost::testing
