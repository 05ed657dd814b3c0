#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillpost {

class SecurityChoice;

// The server settings dialog. Its six fields Text1(0..5) hold the settings of kServerSettings in
// that order; creating the dialog loads them from the store. "Ok" and "Применить" check the port
// (1 to 65535) and write all six or none, telling the user why; "Ok", "Отмена" and the close box
// close the dialog (finished() is emitted). A stored password that could not be read shows as an
// empty field with a warning, and stays stored as it is unless the user types a new one.
class frmServerSetup : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kFieldCount = 6;

    explicit frmServerSetup(QWidget* owner);

    // The present text of Text1(index).
    QString FieldText(int index) const;
    // The "Шифрование" choice as stored: "0", "1" or "2".
    QString SecurityText() const;

  protected:
    // No button is the cancel button, so Escape does not close the dialog.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Load();
    void Text1_Change(int index);
    void Command1_Click(int index);
    // Writes the six fields at once; on failure tells the user and returns false.
    bool WriteAllSettings();

    std::array<QLineEdit*, kFieldCount> Text1_{};
    std::array<QPushButton*, 3> Command1_{};
    SecurityChoice* Security_ = nullptr;
    QLabel* PasswordWarning_ = nullptr;
    bool passwordUnreadable_ = false;
    bool passwordTyped_ = false;
};

}  // namespace quillpost
