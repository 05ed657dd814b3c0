// Composes one message with the file named on the command line as its attachment and prints the
// message's size; run under /usr/bin/time -v to read the peak memory of composing it.
#include <cstdio>

#include "mail_sender/attachment_error.h"
#include "mail_sender/message_composer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ATTACHMENT\n", argv[0]);
        return 2;
    }
    try {
        const quillpost::Bytes message =
            quillpost::ComposeMessage("Quillpost", "quillpost@localhost", "", {"first@localhost"},
                                      "Benchmark", "Body", 3, {argv[1]});
        std::printf("%zu\n", message.size());
    } catch (const quillpost::AttachmentError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
