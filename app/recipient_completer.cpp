#include "app/recipient_completer.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringListModel>

namespace quillpost {
namespace {

// Where the entry being typed begins: after the last separator and the blanks behind it.
qsizetype LastEntryStart(const QString& text) {
    const qsizetype separator = text.lastIndexOf(QRegularExpression("[;,]"));
    qsizetype start = separator + 1;
    while (start < text.size() && text[start].isSpace()) {
        ++start;
    }
    return start;
}

}  // namespace

RecipientCompleter::RecipientCompleter(QLineEdit* field, QStringListModel* recipients)
    : QObject(field), field_(field), completer_(new QCompleter(recipients, this)) {
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setFilterMode(Qt::MatchContains);
    completer_->setWidget(field_);
    connect(field_, &QLineEdit::textEdited, this, &RecipientCompleter::OnEdited);
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
            &RecipientCompleter::OnChosen);
}

void RecipientCompleter::OnEdited(const QString& text) {
    const QString typed = text.mid(LastEntryStart(text));
    if (typed.isEmpty()) {
        completer_->popup()->hide();
        return;
    }
    completer_->setCompletionPrefix(typed);
    if (completer_->completionCount() > 0) {
        completer_->complete();
    } else {
        completer_->popup()->hide();
    }
}

void RecipientCompleter::OnChosen(const QString& entry) {
    const QString text = field_->text();
    field_->setText(text.left(LastEntryStart(text)) + entry);
}

}  // namespace quillpost
