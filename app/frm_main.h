#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>

#include "app/frm_server_setup.h"
#include "app/frm_status.h"
#include "mail_sender/smtp.h"

class QCloseEvent;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quillpost {

// The compose window, the program's main window. It owns the mail sender SMTP1; "Отправить"
// fills it from the fields and the settings store and starts the send, whose progress goes to
// frmStatus and whose end is reported in a message box; "Прервать" there ends it at once. Closing
// the window ends the program at once, whatever is in progress.
class frmMain : public QMainWindow {
    Q_OBJECT

  public:
    frmMain();

    // Asks for the file to attach; an empty name means cancelled. The file-open dialog by
    // default; tests replace it.
    std::function<QString(QWidget* owner)> ChooseAttachment;
    // Ends the program; by default at once, without returning. Tests replace it.
    std::function<void()> EndProgram;

    // The send and settings commands, as the menu runs them.
    void mnuSend_Click();
    void mnuServerSetup_Click();

    // The progress window and the settings dialog while they exist, else nullptr.
    frmStatus* StatusWindow() const { return status_; }
    frmServerSetup* ServerSetupWindow() const { return serverSetup_; }

    SMTP& SMTP1() { return smtp_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void BuildMenus();
    void Load();
    void Command2_Click(int index);
    void SMTP1_Sent();
    void SMTP1_ErrorSend(const QString& description);
    void SMTP1_StatusChange(const QString& description);
    // "Прервать" in the progress window.
    void AbortSend();
    // The window, created hidden (and loaded) on first use.
    frmStatus& Status();
    frmServerSetup& ServerSetup();

    QLineEdit* recipients_ = nullptr;                  // Text1
    QLineEdit* subject_ = nullptr;                     // Text2
    QListWidget* attachments_ = nullptr;               // List1
    std::array<QPushButton*, 2> attachmentButtons_{};  // Command2(0..1): add, remove
    QComboBox* priority_ = nullptr;                    // Combo1
    QPlainTextEdit* body_ = nullptr;                   // Text3
    QPointer<frmStatus> status_;
    QPointer<frmServerSetup> serverSetup_;
    SMTP smtp_;  // SMTP1
};

}  // namespace quillpost
