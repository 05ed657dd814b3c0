#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "server_setup/provider_table.h"
#include "server_setup/submission_discovery.h"

class QLabel;
class QPushButton;

namespace quillpost {

// The "Настроить для …" button of the settings dialog and the line that reports on it. For an
// address of a provider in the table the button names the provider and fills its server at once;
// for another domain it names the domain and looks the server up in DNS (RFC 6186) while the
// window stays live. Without a domain the button is hidden. The socket service's loop must run
// inside Qt's (QtLoopHost) for the look-up to complete.
class ProviderSetup : public QObject {
    Q_OBJECT

  public:
    using Fill = std::function<void(const SubmissionServer&)>;

    ProviderSetup(QPushButton* button, QLabel* status, Fill fill);
    ~ProviderSetup() override;

    // The sender address as typed; a look-up under way for another address is dropped.
    void SetAddress(const QString& address);

  private:
    void OnClicked();
    void OnDiscovered(const std::optional<SubmissionServer>& server);
    void ShowNotFound();

    QPushButton* button_;
    QLabel* status_;
    Fill fill_;
    QString domain_;
    const Provider* provider_ = nullptr;
    std::unique_ptr<SubmissionDiscovery> discovery_;
};

}  // namespace quillpost
