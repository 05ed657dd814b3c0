#include "mail_sender/smtp.h"

// The component's raw send path, offered to its hosts; neither program calls it, and the
// dialogue sends through its command channel.
namespace quillpost {

void SMTP::WinsockSendData(const std::string& strMsg) {
    Connection_.Send(strMsg);
}

}  // namespace quillpost
