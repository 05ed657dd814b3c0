#include "app/frm_server_setup.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/dialog_flags.h"
#include "app/indexed_name.h"
#include "app/provider_setup.h"
#include "app/security_choice.h"
#include "app/server_port.h"
#include "app/twips.h"
#include "app/window_fonts.h"
#include "common/numeric_value.h"
#include "settings/settings_store.h"

namespace quillpost {
namespace {

constexpr int kServerField = 1;
constexpr int kPortField = 2;
constexpr int kAddressField = 3;
constexpr int kPasswordField = 5;
constexpr int kApply = 2;

// Each field with the label beside it, in twips inside Frame1; every field is 285 high and its
// label stands at its top.
struct FieldPlace {
    const char* LabelName;
    const char* LabelText;
    int LabelLeft;
    int Top;
    int FieldLeft;
    int FieldWidth;
};
constexpr FieldPlace kFieldPlaces[frmServerSetup::kFieldCount] = {
    {"Label4", "От кого:", 240, 480, 1440, 2895},
    {"Label3", "Сервер:", 240, 960, 1440, 2895},
    {"Label1", "SMTP-порт:", 2520, 1440, 3720, 615},
    {"Label5", "От кого (email):", 240, 1920, 1440, 2895},
    {"Label7(0)", "Логин:", 1560, 2400, 2760, 1575},
    {"Label7(1)", "Пароль:", 1560, 2880, 2760, 1575},
};

struct ButtonPlace {
    const char* Text;
    int Left;
};
constexpr ButtonPlace kButtonPlaces[] = {{"Ok", 840}, {"Отмена", 2400}, {"Применить", 3720}};

// The provider button and its report line take a band of their own above the buttons, below the
// password warning.
constexpr int kProviderTop = 4080;
constexpr int kProviderStatusTop = 4500;
constexpr int kProviderStatusHeight = 540;
constexpr int kProviderBand = 1080;

// The port as its numeric value written back as a plain number: "25abc" shows "25".
QString PortAsNumber(const QString& text) {
    return QString::number(NumericValue(text.toStdString()), 'g', 15);
}

}  // namespace

frmServerSetup::frmServerSetup(QWidget* owner) : QDialog(owner, kDialogFrame) {
    setWindowTitle("Настройка сервера");
    setFont(ControlFont());
    setFixedSize(TwipsSize(5190, 4770 + kProviderBand));

    auto* frame = new QGroupBox("Параметры сервера", this);
    frame->setObjectName("Frame1");
    frame->setGeometry(TwipsRect(240, 240, 4695, 3495));

    for (int i = 0; i < kFieldCount; ++i) {
        const FieldPlace& place = kFieldPlaces[i];
        auto* label = new QLabel(place.LabelText, frame);
        label->setObjectName(place.LabelName);
        label->move(TwipsToPixels(place.LabelLeft), TwipsToPixels(place.Top));
        label->adjustSize();

        Text1_[i] = new QLineEdit(kServerSettings[i].BuiltInText, frame);
        Text1_[i]->setObjectName(IndexedName("Text1", i));
        Text1_[i]->setGeometry(TwipsRect(place.FieldLeft, place.Top, place.FieldWidth, 285));
        connect(Text1_[i], &QLineEdit::textChanged, this, [this, i] { Text1_Change(i); });
    }
    Text1_[kPasswordField]->setEchoMode(QLineEdit::Password);
    Text1_[kPasswordField]->setStyleSheet("lineedit-password-character: 42");
    Security_ = new SecurityChoice(frame, Text1_[kPortField], Text1_[kPasswordField]);
    connect(Security_, &SecurityChoice::Changed, this, [this] { Text1_Change(kPortField); });
    connect(Text1_[kPasswordField], &QLineEdit::textEdited, this,
            [this] { passwordTyped_ = true; });

    // In the band between the frame and the buttons; shown only when the stored password could
    // not be read.
    PasswordWarning_ =
        new QLabel("Сохранённый пароль не удалось прочитать. Введите пароль заново.", this);
    PasswordWarning_->setObjectName("PasswordWarning");
    PasswordWarning_->setGeometry(TwipsRect(240, 3780, 4695, 255));
    PasswordWarning_->setStyleSheet("color: #b00000");
    PasswordWarning_->hide();

    for (int i = 0; i < int(Command1_.size()); ++i) {
        Command1_[i] = new QPushButton(kButtonPlaces[i].Text, this);
        Command1_[i]->setObjectName(IndexedName("Command1", i));
        Command1_[i]->setGeometry(
            TwipsRect(kButtonPlaces[i].Left, 4080 + kProviderBand, 1215, 375));
        Command1_[i]->setAutoDefault(false);
        connect(Command1_[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }

    auto* providerButton = new QPushButton(this);
    providerButton->setObjectName("cmdProvider");
    providerButton->setGeometry(TwipsRect(240, kProviderTop, 4695, 375));
    auto* providerStatus = new QLabel(this);
    providerStatus->setObjectName("lblProvider");
    providerStatus->setGeometry(TwipsRect(240, kProviderStatusTop, 4695, kProviderStatusHeight));
    providerStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    providerSetup_ =
        new ProviderSetup(providerButton, providerStatus,
                          [this](const SubmissionServer& server) { FillServer(server); });
    connect(Text1_[kAddressField], &QLineEdit::textChanged, providerSetup_,
            [this](const QString& address) { providerSetup_->SetAddress(address); });

    Load();
    providerSetup_->SetAddress(Text1_[kAddressField]->text());
}

QString frmServerSetup::FieldText(int index) const {
    return Text1_.at(index)->text();
}

QString frmServerSetup::SecurityText() const {
    return Security_->SettingText();
}

void frmServerSetup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmServerSetup::Load() {
    for (int i = 0; i < kPasswordField; ++i) {
        const QString stored = QString::fromStdString(
            ReadSetting(kServerSettings[i].Key, Text1_[i]->text().toStdString()));
        Text1_[i]->setText(i == kPortField ? PortAsNumber(stored) : stored);
        Text1_[i]->setCursorPosition(0);
    }
    Security_->Load(QString::fromStdString(ReadSetting(kSecurityKey, "0")));
    const StoredPassword password = ReadPassword(FieldText(kPasswordField).toStdString());
    Text1_[kPasswordField]->setText(QString::fromStdString(password.Password));
    passwordUnreadable_ = password.Unreadable;
    PasswordWarning_->setVisible(passwordUnreadable_);
    // Filling the fields enabled "Применить" through their change events.
    Command1_[kApply]->setEnabled(false);
}

void frmServerSetup::Text1_Change(int /*index*/) {
    Command1_[kApply]->setEnabled(true);
}

void frmServerSetup::Command1_Click(int index) {
    switch (index) {
        case 0:
            if (WriteAllSettings()) {
                close();
            }
            break;
        case 1:
            close();
            break;
        case kApply:
            if (WriteAllSettings()) {
                Command1_[kApply]->setEnabled(false);
            }
            break;
    }
}

void frmServerSetup::FillServer(const SubmissionServer& server) {
    Security_->Choose(server.Security);
    Text1_[kServerField]->setText(QString::fromStdString(server.Host));
    Text1_[kServerField]->setCursorPosition(0);
    Text1_[kPortField]->setText(QString::number(server.Port));
}

bool frmServerSetup::WriteAllSettings() {
    // The dialog stays as it is after a refusal, so nothing the user typed is lost.
    if (!ServerPort(FieldText(kPortField))) {
        QMessageBox::critical(this, "Quillpost", InvalidPortMessage(FieldText(kPortField)));
        return false;
    }
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < kFieldCount; ++i) {
        // A sealed password that could not be read stays stored as it is until the user types a
        // new one: the lost key may still be restored.
        if (i == kPasswordField && passwordUnreadable_ && !passwordTyped_) {
            continue;
        }
        values.emplace_back(kServerSettings[i].Key, FieldText(i).toStdString());
    }
    try {
        values.emplace_back(kSecurityKey, SecurityText().toStdString());
        WriteSettings(values);
        return true;
    } catch (const SettingsStoreError& error) {
        QMessageBox::critical(
            this, "Quillpost",
            QString("Не удалось сохранить настройки, ни одна из них не записана.\n%1")
                .arg(QString::fromUtf8(error.what())));
        return false;
    }
}

}  // namespace quillpost
