#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "test_support/temporary_folder.h"

namespace quillpost::testing {

// The certificates of make_test_certificates.sh: on Linux made once per test program into a
// temporary folder; on Windows, where the tests cannot run the script, made by the build into the
// build tree and read from there through wine's Z: drive. A test authority, and server
// certificates for localhost and 127.0.0.1 that are good, expired, for another name, self-signed,
// and issued by an authority nobody trusts; one that names localhost only in its common name,
// without subjectAltName; and one for the A-labels of почта.quillpost.test.
class TestCertificates {
  public:
    struct Pair {
        std::string Certificate;  // PEM file paths
        std::string Key;
    };

    static const TestCertificates& Get();

    std::string Authority() const { return PathOf("ca.pem"); }
    Pair Good() const { return PairOf("localhost"); }
    Pair Expired() const { return PairOf("expired"); }
    Pair OtherName() const { return PairOf("other-name"); }
    Pair CommonNameOnly() const { return PairOf("common-name-only"); }
    Pair SelfSigned() const { return PairOf("self-signed"); }
    Pair Untrusted() const { return PairOf("untrusted"); }
    // By the file name: "localhost", "expired", "other-name", "common-name-only", "self-signed",
    // "untrusted" or "idn".
    Pair Named(const std::string& name) const { return PairOf(name); }

    // The SHA-256 fingerprint of a certificate file, 64 lowercase hexadecimal digits.
    static std::string Fingerprint(const std::string& certificate);

  private:
    TestCertificates();
    Pair PairOf(const std::string& name) const;
    std::string PathOf(const std::string& file) const { return (folder_ / file).string(); }

    std::optional<TemporaryFolder> made_;  // where they are made at run time
    std::filesystem::path folder_;
};

}  // namespace quillpost::testing
