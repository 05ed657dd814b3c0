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
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>

#include "app/application_setup.h"
#include "app/attachment_list.h"
#include "app/certificate_trust.h"
#include "app/indexed_name.h"
#include "app/menu_bar_edge.h"
#include "app/server_port.h"
#include "app/twips.h"
#include "app/window_fonts.h"
#include "common/numeric_value.h"
#include "settings/settings_store.h"

namespace quillpost {
namespace {

constexpr char kTitle[] = "Quillpost";
constexpr int kFromName = 0, kMailServer = 1, kMailServerPort = 2, kFromMail = 3, kAuthLogin = 4,
              kAuthPassword = 5;

void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, kTitle, text, QMessageBox::Ok, owner);
    box.exec();
}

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
    SMTP1_.Events.Sent = [this] { SMTP1_Sent(); };
    SMTP1_.Events.ErrorSend = [this](const std::string& text) {
        SMTP1_ErrorSend(QString::fromStdString(text));
    };
    SMTP1_.Events.StatusChange = [this](const std::string& text) {
        SMTP1_StatusChange(QString::fromStdString(text));
    };
    SMTP1_.Events.MessageProgress = [this](int64_t bytesSent, int64_t bytesTotal) {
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
    Text1_ = new QLineEdit(
        "first@localhost.localdomain; second@localhost.localdomain; third@localhost.localdomain",
        frame);
    Text1_->setObjectName("Text1");
    Text1_->setGeometry(TwipsRect(1200, 360, 4935, 285));
    // The list is wider than the field: show its beginning, not its end.
    Text1_->setCursorPosition(0);
    Text2_ = new QLineEdit("Русская Тема", frame);
    Text2_->setObjectName("Text2");
    Text2_->setGeometry(TwipsRect(1200, 720, 4935, 285));

    auto* files = new QLabel("Файлы", frame);
    files->setObjectName("Label2");
    files->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    files->setGeometry(TwipsRect(120, 1080, 975, 375));
    List1_ = new AttachmentList(frame);
    List1_->setObjectName("List1");
    List1_->setSelectionMode(QAbstractItemView::SingleSelection);
    List1_->setGeometry(TwipsRect(1200, 1080, 4935, 1230));

    const char* buttonTexts[] = {"Добавить", "Убрать"};
    for (int i = 0; i < int(Command2_.size()); ++i) {
        Command2_[i] = new QPushButton(buttonTexts[i], frame);
        Command2_[i]->setObjectName(IndexedName("Command2", i));
        Command2_[i]->setGeometry(TwipsRect(6240, 1080 + 480 * i, 1575, 375));
        connect(Command2_[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    }

    auto* priority = new QLabel("Приоритет:", frame);
    priority->setObjectName("Label3");
    priority->setGeometry(TwipsRect(120, 2400, 1215, 255));
    Combo1_ = new QComboBox(frame);
    Combo1_->setObjectName("Combo1");
    Combo1_->addItems({"Низкий", "Нормальный", "Высокий"});
    Combo1_->setGeometry(TwipsRect(1200, 2400, 2535, 315));

    Text3_ = new QPlainTextEdit("Текст сообщения\n", client);
    Text3_->setObjectName("Text3");
    Text3_->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text3_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text3_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text3_->setGeometry(TwipsRect(120, 3120, 7935, 2565));
}

void frmMain::Load() {
    List1_->addItem(QCoreApplication::applicationDirPath() + "/demo_file.jpg");
    Combo1_->setCurrentIndex(1);
}

void frmMain::closeEvent(QCloseEvent* event) {
    event->accept();
    EndProgram();
}

void frmMain::Command2_Click(int index) {
    switch (index) {
        case 0:
            if (const QString file = ChooseAttachment(this); !file.isEmpty()) {
                List1_->addItem(file);
            }
            break;
        case 1:
            if (const QList<QListWidgetItem*> selected = List1_->selectedItems();
                !selected.isEmpty()) {
                delete selected.front();
                // Qt selects the next entry; the next click must not remove one nobody chose.
                List1_->clearSelection();
            }
            break;
    }
}

void frmMain::mnuSend_Click() {
    SMTP1_.Reset();
    const auto setting = [this](int field) {
        return ReadSetting(kServerSettings[field].Key,
                           ServerSetup().FieldText(field).toStdString());
    };
    SMTP1_.MailFromName = setting(kFromName);
    SMTP1_.MailServer = setting(kMailServer);
    const QString port = QString::fromStdString(setting(kMailServerPort));
    if (const std::optional<int> number = ServerPort(port)) {
        SMTP1_.MailServerPort = *number;
    } else {
        ShowMessage(this, QMessageBox::Critical, InvalidPortMessage(port));
        return;
    }
    SMTP1_.MailFrom = setting(kFromMail);
    SMTP1_.AuthLogin = setting(kAuthLogin);
    SMTP1_.AuthPassword = setting(kAuthPassword);
    const std::string security =
        ReadSetting(kSecurityKey, ServerSetup().SecurityText().toStdString());
    if (security != "0" && security != "1" && security != "2") {
        ShowMessage(
            this, QMessageBox::Critical,
            QString("Недопустимое значение шифрования: %1").arg(QString::fromStdString(security)));
        return;
    }
    SMTP1_.Security = *SecurityFromSetting(security);
    SMTP1_.TrustedCertificate = ReadSetting(kTrustedCertificateKey, "");
    SMTP1_.MailPriority = 4 - Combo1_->currentIndex();
    SMTP1_.MailSubject = Text2_->text().toStdString();
    SMTP1_.MailBody = WithCrLf(Text3_->toPlainText());
    SMTP1_.MailTo = Text1_->text().toStdString();
    // Not in the dialog: a shorter time limit for the replies, when the store holds one.
    SMTP1_.Timeout = PositiveWholeNumber(ReadSetting(kTimeoutKey, ""));
    for (int i = 0; i < List1_->count(); ++i) {
        SMTP1_.Attachments.push_back(List1_->item(i)->text().toStdString());
    }
    Status().CLear();
    Status().SetAbortEnabled(true);
    Status().show();
    SMTP1_.Send();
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
    Status().SetAbortEnabled(SMTP1_.Busy);
    if (const auto& certificate = SMTP1_.RefusedCertificate()) {
        OfferCertificateTrust(this, description, QString::fromStdString(certificate->Sha256));
        return;
    }
    ShowMessage(this, QMessageBox::Critical, description);
}

void frmMain::SMTP1_StatusChange(const QString& description) {
    Status().Add(description);
    Status().SetAbortEnabled(SMTP1_.Busy);
}

void frmMain::AbortSend() {
    SMTP1_.Abort();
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
