#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace quillpost::testing {

// One step of a scripted conversation, in transcript notation.
struct ScriptStep {
    enum class Kind {
        ServerSends,   // S: the text goes out as given
        ClientSends,   // C: a line that starts with the text must come
        ClientData,    // C: the message data up to and with the line "." (the text is unused)
        ServerCloses,  // X: the server closes the connection
    };
    Kind What;
    std::string Text;
};

ScriptStep S(std::string text);
ScriptStep C(std::string start);
ScriptStep Data();
ScriptStep X();

// A server on 127.0.0.1 with a free port that plays one conversation with the first client, then
// waits for the client to close (unless the script closes first). What the client sent is kept
// as a transcript ("C: ..." lines, "S: ..." lines) for a failing test to show.
class ScriptedSmtpServer {
  public:
    explicit ScriptedSmtpServer(std::vector<ScriptStep> script);
    // Waits for the conversation to end; a client that never comes is given up after 20 seconds.
    ~ScriptedSmtpServer();

    uint16_t Port() const { return port_; }

    // Waits for the conversation to end and returns it.
    const std::string& Transcript();

  private:
    void Play();
    bool ReadUntil(int connection, const std::string& end);

    std::vector<ScriptStep> script_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::string received_;  // read from the client and not yet matched
    std::string transcript_;
    std::thread player_;
};

}  // namespace quillpost::testing
