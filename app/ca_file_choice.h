#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string_view>

class QLineEdit;
class QPushButton;
class QWidget;

namespace quillpost {

// The settings dialog's CA file, stored as "CaFile": a field under "Шифрование" that holds the
// PEM file of the authorities encrypted sends trust (empty: the system's), and "Обзор…" under it,
// which fills the field from a file-open dialog. Both stand in the frame's free column left of
// "Логин:" and "Пароль:", so no other control moves.
class CaFileChoice : public QObject {
    Q_OBJECT

  public:
    explicit CaFileChoice(QWidget* frame);

    // Asks for the file; an empty name means cancelled. The file-open dialog by default, starting
    // at the present file; tests replace it.
    std::function<QString(QWidget* owner, const QString& present)> ChooseFile;

    void Load(std::string_view stored);
    QString Text() const;

  signals:
    // The user changed the file.
    void Changed();

  private:
    void Browse();

    QLineEdit* field_;
    QPushButton* browse_;
};

}  // namespace quillpost
