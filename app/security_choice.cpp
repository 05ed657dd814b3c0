#include "app/security_choice.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <iterator>

#include "app/twips.h"

namespace quillpost {
namespace {

bool IsUsualPort(const QString& port) {
    return std::any_of(std::begin(kSecurities), std::end(kSecurities), [&port](Security security) {
        return port == QString::number(UsualPort(security));
    });
}

}  // namespace

SecurityChoice::SecurityChoice(QWidget* frame, QLineEdit* port, QLineEdit* password)
    : QObject(frame), port_(port), password_(password) {
    // In the row of the port, to its left.
    auto* label = new QLabel("Шифрование:", frame);
    label->setObjectName("LabelSecurity");
    label->move(TwipsToPixels(240), TwipsToPixels(1440));
    label->adjustSize();
    list_ = new QComboBox(frame);
    list_->setObjectName("ComboSecurity");
    for (Security security : kSecurities) {
        list_->addItem(QString::fromUtf8(DisplayText(security)));
    }
    list_->setGeometry(TwipsRect(1200, 1440, 1260, 285));
    // Under the password field, inside the frame.
    warning_ = new QLabel("Пароль будет передан без шифрования", frame);
    warning_->setObjectName("UnencryptedPasswordWarning");
    warning_->setGeometry(TwipsRect(240, 3195, 4335, 255));
    warning_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    warning_->setStyleSheet("color: #b00000");

    connect(list_, &QComboBox::activated, this, &SecurityChoice::Activated);
    connect(password_, &QLineEdit::textChanged, this, &SecurityChoice::UpdateWarning);
    UpdateWarning();
}

void SecurityChoice::Load(std::string_view stored) {
    Show(SecurityFromSetting(stored).value_or(Security::None));
}

QString SecurityChoice::SettingText() const {
    return QString::fromUtf8(quillpost::SettingText(Chosen()));
}

void SecurityChoice::Choose(Security security) {
    Show(security);
    emit Changed();
}

Security SecurityChoice::Chosen() const {
    return kSecurities[list_->currentIndex()];
}

void SecurityChoice::Show(Security security) {
    list_->setCurrentIndex(
        static_cast<int>(std::find(std::begin(kSecurities), std::end(kSecurities), security) -
                         std::begin(kSecurities)));
    UpdateWarning();
}

void SecurityChoice::Activated() {
    if (IsUsualPort(port_->text())) {
        port_->setText(QString::number(UsualPort(Chosen())));
    }
    UpdateWarning();
    emit Changed();
}

void SecurityChoice::UpdateWarning() {
    warning_->setVisible(Chosen() == Security::None && !password_->text().isEmpty());
}

}  // namespace quillpost
