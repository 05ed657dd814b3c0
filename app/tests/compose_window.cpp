#include "app/tests/compose_window.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <string>
#include <vector>

#include "app/draft_store.h"
#include "app/recent_recipients.h"
#include "settings/settings_store.h"

namespace quillpost {

using testing::CaptureSmtpServer;

QListWidget* List1(const frmMain& window) {
    return Control<QListWidget>(window, "List1");
}

QProgressBar* ProgressBar(const frmMain& window) {
    return window.StatusWindow()->findChild<QProgressBar*>("ProgressBar1");
}

QPushButton* AbortButton(const frmMain& window) {
    return window.StatusWindow()->findChild<QPushButton*>("CommandAbort");
}

QString KeyPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           "/Kestrova/password.key";
}

void RemoveStoreAndKey() {
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  "/Kestrova.ini");
    QFile::remove(KeyPath());
    RemoveDraft();
    QFile::remove(RecentRecipients::Path());
}

void AttachOnlyALargeFile(frmMain& window, const testing::TemporaryFolder& folder) {
    List1(window)->clear();
    List1(window)->addItem(
        QString::fromStdString(folder.Write("large.bin", std::string(20 << 20, 'q'))));
}

void AfterEachProgress(frmMain& window, std::function<void(int64_t, int64_t)> then) {
    window.SMTP1().Events.MessageProgress = [&window, show = window.SMTP1().Events.MessageProgress,
                                             then](int64_t sent, int64_t total) {
        show(sent, total);
        then(sent, total);
    };
}

void Send(frmMain& window) {
    Control<QAction>(window, "mnuSend")->trigger();
}

void StoreServer(int port) {
    WriteSetting("MailServer", "127.0.0.1");
    WriteSetting("MailServerPort", std::to_string(port));
}

std::optional<CaptureSmtpServer::Message> WaitForMessage(const CaptureSmtpServer& server,
                                                         std::size_t count) {
    std::vector<CaptureSmtpServer::Message> messages;
    if (!QTest::qWaitFor([&] { return (messages = server.Messages()).size() >= count; }, 5000)) {
        return std::nullopt;
    }
    return messages[count - 1];
}

}  // namespace quillpost
