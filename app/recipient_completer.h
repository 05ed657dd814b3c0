#pragma once

#include <QObject>
#include <QStringList>

class QCompleter;
class QLineEdit;
class QStringListModel;

namespace quillpost {

// Offers recent recipients while the user types an address list in a field: what stands after
// the last ";" or "," is completed, and choosing an offer replaces only that entry.
class RecipientCompleter : public QObject {
    Q_OBJECT

  public:
    RecipientCompleter(QLineEdit* field, QStringListModel* recipients);

    // The completer's popup, for the tests.
    QCompleter* Completer() const { return completer_; }

  private:
    void OnEdited(const QString& text);
    void OnChosen(const QString& entry);

    QLineEdit* field_;
    QCompleter* completer_;
};

}  // namespace quillpost
