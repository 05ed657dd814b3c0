#include "app/frm_server_setup.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/ca_file_choice.h"
#include "app/dialog_flags.h"
#include "app/indexed_name.h"
#include "app/message_box.h"
#include "app/provider_setup.h"
#include "app/security_choice.h"
#include "app/twips.h"
#include "app/window_fonts.h"
#include "common/numeric_value.h"
#include "settings/server_port.h"
#include "settings/settings_store.h"

namespace quillpost {
namespace {

constexpr int kServerField = 1;
constexpr int kPortField = 2;
constexpr int kAddressField = 3;
constexpr int kLoginField = 4;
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
// The signature's column right of the frame: left edge and width, in twips.
constexpr int kSignatureLeft = 5190;
constexpr int kSignatureColumn = 3840;

// The port as its numeric value written back as a plain number: "25abc" shows "25".
QString PortAsNumber(const QString& text) {
    return QString::number(NumericValue(text.toStdString()), 'g', 15);
}

}  // namespace

frmServerSetup::frmServerSetup(QWidget* owner) : QDialog(owner, kDialogFrame) {
    setWindowTitle("Настройка сервера");
    setFont(ControlFont());
    setFixedSize(TwipsSize(5190 + kSignatureColumn, 4770 + kProviderBand));

    auto* frame = new QGroupBox("Параметры сервера", this);
    frame->setObjectName("Frame1");
    frame->setGeometry(TwipsRect(240, 240, 4695, 3495));

    for (int i = 0; i < kFieldCount; ++i) {
        const FieldPlace& place = kFieldPlaces[i];
        auto* label = new QLabel(place.LabelText, frame);
        label->setObjectName(place.LabelName);
        label->move(TwipsToPixels(place.LabelLeft), TwipsToPixels(place.Top));
        label->adjustSize();

        fields_[i] = new QLineEdit(kServerSettings[i].BuiltInText, frame);
        fields_[i]->setObjectName(IndexedName("Text1", i));
        fields_[i]->setGeometry(TwipsRect(place.FieldLeft, place.Top, place.FieldWidth, 285));
        connect(fields_[i], &QLineEdit::textChanged, this, [this, i] { Text1_Change(i); });
    }
    fields_[kPasswordField]->setEchoMode(QLineEdit::Password);
    fields_[kPasswordField]->setStyleSheet("lineedit-password-character: 42");
    security_ = new SecurityChoice(frame, fields_[kPortField], fields_[kPasswordField]);
    connect(security_, &SecurityChoice::Changed, this, [this] { Text1_Change(kPortField); });
    caFile_ = new CaFileChoice(frame);
    connect(caFile_, &CaFileChoice::Changed, this, [this] { Text1_Change(kPortField); });
    connect(fields_[kPasswordField], &QLineEdit::textEdited, this,
            [this] { passwordTyped_ = true; });

    // In the band between the frame and the buttons; shown only when the stored password could
    // not be read.
    passwordWarning_ =
        new QLabel("Сохранённый пароль не удалось прочитать. Введите пароль заново.", this);
    passwordWarning_->setObjectName("PasswordWarning");
    passwordWarning_->setGeometry(TwipsRect(240, 3780, 4695, 255));
    passwordWarning_->setStyleSheet("color: #b00000");
    passwordWarning_->hide();

    for (int i = 0; i < int(buttons_.size()); ++i) {
        buttons_[i] = new QPushButton(kButtonPlaces[i].Text, this);
        buttons_[i]->setObjectName(IndexedName("Command1", i));
        buttons_[i]->setGeometry(TwipsRect(kButtonPlaces[i].Left, 4080 + kProviderBand, 1215, 375));
        buttons_[i]->setAutoDefault(false);
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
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
    connect(fields_[kAddressField], &QLineEdit::textChanged, providerSetup_,
            [this](const QString& address) { providerSetup_->SetAddress(address); });

    BuildSignature();
    Load();
    providerSetup_->SetAddress(fields_[kAddressField]->text());
    FollowScreenInTabOrder(providerButton);
}

void frmServerSetup::BuildSignature() {
    auto* frame = new QGroupBox("Подпись", this);
    frame->setObjectName("FrameSignature");
    frame->setGeometry(TwipsRect(kSignatureLeft, 240, kSignatureColumn - 240, 3495));
    signature_ = new QPlainTextEdit(frame);
    signature_->setObjectName("TextSignature");
    signature_->setGeometry(TwipsRect(240, 480, kSignatureColumn - 720, 2775));
    signature_->setPlaceholderText("Иван Петров\nООО «Ромашка», +7 495 000-00-00");
    signature_->setTabChangesFocus(true);
    connect(signature_, &QPlainTextEdit::textChanged, this, [this] { Text1_Change(-1); });
}

void frmServerSetup::FollowScreenInTabOrder(QWidget* providerButton) {
    auto* securityList = findChild<QWidget*>("ComboSecurity");
    const std::vector<QWidget*> order = {fields_[0],
                                         fields_[kServerField],
                                         securityList,
                                         fields_[kPortField],
                                         fields_[kAddressField],
                                         findChild<QWidget*>("TextCaFile"),
                                         findChild<QWidget*>("CommandCaFile"),
                                         fields_[kLoginField],
                                         fields_[kPasswordField],
                                         signature_,
                                         providerButton,
                                         buttons_[0],
                                         buttons_[1],
                                         buttons_[kApply]};
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

QString frmServerSetup::FieldText(int index) const {
    return fields_.at(index)->text();
}

QString frmServerSetup::SecurityText() const {
    return security_->SettingText();
}

std::optional<std::string> frmServerSetup::ShownText(const std::string& key) const {
    for (int i = 0; i < kFieldCount; ++i) {
        if (key == kServerSettings[i].Key) {
            return FieldText(i).toStdString();
        }
    }
    if (key == kSecurityKey) {
        return SecurityText().toStdString();
    }
    if (key == kCaFileKey) {
        return caFile_->Text().toStdString();
    }
    if (key == kSignatureKey) {
        return signature_->toPlainText().toStdString();
    }
    return std::nullopt;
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
            ReadSetting(kServerSettings[i].Key, fields_[i]->text().toStdString()));
        fields_[i]->setText(i == kPortField ? PortAsNumber(stored) : stored);
        fields_[i]->setCursorPosition(0);
    }
    security_->Load(ReadSetting(kSecurityKey, ""));
    caFile_->Load(ReadSetting(kCaFileKey, ""));
    signature_->setPlainText(QString::fromStdString(ReadSetting(kSignatureKey, "")));
    const StoredPassword password = ReadPassword(FieldText(kPasswordField).toStdString());
    fields_[kPasswordField]->setText(QString::fromStdString(password.Password));
    passwordUnreadable_ = password.Unreadable;
    passwordWarning_->setVisible(passwordUnreadable_);
    // Filling the fields enabled "Применить" through their change events.
    buttons_[kApply]->setEnabled(false);
}

void frmServerSetup::Text1_Change(int /*index*/) {
    buttons_[kApply]->setEnabled(true);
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
                buttons_[kApply]->setEnabled(false);
            }
            break;
    }
}

void frmServerSetup::FillServer(const SubmissionServer& server) {
    security_->Choose(server.Security);
    fields_[kServerField]->setText(QString::fromStdString(server.Host));
    fields_[kServerField]->setCursorPosition(0);
    fields_[kPortField]->setText(QString::number(server.Port));
    // Providers take the whole address as the login.
    fields_[kLoginField]->setText(FieldText(kAddressField).trimmed());
}

bool frmServerSetup::WriteAllSettings() {
    // The dialog stays as it is after a refusal, so nothing the user typed is lost.
    const std::string port = FieldText(kPortField).toStdString();
    if (!ServerPort(port)) {
        ShowMessage(this, QMessageBox::Critical, QString::fromStdString(InvalidPortMessage(port)));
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
        values.emplace_back(kCaFileKey, caFile_->Text().toStdString());
        values.emplace_back(kSignatureKey, signature_->toPlainText().toStdString());
        WriteSettings(values);
        return true;
    } catch (const SettingsStoreError& error) {
        ShowMessage(this, QMessageBox::Critical,
                    QString("Не удалось сохранить настройки, ни одна из них не записана.\n%1")
                        .arg(QString::fromUtf8(error.what())));
        return false;
    }
}

}  // namespace quillpost
