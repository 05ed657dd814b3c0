#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quillpost {

// The send-progress window: a read-only log, newest entry first, every entry followed by CR LF;
// above it, the share of the message sent so far and the "Прервать" button, which emits
// AbortClicked. None of the operations shows the window. Closing it, with the close box or
// Escape, first asks MayClose when set; accept() closes it without asking.
class frmStatus : public QDialog {
    Q_OBJECT

  public:
    explicit frmStatus(QWidget* owner);

    // Empties the log and the progress bar.
    void CLear();
    // Shows bytesSent of bytesTotal as a percentage.
    void SetProgress(int64_t bytesSent, int64_t bytesTotal);
    // Whether "Прервать" can be clicked: while a send is under way.
    void SetAbortEnabled(bool enabled);
    // Puts the line and CR LF in front of the log and shows its top.
    void Add(const QString& line);
    // The whole log as the entries were added, CR LF included.
    const QString& Text() const { return text_; }

    // Whether the user may close the window now; unset means always.
    std::function<bool()> MayClose;
    void reject() override;

  signals:
    void AbortClicked();

  private:
    QProgressBar* progress_;
    QPushButton* abortButton_;
    QPlainTextEdit* log_;
    // The box itself turns CR LF into plain line breaks, so the log is kept here as written.
    QString text_;
};

}  // namespace quillpost
