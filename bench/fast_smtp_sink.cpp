// fast_smtp_sink: an SMTP server on 127.0.0.1 that accepts every message and throws it away,
// fast enough that a benchmark measures the sender and not the sink. It speaks just what a
// sender needs (greeting, HELO/EHLO, MAIL, RCPT, DATA, RSET, NOOP, QUIT), reads the data in
// large blocks and looks only at the dots in it for the end of data (RFC 5321 section 4.5.2).
// Connections are served one after the other.
// Usage: fast_smtp_sink PORT   (0 picks a free port; the port is printed once listening)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kReadSize = 4 << 20;
constexpr std::string_view kEndOfData = "\r\n.\r\n";

bool SendReply(int client, std::string_view reply) {
    while (!reply.empty()) {
        const ssize_t sent = send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        reply.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool StartsWithCommand(std::string_view line, std::string_view command) {
    if (line.size() < command.size()) {
        return false;
    }
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(line[i])) != command[i]) {
            return false;
        }
    }
    return true;
}

// Finds the end of data in a stream handed over block by block. `tail_` keeps the last bytes
// before the current block, so an end of data split between two blocks is still found.
class EndOfDataFinder {
  public:
    // Where the end of data ends in block (the offset just after it), or npos.
    std::size_t Find(std::string_view block) {
        std::string junction = tail_;
        junction.append(block.substr(0, std::min<std::size_t>(block.size(), 4)));
        if (const std::size_t at = junction.find(kEndOfData); at != std::string::npos) {
            return at + kEndOfData.size() - tail_.size();
        }
        for (std::size_t from = 2; from + 2 < block.size();) {
            const void* dot = std::memchr(block.data() + from, '.', block.size() - 2 - from);
            if (dot == nullptr) {
                break;
            }
            const std::size_t i = static_cast<const char*>(dot) - block.data();
            if (block.substr(i - 2, kEndOfData.size()) == kEndOfData) {
                return i + 3;
            }
            from = i + 1;
        }
        const std::size_t keep = std::min<std::size_t>(4, block.size());
        tail_ = (tail_ + std::string(block.substr(block.size() - keep)));
        tail_.erase(0, tail_.size() - std::min<std::size_t>(tail_.size(), 4));
        return std::string_view::npos;
    }

  private:
    std::string tail_ = "\r\n";  // the data starts at the start of a line
};

void Serve(int client) {
    if (!SendReply(client, "220 127.0.0.1 ESMTP fast sink\r\n")) {
        return;
    }
    std::vector<char> buffer(kReadSize);
    std::string pending;  // command bytes not yet ended by CR LF
    bool inData = false;
    EndOfDataFinder finder;
    for (;;) {
        const ssize_t got = recv(client, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        std::string_view block(buffer.data(), static_cast<std::size_t>(got));
        while (!block.empty()) {
            if (inData) {
                const std::size_t end = finder.Find(block);
                if (end == std::string_view::npos) {
                    break;
                }
                block.remove_prefix(end);
                inData = false;
                if (!SendReply(client, "250 2.0.0 Ok: queued\r\n")) {
                    return;
                }
                continue;
            }
            const std::size_t lineEnd = block.find('\n');
            pending.append(
                block.substr(0, lineEnd == std::string_view::npos ? block.size() : lineEnd + 1));
            if (lineEnd == std::string_view::npos) {
                break;
            }
            block.remove_prefix(lineEnd + 1);
            const std::string line = std::move(pending);
            pending.clear();
            std::string_view reply = "502 5.5.2 Command not recognized\r\n";
            if (StartsWithCommand(line, "EHLO")) {
                reply = "250-127.0.0.1\r\n250 8BITMIME\r\n";
            } else if (StartsWithCommand(line, "HELO") || StartsWithCommand(line, "MAIL") ||
                       StartsWithCommand(line, "RCPT") || StartsWithCommand(line, "RSET") ||
                       StartsWithCommand(line, "NOOP")) {
                reply = "250 2.0.0 Ok\r\n";
            } else if (StartsWithCommand(line, "DATA")) {
                reply = "354 End data with <CR><LF>.<CR><LF>\r\n";
                inData = true;
                finder = EndOfDataFinder();
            } else if (StartsWithCommand(line, "QUIT")) {
                SendReply(client, "221 2.0.0 Bye\r\n");
                return;
            }
            if (!SendReply(client, reply)) {
                return;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PORT\n", argv[0]);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("fast_smtp_sink");
        return 1;
    }
    std::printf("%u\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            std::perror("fast_smtp_sink: accept");
            return 1;
        }
        Serve(client);
        close(client);
    }
}
