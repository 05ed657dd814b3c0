#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "common/security.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace quillpost {

// The settings dialog's "Шифрование" choice: a label and a drop-down list ("Нет", "STARTTLS",
// "SSL/TLS") beside the port field, stored as "Security" (0, 1, 2). Choosing one sets the port to
// 25, 587 or 465 while the port holds one of those; a warning under the password field says the
// password would go out unencrypted while "Нет" is chosen and a password is given.
class SecurityChoice : public QObject {
    Q_OBJECT

  public:
    // Places its widgets in frame, beside port and under password (both of frame).
    SecurityChoice(QWidget* frame, QLineEdit* port, QLineEdit* password);

    // The stored text; anything but "1" or "2" shows as "Нет". The port is left as it is.
    void Load(const QString& stored);
    // "0", "1" or "2".
    QString SettingText() const;
    // Chooses that entry for the user (Changed follows); the port is left as
    // it is.
    void Choose(Security security);

  signals:
    // The user chose another entry.
    void Changed();

  private:
    void Chosen(int index);
    void UpdateWarning();

    QComboBox* Combo_;
    QLabel* Warning_;
    QLineEdit* Port_;
    QLineEdit* Password_;
};

}  // namespace quillpost
