#include "app/frm_status.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "app/dialog_flags.h"
#include "app/twips.h"
#include "app/window_fonts.h"

namespace quillpost {

frmStatus::frmStatus(QWidget* owner)
    : QDialog(owner, kDialogFrame),
      progress_(new QProgressBar(this)),
      abortButton_(new QPushButton("Прервать", this)),
      log_(new QPlainTextEdit(this)) {
    setWindowTitle("Отправка письма");
    setFont(ControlFont());
    setFixedSize(TwipsSize(7230, 5325));

    // In the band above the log: the bar and the button share one row, as wide as the log.
    progress_->setObjectName("ProgressBar1");
    progress_->setGeometry(TwipsRect(120, 600, 5535, 375));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    abortButton_->setObjectName("CommandAbort");
    abortButton_->setGeometry(TwipsRect(5775, 600, 1320, 375));
    abortButton_->setAutoDefault(false);
    abortButton_->setEnabled(false);
    connect(abortButton_, &QPushButton::clicked, this, &frmStatus::AbortClicked);

    log_->setObjectName("Text1");
    log_->setGeometry(TwipsRect(120, 1560, 6975, 3615));
    log_->setReadOnly(true);
    log_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    log_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log_->setFont(LogFont());
    QPalette palette = log_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    log_->setPalette(palette);

    // Placing the window ourselves keeps it at the screen's centre rather than the owner's.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void frmStatus::CLear() {
    text_.clear();
    log_->clear();
    progress_->setValue(0);
}

void frmStatus::SetProgress(int64_t bytesSent, int64_t bytesTotal) {
    progress_->setValue(bytesTotal > 0 ? static_cast<int>(bytesSent * 100 / bytesTotal) : 0);
}

void frmStatus::SetAbortEnabled(bool enabled) {
    abortButton_->setEnabled(enabled);
}

void frmStatus::Add(const QString& line) {
    text_ = line + "\r\n" + text_;
    log_->setPlainText(text_);
    log_->moveCursor(QTextCursor::Start);
}

void frmStatus::reject() {
    if (!MayClose || MayClose()) {
        QDialog::reject();
    }
}

}  // namespace quillpost
