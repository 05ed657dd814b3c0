#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <string>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillpost {

class CaFileChoice;
class ProviderSetup;
struct SubmissionServer;
class SecurityChoice;

// The server settings dialog. Its six fields Text1(0..5) hold the settings of kServerSettings in
// that order; creating the dialog loads them from the store. "Ok" and "Применить" check the port
// (1 to 65535) and write all six or none, telling the user why; "Ok", "Отмена" and the close box
// close the dialog (finished() is emitted). A stored password that could not be read shows as an
// empty field with a warning, and stays stored as it is unless the user types a new one. Below the
// frame, "Настроить для …" fills server, port and "Шифрование" for the sender address
// (ProviderSetup) and the login with that address. Under "Шифрование", the CA file of encrypted
// sends (CaFileChoice). Right of all that, "Подпись" holds the signature of every letter. Both are
// stored with the six.
class frmServerSetup : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kFieldCount = 6;

    explicit frmServerSetup(QWidget* owner);

    // The present text of Text1(index).
    QString FieldText(int index) const;
    // The "Шифрование" choice as stored: its setting text.
    QString SecurityText() const;
    // What the dialog shows for a key of setting_keys.h: the text of its field, or for "Security"
    // SecurityText, for "CaFile" the CA file, for "Signature" the signature's text; nullopt for a
    // key it does not show.
    std::optional<std::string> ShownText(const std::string& key) const;

  protected:
    // No button is the cancel button, so Escape does not close the dialog.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Load();
    void Text1_Change(int index);
    void Command1_Click(int index);
    // Writes the six fields at once; on failure tells the user and returns false.
    bool WriteAllSettings();
    void FillServer(const SubmissionServer& server);
    // The signature's frame and field, in a column right of the rest.
    void BuildSignature();
    // Tab goes through the controls as they stand on the screen, top to bottom, left to right.
    void FollowScreenInTabOrder(QWidget* providerButton);

    std::array<QLineEdit*, kFieldCount> fields_{};  // Text1(0..5)
    std::array<QPushButton*, 3> buttons_{};  // Command1(0..2): Ok, Отмена, Применить
    QPlainTextEdit* signature_ = nullptr;
    ProviderSetup* providerSetup_ = nullptr;
    SecurityChoice* security_ = nullptr;
    CaFileChoice* caFile_ = nullptr;
    QLabel* passwordWarning_ = nullptr;
    bool passwordUnreadable_ = false;
    bool passwordTyped_ = false;
};

}  // namespace quillpost
