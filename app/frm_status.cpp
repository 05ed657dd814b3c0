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
      Progress_(new QProgressBar(this)),
      Abort_(new QPushButton("Прервать", this)),
      Text1_(new QPlainTextEdit(this)) {
    setWindowTitle("Отправка письма");
    setFont(ControlFont());
    setFixedSize(TwipsSize(7230, 5325));

    // In the band above the log: the bar and the button share one row, as wide as the log.
    Progress_->setObjectName("ProgressBar1");
    Progress_->setGeometry(TwipsRect(120, 600, 5535, 375));
    Progress_->setRange(0, 100);
    Progress_->setValue(0);
    Abort_->setObjectName("CommandAbort");
    Abort_->setGeometry(TwipsRect(5775, 600, 1320, 375));
    Abort_->setAutoDefault(false);
    Abort_->setEnabled(false);
    connect(Abort_, &QPushButton::clicked, this, &frmStatus::AbortClicked);

    Text1_->setObjectName("Text1");
    Text1_->setGeometry(TwipsRect(120, 1560, 6975, 3615));
    Text1_->setReadOnly(true);
    Text1_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1_->setFont(LogFont());
    QPalette palette = Text1_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    Text1_->setPalette(palette);

    // Placing the window ourselves keeps it at the screen's centre rather than the owner's.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void frmStatus::CLear() {
    text_.clear();
    Text1_->clear();
    Progress_->setValue(0);
}

void frmStatus::SetProgress(int64_t bytesSent, int64_t bytesTotal) {
    Progress_->setValue(bytesTotal > 0 ? static_cast<int>(bytesSent * 100 / bytesTotal) : 0);
}

void frmStatus::SetAbortEnabled(bool enabled) {
    Abort_->setEnabled(enabled);
}

void frmStatus::Add(const QString& line) {
    text_ = line + "\r\n" + text_;
    Text1_->setPlainText(text_);
    Text1_->moveCursor(QTextCursor::Start);
}

}  // namespace quillpost
