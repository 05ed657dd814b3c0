#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace quillpost {

// The send-progress window: a read-only log, newest entry first, every entry followed by CR LF.
// Neither operation shows the window.
class frmStatus : public QDialog {
    Q_OBJECT

  public:
    explicit frmStatus(QWidget* owner);

    // Empties the log.
    void CLear();
    // Puts the line and CR LF in front of the log and shows its top.
    void Add(const QString& line);
    // The whole log as the entries were added, CR LF included.
    const QString& Text() const { return text_; }

  private:
    QPlainTextEdit* Text1_;
    // The box itself turns CR LF into plain line breaks, so the log is kept here as written.
    QString text_;
};

}  // namespace quillpost
