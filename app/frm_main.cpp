#include "app/frm_main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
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
#include <cstdlib>
#include <limits>

#include "app/application_setup.h"
#include "app/attachment_list.h"
#include "app/certificate_trust.h"
#include "app/indexed_name.h"
#include "app/menu_bar_edge.h"
#include "app/message_box.h"
#include "app/send_credentials.h"
#include "app/twips.h"
#include "app/window_fonts.h"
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

}  // namespace

frmMain::frmMain()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      ChooseAttachment([](QWidget* owner) { return QFileDialog::getOpenFileName(owner); }),
      EndProgram([] { std::_Exit(EXIT_SUCCESS); }) {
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

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void frmMain::BuildMenus() {
    QMenu* mail = menuBar()->addMenu("Письмо");
    mail->menuAction()->setObjectName("mMail");
    QAction* send = mail->addAction("Отправить", this, &frmMain::mnuSend_Click);
    send->setObjectName("mnuSend");
    QMenu* options = menuBar()->addMenu("Опции");
    options->menuAction()->setObjectName("mnuOptions");
    QAction* setup = options->addAction("Настроить сервер", this, &frmMain::mnuServerSetup_Click);
    setup->setObjectName("mnuServerSetup");
}

void frmMain::BuildControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(TwipsSize(8175, 5790));
    setCentralWidget(client);
    auto* edge = new MenuBarEdge(client);
    edge->setFixedWidth(client->width());

    auto* frame = new QGroupBox(client);
    frame->setObjectName("Frame2");
    frame->setGeometry(TwipsRect(120, 120, 7935, 2895));

    const char* labelTexts[] = {"E-mail:", "Тема"};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(labelTexts[i], frame);
        label->setObjectName(IndexedName("Label1", i));
        label->setGeometry(TwipsRect(120, 360 + 360 * i, 1335, 255));
    }
    recipients_ = new QLineEdit(
        "first@localhost.localdomain; second@localhost.localdomain; third@localhost.localdomain",
        frame);
    recipients_->setObjectName("Text1");
    recipients_->setGeometry(TwipsRect(1200, 360, 4935, 285));
    // QLineEdit keeps 32,767 characters by default and drops the rest without a word: a cut
    // list would send to fewer people than typed, and the last address cut may be someone else's.
    recipients_->setMaxLength(std::numeric_limits<int>::max());
    // The list is wider than the field: show its beginning, not its end.
    recipients_->setCursorPosition(0);
    subject_ = new QLineEdit("Русская Тема", frame);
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

    body_ = new QPlainTextEdit("Текст сообщения\n", client);
    body_->setObjectName("Text3");
    body_->setLineWrapMode(QPlainTextEdit::NoWrap);
    body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    body_->setGeometry(TwipsRect(120, 3120, 7935, 2565));
}

void frmMain::Load() {
    attachments_->addItem(QCoreApplication::applicationDirPath() + "/demo_file.jpg");
    priority_->setCurrentIndex(1);
}

void frmMain::closeEvent(QCloseEvent* event) {
    event->accept();
    EndProgram();
}

void frmMain::Command2_Click(int index) {
    switch (index) {
        case 0:
            if (const QString file = ChooseAttachment(this); !file.isEmpty()) {
                attachments_->addItem(file);
            }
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
    smtp_.MailBody = WithCrLf(body_->toPlainText());
    smtp_.MailTo = recipients_->text().toStdString();
    for (int i = 0; i < attachments_->count(); ++i) {
        smtp_.Attachments.push_back(attachments_->item(i)->text().toStdString());
    }
    Status().CLear();
    Status().SetAbortEnabled(true);
    Status().show();
    smtp_.Send();
}

void frmMain::mnuServerSetup_Click() {
    ServerSetup().exec();
}

void frmMain::SMTP1_Sent() {
    if (status_) {
        status_->close();
    }
    ShowMessage(this, QMessageBox::Question, "OK! Мыло отправлено, проверьте ящик.");
}

void frmMain::SMTP1_ErrorSend(const QString& description) {
    Status().SetAbortEnabled(smtp_.Busy);
    if (const auto& certificate = smtp_.RefusedCertificate()) {
        OfferCertificateTrust(this, description, QString::fromStdString(certificate->Sha256));
        return;
    }
    ShowMessage(this, QMessageBox::Critical, description);
}

void frmMain::SMTP1_StatusChange(const QString& description) {
    Status().Add(description);
    Status().SetAbortEnabled(smtp_.Busy);
}

void frmMain::AbortSend() {
    smtp_.Abort();
    Status().Add("Отправка прервана");
}

frmStatus& frmMain::Status() {
    if (!status_) {
        auto* window = new frmStatus(this);
        connect(window, &frmStatus::AbortClicked, this, &frmMain::AbortSend);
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
