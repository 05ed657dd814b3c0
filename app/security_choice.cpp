#include "app/security_choice.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/twips.h"

namespace quillpost {
namespace {

// The entries in the order of their stored values, with the port each one usually has
// (RFC 8314: 465 for implicit TLS, 587 for submission with STARTTLS).
struct Mode {
    const char* Name;
    const char* Port;
};
constexpr Mode kModes[] = {{"Нет", "25"}, {"STARTTLS", "587"}, {"SSL/TLS", "465"}};

bool IsUsualPort(const QString& port) {
    for (const Mode& mode : kModes) {
        if (port == mode.Port) {
            return true;
        }
    }
    return false;
}

}  // namespace

SecurityChoice::SecurityChoice(QWidget* frame, QLineEdit* port, QLineEdit* password)
    : QObject(frame), Port_(port), Password_(password) {
    // In the row of the port, to its left.
    auto* label = new QLabel("Шифрование:", frame);
    label->setObjectName("LabelSecurity");
    label->move(TwipsToPixels(240), TwipsToPixels(1440));
    label->adjustSize();
    Combo_ = new QComboBox(frame);
    Combo_->setObjectName("ComboSecurity");
    for (const Mode& mode : kModes) {
        Combo_->addItem(mode.Name);
    }
    Combo_->setGeometry(TwipsRect(1200, 1440, 1260, 285));
    // Under the password field, inside the frame.
    Warning_ = new QLabel("Пароль будет передан без шифрования", frame);
    Warning_->setObjectName("UnencryptedPasswordWarning");
    Warning_->setGeometry(TwipsRect(240, 3195, 4335, 255));
    Warning_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Warning_->setStyleSheet("color: #b00000");

    connect(Combo_, &QComboBox::activated, this, &SecurityChoice::Chosen);
    connect(Password_, &QLineEdit::textChanged, this, &SecurityChoice::UpdateWarning);
    UpdateWarning();
}

void SecurityChoice::Load(const QString& stored) {
    Combo_->setCurrentIndex(stored == "1" ? 1 : stored == "2" ? 2 : 0);
    UpdateWarning();
}

QString SecurityChoice::SettingText() const {
    return QString::number(Combo_->currentIndex());
}

void SecurityChoice::Choose(Security security) {
    Combo_->setCurrentIndex(static_cast<int>(security));
    UpdateWarning();
    emit Changed();
}

void SecurityChoice::Chosen(int index) {
    if (IsUsualPort(Port_->text())) {
        Port_->setText(kModes[index].Port);
    }
    UpdateWarning();
    emit Changed();
}

void SecurityChoice::UpdateWarning() {
    Warning_->setVisible(Combo_->currentIndex() == 0 && !Password_->text().isEmpty());
}

}  // namespace quillpost
