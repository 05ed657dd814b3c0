#pragma once

#include <QObject>
#include <QString>
#include <string_view>

#include "common/security.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace quillpost {

// The settings dialog's "Шифрование" choice: a label and a drop-down list of the Security values
// by their display texts beside the port field, stored as "Security" by their setting texts.
// Choosing one sets the port to its usual port while the port holds the usual port of any; a
// warning under the password field says the password would go out unencrypted while
// Security::None is chosen and a password is given.
class SecurityChoice : public QObject {
    Q_OBJECT

  public:
    // Places its widgets in frame, beside port and under password (both of frame).
    SecurityChoice(QWidget* frame, QLineEdit* port, QLineEdit* password);

    // The stored text; one that is no setting text shows as Security::None. The port is left as
    // it is.
    void Load(std::string_view stored);
    // The setting text of the chosen entry.
    QString SettingText() const;
    // Chooses that entry for the user (Changed follows); the port is left as it is.
    void Choose(Security security);

  signals:
    // The user chose another entry.
    void Changed();

  private:
    // The list holds the entries in the order of kSecurities.
    Security Chosen() const;
    void Show(Security security);
    void Activated();
    void UpdateWarning();

    QComboBox* list_;
    QLabel* warning_;
    QLineEdit* port_;
    QLineEdit* password_;
};

}  // namespace quillpost
