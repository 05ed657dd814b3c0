#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/frm_main.h"
#include "test_support/capture_smtp_server.h"
#include "test_support/temporary_folder.h"

class QListWidget;
class QProgressBar;
class QPushButton;

// Driving the compose window in its tests: its controls by object name, its send, and the store
// and servers a send uses.
namespace quillpost {

// The window's control of that kind and object name; there must be one.
template <typename Widget>
Widget* Control(const frmMain& window, const QString& name) {
    auto* widget = window.findChild<Widget*>(name);
    Q_ASSERT(widget);
    return widget;
}

QListWidget* List1(const frmMain& window);
// The progress window's bar and "Прервать"; the progress window must exist.
QProgressBar* ProgressBar(const frmMain& window);
QPushButton* AbortButton(const frmMain& window);

// The password key file of the user's data folder.
QString KeyPath();

// Removes the settings file, the password key, the draft and the recent recipients, so that each
// test starts with none.
void RemoveStoreAndKey();

// The attachment list holds only a 20 MiB file in the folder, so the message takes a while.
void AttachOnlyALargeFile(frmMain& window, const testing::TemporaryFolder& folder);

// Runs then after the window has shown each MessageProgress of its component.
void AfterEachProgress(frmMain& window, std::function<void(int64_t, int64_t)> then);

// "Отправить", as the menu runs it.
void Send(frmMain& window);

// Stores 127.0.0.1 and the port as the server.
void StoreServer(int port);

// Runs the application's events until the server has accepted `count` messages; the last of
// them, or nullopt when they do not come within five seconds.
std::optional<testing::CaptureSmtpServer::Message> WaitForMessage(
    const testing::CaptureSmtpServer& server, std::size_t count = 1);

}  // namespace quillpost
