#pragma once

class QWidget;

namespace quillpost {

class SMTP;

// Whether the compose window's send may go ahead with the credentials the component was filled
// with. A stored password that is sealed but does not open stops it, with the settings dialog's
// text in a message box. A password without encryption goes only to a server and port the user
// agreed to: the first such send asks ("Пароль будет передан без шифрования. Отправить?"), and a
// yes is stored (kClearPasswordServerKey) so that the next send to them does not ask.
bool ConfirmSendCredentials(QWidget* owner, const SMTP& smtp);

}  // namespace quillpost
