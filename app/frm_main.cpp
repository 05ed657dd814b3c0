#include "app/frm_main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStringListModel>
#include <QTimer>
#include <cstdlib>
#include <limits>

#include "app/address_fields.h"
#include "app/application_setup.h"
#include "app/attachment_list.h"
#include "app/certificate_trust.h"
#include "app/compose_layout.h"
#include "app/file_sizes.h"
#include "app/indexed_name.h"
#include "app/menu_bar_edge.h"
#include "app/message_box.h"
#include "app/recent_recipients.h"
#include "app/recipient_completer.h"
#include "app/refused_login_hint.h"
#include "app/send_credentials.h"
#include "app/send_stop.h"
#include "app/sent_copy.h"
#include "app/size_limit_check.h"
#include "app/twips.h"
#include "app/window_fonts.h"
#include "mail_sender/recipient_list.h"
#include "message/signature.h"
#include "settings/send_settings.h"
#include "settings/settings_store.h"

namespace quillpost {
namespace {

// The editor gives its line breaks as LF; the message needs CR LF.
std::string WithCrLf(const QString& text) {
    QString crLf = text;
    crLf.replace('\n', "\r\n");
    return crLf.toStdString();
}

// The success box; addresses the component's filter left out are named after its text, with
// the warning icon: those people got nothing.
void ShowSentMessage(QWidget* owner, const std::vector<std::string>& dropped) {
    const QString sent = "OK! Мыло отправлено, проверьте ящик.";
    if (dropped.empty()) {
        ShowMessage(owner, QMessageBox::Question, sent);
        return;
    }
    ShowMessage(owner, QMessageBox::Warning,
                sent + "\n\n" + QString::fromStdString(DroppedRecipientsText(dropped)));
}

// The client area below what the compose window's frame and body take: "Копия" and
// "Скрытая копия", one row each.
constexpr int kPartClientHeight = 5790;
constexpr int kCopyRowHeight = 360;
constexpr int kDraftIntervalMs = 3000;

}  // namespace

frmMain::frmMain()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      ChooseAttachments([](QWidget* owner) { return QFileDialog::getOpenFileNames(owner); }),
      EndProgram([] { std::_Exit(EXIT_SUCCESS); }),
      OpenFolder([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setWindowTitle("Создание письма - Quillpost");
    setFont(ControlFont());
    setWindowIcon(ProgramIcon());
    BuildMenus();
    BuildControls();
    smtp_.Events.Sent = [this] { SMTP1_Sent(); };
    smtp_.Events.ErrorSend = [this](const std::string& text) {
        SMTP1_ErrorSend(QString::fromStdString(text));
    };
    smtp_.Events.StatusChange = [this](const std::string& text) {
        SMTP1_StatusChange(QString::fromStdString(text));
    };
    smtp_.Events.MessageProgress = [this](int64_t bytesSent, int64_t bytesTotal) {
        Status().SetProgress(bytesSent, bytesTotal);
    };
    Load();
    draftTimer_ = new QTimer(this);
    connect(draftTimer_, &QTimer::timeout, this, &frmMain::KeepDraft);
    draftTimer_->start(kDraftIntervalMs);

    resize(minimumSizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void frmMain::BuildMenus() {
    QMenu* mail = menuBar()->addMenu("&Письмо");
    mail->menuAction()->setObjectName("mMail");
    QAction* send = mail->addAction("&Отправить", this, &frmMain::mnuSend_Click);
    send->setObjectName("mnuSend");
    QAction* sent = mail->addAction("Отправл&енные", this, &frmMain::mnuSentFolder_Click);
    sent->setObjectName("mnuSentFolder");
    QMenu* options = menuBar()->addMenu("&Опции");
    options->menuAction()->setObjectName("mnuOptions");
    QAction* setup = options->addAction("&Настроить сервер", this, &frmMain::mnuServerSetup_Click);
    setup->setObjectName("mnuServerSetup");
}

void frmMain::BuildControls() {
    auto* client = new QWidget(this);
    client->resize(TwipsSize(8175, kPartClientHeight + 2 * kCopyRowHeight));
    setCentralWidget(client);
    auto* edge = new MenuBarEdge(client);
    edge->resize(client->width(), edge->height());

    auto* frame = new QGroupBox(client);
    frame->setObjectName("Frame2");
    frame->setGeometry(TwipsRect(120, 120, 7935, 2895));

    const char* labelTexts[] = {"E-mail:", "Тема"};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(labelTexts[i], frame);
        label->setObjectName(IndexedName("Label1", i));
        label->setGeometry(TwipsRect(120, 360 + 360 * i, 1335, 255));
    }
    recipients_ = new QLineEdit(frame);
    recipients_->setPlaceholderText(
        "first@localhost.localdomain; second@localhost.localdomain; third@localhost.localdomain");
    recipients_->setObjectName("Text1");
    recipients_->setGeometry(TwipsRect(1200, 360, 4935, 285));
    // QLineEdit keeps 32,767 characters by default and drops the rest without a word: a cut
    // list would send to fewer people than typed, and the last address cut may be someone else's.
    recipients_->setMaxLength(std::numeric_limits<int>::max());
    subject_ = new QLineEdit(frame);
    subject_->setPlaceholderText("Русская Тема");
    subject_->setObjectName("Text2");
    subject_->setGeometry(TwipsRect(1200, 720, 4935, 285));

    auto* files = new QLabel("Файлы", frame);
    files->setObjectName("Label2");
    files->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    files->setGeometry(TwipsRect(120, 1080, 975, 375));
    attachments_ = new AttachmentList(frame);
    attachments_->setObjectName("List1");
    attachments_->setSelectionMode(QAbstractItemView::SingleSelection);
    attachments_->setGeometry(TwipsRect(1200, 1080, 4935, 1230));

    const char* buttonTexts[] = {"Добавить", "Убрать"};
    for (int i = 0; i < int(attachmentButtons_.size()); ++i) {
        attachmentButtons_[i] = new QPushButton(buttonTexts[i], frame);
        attachmentButtons_[i]->setObjectName(IndexedName("Command2", i));
        attachmentButtons_[i]->setGeometry(TwipsRect(6240, 1080 + 480 * i, 1575, 375));
        connect(attachmentButtons_[i], &QPushButton::clicked, this,
                [this, i] { Command2_Click(i); });
    }

    auto* priority = new QLabel("Приоритет:", frame);
    priority->setObjectName("Label3");
    priority->setGeometry(TwipsRect(120, 2400, 1215, 255));
    priority_ = new QComboBox(frame);
    priority_->setObjectName("Combo1");
    priority_->addItems({"Низкий", "Нормальный", "Высокий"});
    priority_->setGeometry(TwipsRect(1200, 2400, 2535, 315));

    body_ = new QPlainTextEdit(client);
    body_->setObjectName("Text3");
    body_->setPlaceholderText("Текст сообщения");
    // Wrapping is the editor's alone: the message keeps the lines as typed.
    body_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body_->setGeometry(TwipsRect(120, 3120, 7935, 2565));

    BuildCopyFields(client, frame);
    BuildResizing(client, frame);
    BuildRecentRecipients();
    setTabOrder(recipients_, cc_);
    setTabOrder(cc_, bcc_);
    setTabOrder(bcc_, subject_);
}

void frmMain::BuildCopyFields(QWidget* client, QWidget* frame) {
    const char* labelTexts[] = {"Копия:", "Скрытая копия:"};
    const char* names[] = {"TextCc", "TextBcc"};
    QLineEdit** fields[] = {&cc_, &bcc_};
    for (int i = 0; i < 2; ++i) {
        const int top = kPartClientHeight + kCopyRowHeight * i;
        auto* label = new QLabel(labelTexts[i], client);
        label->setObjectName(QString(names[i]) + "Label");
        label->setGeometry(TwipsRect(120, top, 1455, 255));
        auto* field = new QLineEdit(client);
        field->setObjectName(names[i]);
        field->setGeometry(TwipsRect(1575, top, 6480, 285));
        field->setMaxLength(std::numeric_limits<int>::max());
        *fields[i] = field;
    }
    readReceipt_ = new QCheckBox("Запросить уведомление о прочтении", frame);
    readReceipt_->setObjectName("CheckReadReceipt");
    readReceipt_->setGeometry(TwipsRect(3960, 2400, 3855, 315));
    totalSize_ = new QLabel(frame);
    totalSize_->setObjectName("LabelTotalSize");
    totalSize_->setGeometry(TwipsRect(6240, 2040, 1575, 255));
    connect(attachments_, &AttachmentList::Changed, this, [this] {
        const QStringList paths = attachments_->Paths();
        totalSize_->setText(paths.isEmpty() ? QString() : "Всего: " + SizeText(TotalSize(paths)));
    });
}

void frmMain::BuildRecentRecipients() {
    recentRecipients_ = new QStringListModel(RecentRecipients::Load(), this);
    for (QLineEdit* field : {recipients_, cc_, bcc_}) {
        new RecipientCompleter(field, recentRecipients_);
    }
}

void frmMain::BuildResizing(QWidget* client, QWidget* frame) {
    using Follow = ComposeLayout;
    auto* whole = new ComposeLayout(client);
    whole->Add(client->findChild<MenuBarEdge*>(), Follow::GrowWidth);
    whole->Add(frame, Follow::GrowWidth);
    whole->Add(body_, Follow::GrowWidth | Follow::GrowHeight);
    for (QLabel* label : {client->findChild<QLabel*>("TextCcLabel", Qt::FindDirectChildrenOnly),
                          client->findChild<QLabel*>("TextBccLabel", Qt::FindDirectChildrenOnly)}) {
        whole->Add(label, Follow::MoveDown);
    }
    whole->Add(cc_, Follow::GrowWidth | Follow::MoveDown);
    whole->Add(bcc_, Follow::GrowWidth | Follow::MoveDown);
    auto* inFrame = new ComposeLayout(frame);
    for (QWidget* field : {static_cast<QWidget*>(recipients_), static_cast<QWidget*>(subject_),
                           static_cast<QWidget*>(attachments_)}) {
        inFrame->Add(field, Follow::GrowWidth);
    }
    for (QWidget* moved :
         {static_cast<QWidget*>(attachmentButtons_[0]),
          static_cast<QWidget*>(attachmentButtons_[1]), static_cast<QWidget*>(totalSize_)}) {
        inFrame->Add(moved, Follow::MoveRight);
    }
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &frmMain::mnuSend_Click);
    }
}

frmMain::~frmMain() {
    KeepDraft();
}

void frmMain::Load() {
    priority_->setCurrentIndex(1);
    if (const std::optional<Draft> draft = LoadDraft()) {
        ShowDraft(*draft);
        keptDraft_ = *draft;
    } else {
        keptDraft_ = CurrentDraft();
    }
}

Draft frmMain::CurrentDraft() const {
    return {recipients_->text(),
            cc_->text(),
            bcc_->text(),
            subject_->text(),
            body_->toPlainText(),
            attachments_->Paths(),
            priority_->currentIndex(),
            readReceipt_->isChecked()};
}

void frmMain::ShowDraft(const Draft& draft) {
    recipients_->setText(draft.To);
    cc_->setText(draft.Cc);
    bcc_->setText(draft.Bcc);
    for (QLineEdit* field : {recipients_, cc_, bcc_}) {
        // A list wider than the field: show its beginning, not its end.
        field->setCursorPosition(0);
    }
    subject_->setText(draft.Subject);
    body_->setPlainText(draft.Body);
    attachments_->clear();
    attachments_->addItems(draft.Files);
    priority_->setCurrentIndex(draft.Priority);
    readReceipt_->setChecked(draft.ReadReceipt);
}

void frmMain::KeepDraft() {
    if (const Draft draft = CurrentDraft(); draft != keptDraft_ && SaveDraft(draft)) {
        keptDraft_ = draft;
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    event->accept();
    KeepDraft();
    EndProgram();
}

void frmMain::Command2_Click(int index) {
    switch (index) {
        case 0:
            attachments_->addItems(ChooseAttachments(this));
            break;
        case 1:
            if (const QList<QListWidgetItem*> selected = attachments_->selectedItems();
                !selected.isEmpty()) {
                delete selected.front();
                // Qt selects the next entry; the next click must not remove one nobody chose.
                attachments_->clearSelection();
            }
            break;
    }
}

void frmMain::mnuSend_Click() {
    smtp_.Reset();
    // The dialog's fields are the defaults; using it creates it hidden, loaded from the store.
    const frmServerSetup& dialog = ServerSetup();
    const SettingReader read = [&dialog](const std::string& key) {
        std::optional<std::string> stored = StoredSetting(key);
        return stored ? stored : dialog.ShownText(key);
    };
    if (const std::optional<std::string> refusal = FillSendSettings(smtp_, read)) {
        ShowMessage(this, QMessageBox::Critical, QString::fromStdString(*refusal));
        return;
    }
    if (!ConfirmSendCredentials(this, smtp_)) {
        return;
    }
    smtp_.CaFile = read(kCaFileKey).value_or("");
    smtp_.MailPriority = 4 - priority_->currentIndex();
    smtp_.MailSubject = subject_->text().toStdString();
    smtp_.MailBody = BodyWithSignature(
        WithCrLf(body_->toPlainText()),
        WithCrLf(QString::fromStdString(read(kSignatureKey).value_or(std::string()))));
    if (const std::optional<QString> refusal =
            AddressRefusal(recipients_->text(), cc_->text(), bcc_->text())) {
        ShowMessage(this, QMessageBox::Critical, *refusal);
        return;
    }
    smtp_.MailTo = recipients_->text().toStdString();
    smtp_.MailCc = cc_->text().toStdString();
    smtp_.MailBcc = bcc_->text().toStdString();
    smtp_.ReadReceipt = readReceipt_->isChecked();
    for (int i = 0; i < attachments_->count(); ++i) {
        smtp_.Attachments.push_back(attachments_->item(i)->text().toStdString());
    }
    if (const std::optional<QString> warning =
            SizeLimitWarning(smtp_.MailServer, TotalSize(attachments_->Paths()));
        warning && !AskYesNo(this, *warning)) {
        return;
    }
    // Kept before it goes: a send that fails leaves the letter to try again.
    KeepDraft();
    sendingDraft_ = CurrentDraft();
    Status().CLear();
    Status().SetAbortEnabled(true);
    Status().show();
    smtp_.Send();
}

void frmMain::mnuServerSetup_Click() {
    ServerSetup().exec();
}

void frmMain::mnuSentFolder_Click() {
    OpenFolder(SentFolderUrl());
}

void frmMain::SMTP1_Sent() {
    if (status_) {
        // Closed as done, without the question that closing mid-send asks.
        status_->accept();
    }
    RemoveDraft();
    keptDraft_ = sendingDraft_;
    RecentRecipients::Remember({sendingDraft_.To, sendingDraft_.Cc, sendingDraft_.Bcc},
                               smtp_.DroppedRecipients());
    recentRecipients_->setStringList(RecentRecipients::Load());
    const std::optional<QString> copyRefusal = KeepSentCopy(smtp_);
    ShowSentMessage(this, smtp_.DroppedRecipients());
    if (copyRefusal) {
        ShowMessage(this, QMessageBox::Warning, *copyRefusal);
    }
}

void frmMain::SMTP1_ErrorSend(const QString& description) {
    Status().SetAbortEnabled(smtp_.Busy);
    if (const auto& certificate = smtp_.RefusedCertificate()) {
        if (OfferCertificateTrust(this, description, QString::fromStdString(certificate->Sha256))) {
            // Trusted: the letter goes again by itself once this dialogue has ended.
            QTimer::singleShot(0, this, &frmMain::mnuSend_Click);
        }
        return;
    }
    const QString hint = RefusedLoginHint(smtp_.ReplyText(), smtp_.MailServer);
    ShowMessage(this, QMessageBox::Critical,
                hint.isEmpty() ? description : description + "\n\n" + hint);
}

void frmMain::SMTP1_StatusChange(const QString& description) {
    Status().Add(description);
    Status().SetAbortEnabled(smtp_.Busy);
}

void frmMain::AbortSend() {
    // Read first: the abort ends the dialogue.
    const bool late = smtp_.EndOfDataSent();
    smtp_.Abort();
    Status().Add(late ? kMayBeDeliveredText : "Отправка прервана");
}

frmStatus& frmMain::Status() {
    if (!status_) {
        auto* window = new frmStatus(this);
        connect(window, &frmStatus::AbortClicked, this, &frmMain::AbortSend);
        // No send goes on unseen: closing mid-send stops it, or the window stays.
        window->MayClose = [this] {
            if (!smtp_.Busy) {
                return true;
            }
            if (!AskToStopSend(status_, smtp_.EndOfDataSent())) {
                return false;
            }
            AbortSend();
            return true;
        };
        // Closing destroys the window; the next use creates a fresh one.
        connect(window, &QDialog::finished, this, [this, window] {
            window->deleteLater();
            status_ = nullptr;
        });
        status_ = window;
    }
    return *status_;
}

frmServerSetup& frmMain::ServerSetup() {
    if (!serverSetup_) {
        auto* window = new frmServerSetup(this);
        // Closing destroys the window; the next use creates a fresh one.
        connect(window, &QDialog::finished, this, [this, window] {
            window->deleteLater();
            serverSetup_ = nullptr;
        });
        serverSetup_ = window;
    }
    return *serverSetup_;
}

}  // namespace quillpost
