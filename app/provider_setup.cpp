#include "app/provider_setup.h"

#include <QLabel>
#include <QPushButton>

namespace quillpost {
namespace {

QString ServerText(const SubmissionServer& server) {
    return QString("%1, порт %2, %3")
        .arg(QString::fromStdString(server.Host))
        .arg(server.Port)
        .arg(QString::fromUtf8(DisplayText(server.Security)));
}

}  // namespace

ProviderSetup::ProviderSetup(QPushButton* button, QLabel* status, Fill fill)
    : QObject(button), button_(button), status_(status), fill_(std::move(fill)) {
    button_->setAutoDefault(false);
    button_->hide();
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::RichText);
    status_->setOpenExternalLinks(true);
    connect(button_, &QPushButton::clicked, this, [this] { OnClicked(); });
}

ProviderSetup::~ProviderSetup() = default;

void ProviderSetup::SetAddress(const QString& address) {
    const QString domain =
        QString::fromStdString(std::string(AddressDomain(address.trimmed().toStdString())));
    if (domain == domain_) {
        return;
    }
    domain_ = domain;
    discovery_.reset();
    status_->clear();
    provider_ = FindProvider(domain_.toStdString());
    button_->setEnabled(true);
    button_->setVisible(!domain_.isEmpty());
    button_->setText("Настроить для " +
                     (provider_ != nullptr ? QString::fromStdString(provider_->Name) : domain_));
}

void ProviderSetup::OnClicked() {
    if (provider_ != nullptr) {
        fill_(provider_->Server);
        status_->setText(
            QString("%1: %2. Для входа может понадобиться <a href=\"%3\">пароль приложения</a>.")
                .arg(QString::fromStdString(provider_->Name).toHtmlEscaped(),
                     ServerText(provider_->Server).toHtmlEscaped(),
                     QString::fromStdString(provider_->AppPasswordPage).toHtmlEscaped()));
        return;
    }
    discovery_ = std::make_unique<SubmissionDiscovery>();
    const bool started =
        discovery_->Start(domain_.toStdString(),
                          [this](std::optional<SubmissionServer> server) { OnDiscovered(server); });
    if (!started) {
        discovery_.reset();
        ShowNotFound();
        return;
    }
    button_->setEnabled(false);
    status_->setText(QString("Поиск сервера для %1…").arg(domain_.toHtmlEscaped()));
}

void ProviderSetup::OnDiscovered(const std::optional<SubmissionServer>& server) {
    button_->setEnabled(true);
    if (!server) {
        ShowNotFound();
        return;
    }
    fill_(*server);
    status_->setText(QString("Найден сервер: %1.").arg(ServerText(*server).toHtmlEscaped()));
}

void ProviderSetup::ShowNotFound() {
    status_->setText(QString("Не удалось определить сервер для %1: укажите его вручную")
                         .arg(domain_.toHtmlEscaped()));
}

}  // namespace quillpost
