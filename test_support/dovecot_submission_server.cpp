#include "test_support/dovecot_submission_server.h"

#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "test_support/loopback_address.h"
#include "test_support/test_certificates.h"

namespace quillpost::testing {
namespace {

constexpr const char* kDovecot = "/usr/sbin/dovecot";
constexpr const char* kDoveadm = "/usr/bin/doveadm";

// Dovecot refuses to run its processes as root: as root they run as the users the package made,
// otherwise as the user who runs the test.
struct Users {
    std::string Internal;
    std::string Login;
    std::string Mail;
    std::string MailGroup;
};

Users ServiceUsers() {
    if (geteuid() == 0) {
        return {"dovecot", "dovenull", "nobody", "nogroup"};
    }
    const passwd* self = getpwuid(geteuid());
    if (self == nullptr) {
        throw std::runtime_error("the test's user has no name");
    }
    return {self->pw_name, self->pw_name, self->pw_name, std::to_string(self->pw_gid)};
}

std::string Configuration(const TemporaryFolder& folder,
                          const DovecotSubmissionServer::Options& options, uint16_t startTlsPort,
                          uint16_t implicitTlsPort) {
    const Users users = ServiceUsers();
    const auto certificate = TestCertificates::Get().Good();
    const std::string home = folder.PathOf("home");
    return "base_dir = " + folder.PathOf("run") + "\nstate_dir = " + folder.PathOf("state") +
           "\nlog_path = " + folder.PathOf("dovecot.log") +
           "\nprotocols = submission\nlisten = 127.0.0.1\nhostname = localhost\n"
           "ssl = required\nssl_cert = <" +
           certificate.Certificate + "\nssl_key = <" + certificate.Key +
           "\ndefault_internal_user = " + users.Internal + "\ndefault_login_user = " + users.Login +
           "\nauth_mechanisms = plain login\n"
           "passdb {\n  driver = passwd-file\n  args = " +
           folder.PathOf("passwd") +
           "\n}\nuserdb {\n  driver = static\n  args = uid=" + users.Mail +
           " gid=" + users.MailGroup + " home=" + home + "\n}\nmail_location = maildir:" + home +
           "/Maildir\nsubmission_max_mail_size = " + options.MaxMailSize +
           "\nsubmission_relay_host = 127.0.0.1\nsubmission_relay_port = " +
           std::to_string(options.RelayPort) +
           // Probing the relay would have Dovecot pass AUTH= on MAIL FROM, which the capture
           // server does not take.
           "\nsubmission_backend_capabilities = 8BITMIME SIZE\n"
           "service submission-login {\n"
           "  inet_listener submission {\n    port = " +
           std::to_string(startTlsPort) +
           "\n  }\n  inet_listener submissions {\n    port = " + std::to_string(implicitTlsPort) +
           "\n    ssl = yes\n  }\n}\n";
}

bool Listens(uint16_t port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(port);
    const bool connected =
        connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(descriptor);
    return connected;
}

}  // namespace

DovecotSubmissionServer::DovecotSubmissionServer(const Options& options) {
    // Dovecot cannot bind port 0: the ports are picked free and may be taken before it binds them.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (TryStart(options)) {
            return;
        }
    }
    throw std::runtime_error("Dovecot's submission service did not start: " + Log());
}

DovecotSubmissionServer::~DovecotSubmissionServer() {
    ChildProcess stop({kDoveadm, "-c", folder_.PathOf("dovecot.conf"), "stop"}, {});
    stop.Finish();
    process_->Finish();
}

bool DovecotSubmissionServer::TryStart(const Options& options) {
    process_.reset();
    // Its processes that run as other users reach into the folder.
    std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_all |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_read |
                                                     std::filesystem::perms::others_exec);
    std::filesystem::create_directories(folder_.PathOf("state"));
    folder_.Write("passwd", options.Login + ":{PLAIN}" + options.Password + "\n");
    std::filesystem::remove(folder_.PathOf("dovecot.log"));
    startTlsPort_ = FreeLoopbackPort();
    implicitTlsPort_ = FreeLoopbackPort();
    const std::string configuration = folder_.Write(
        "dovecot.conf", Configuration(folder_, options, startTlsPort_, implicitTlsPort_));
    process_.emplace(std::vector<std::string>{kDovecot, "-F", "-c", configuration},
                     std::map<std::string, std::string>{});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Listens(startTlsPort_) && Listens(implicitTlsPort_)) {
            return true;
        }
        if (Log().find("Fatal:") != std::string::npos) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string DovecotSubmissionServer::Log() const {
    std::ifstream file(folder_.PathOf("dovecot.log"), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

uint64_t DovecotSubmissionServer::ReceivedBytes() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string log = Log();
    while (log.find(" in=") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log = Log();
    }
    uint64_t received = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(" in=");
        if (line.find("Disconnected") != std::string::npos && at != std::string::npos) {
            received += std::stoull(line.substr(at + 4));
        }
    }
    return received;
}

}  // namespace quillpost::testing
