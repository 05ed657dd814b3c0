#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>

#include "app/draft_store.h"
#include "app/frm_server_setup.h"
#include "app/frm_status.h"
#include "mail_sender/smtp.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class QTimer;
class QUrl;

namespace quillpost {

class AttachmentList;

// The compose window, the program's main window. It owns the mail sender SMTP1; "Отправить"
// fills it from the fields and the settings store and starts the send, whose progress goes to
// frmStatus and whose end is reported in a message box; "Прервать" there ends it at once. Closing
// the window ends the program at once, whatever is in progress. The letter being written is kept
// as a draft every few seconds while it changes, on close and when the window goes; the next
// window shows it again. A sent letter is no draft any more; a failed one stays. The address
// fields are checked before anything connects; a sent letter's copy goes to the sent folder and
// its addresses to the recent recipients offered as the user types.
class frmMain : public QMainWindow {
    Q_OBJECT

  public:
    frmMain();
    ~frmMain() override;

    // Asks for the files to attach; none means cancelled. The file-open dialog by default; tests
    // replace it.
    std::function<QStringList(QWidget* owner)> ChooseAttachments;
    // Ends the program; by default at once, without returning. Tests replace it.
    std::function<void()> EndProgram;
    // Opens a folder in the desktop's file manager; QDesktopServices by default. Tests replace it.
    std::function<void(const QUrl&)> OpenFolder;

    // The send and settings commands, as the menu runs them.
    void mnuSend_Click();
    void mnuServerSetup_Click();
    // "Отправленные": the sent folder, where a copy of every sent letter is kept.
    void mnuSentFolder_Click();

    // The progress window and the settings dialog while they exist, else nullptr.
    frmStatus* StatusWindow() const { return status_; }
    frmServerSetup* ServerSetupWindow() const { return serverSetup_; }

    SMTP& SMTP1() { return smtp_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    // "Копия", "Скрытая копия" and the read receipt box, beside what BuildControls places.
    void BuildCopyFields(QWidget* client, QWidget* frame);
    // The body and the lists follow the window's size; Ctrl+Enter sends.
    void BuildResizing(QWidget* client, QWidget* frame);
    // Recent recipients offered in "E-mail:", "Копия" and "Скрытая копия".
    void BuildRecentRecipients();
    void BuildMenus();
    void Load();
    // The letter in the fields; showing a draft fills them from one.
    Draft CurrentDraft() const;
    void ShowDraft(const Draft& draft);
    // Stores the letter as the draft when it differs from the one stored last.
    void KeepDraft();
    void Command2_Click(int index);
    void SMTP1_Sent();
    void SMTP1_ErrorSend(const QString& description);
    void SMTP1_StatusChange(const QString& description);
    // "Прервать" in the progress window.
    void AbortSend();
    // The window, created hidden (and loaded) on first use.
    frmStatus& Status();
    frmServerSetup& ServerSetup();

    QLineEdit* recipients_ = nullptr;  // Text1
    QLineEdit* cc_ = nullptr;
    QLineEdit* bcc_ = nullptr;
    QCheckBox* readReceipt_ = nullptr;
    QLabel* totalSize_ = nullptr;
    QLineEdit* subject_ = nullptr;                     // Text2
    AttachmentList* attachments_ = nullptr;            // List1
    std::array<QPushButton*, 2> attachmentButtons_{};  // Command2(0..1): add, remove
    QComboBox* priority_ = nullptr;                    // Combo1
    QPlainTextEdit* body_ = nullptr;                   // Text3
    QStringListModel* recentRecipients_ = nullptr;
    QTimer* draftTimer_ = nullptr;
    Draft keptDraft_;     // as stored last, or as sent
    Draft sendingDraft_;  // the letter of the send under way
    QPointer<frmStatus> status_;
    QPointer<frmServerSetup> serverSetup_;
    SMTP smtp_;  // SMTP1
};

}  // namespace quillpost
