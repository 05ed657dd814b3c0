#include "app/ca_file_choice.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "app/twips.h"

namespace quillpost {

CaFileChoice::CaFileChoice(QWidget* frame)
    : QObject(frame), ChooseFile([](QWidget* owner, const QString& present) {
          return QFileDialog::getOpenFileName(owner, "Файл центров сертификации", present,
                                              "Сертификаты (*.pem *.crt);;Все файлы (*)");
      }) {
    field_ = new QLineEdit(frame);
    field_->setObjectName("TextCaFile");
    field_->setGeometry(TwipsRect(240, 2400, 1200, 285));
    field_->setPlaceholderText("Файл CA");
    field_->setToolTip("Файл центров сертификации (PEM) для шифрования; пусто — системные");
    field_->setClearButtonEnabled(true);
    browse_ = new QPushButton("Обзор…", frame);
    browse_->setObjectName("CommandCaFile");
    browse_->setGeometry(TwipsRect(240, 2880, 1200, 285));
    browse_->setAutoDefault(false);
    connect(field_, &QLineEdit::textEdited, this, &CaFileChoice::Changed);
    connect(browse_, &QPushButton::clicked, this, &CaFileChoice::Browse);
}

void CaFileChoice::Load(std::string_view stored) {
    field_->setText(QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size())));
    field_->setCursorPosition(static_cast<int>(field_->text().size()));
}

QString CaFileChoice::Text() const {
    return field_->text();
}

void CaFileChoice::Browse() {
    const QString file = ChooseFile(field_->window(), field_->text());
    if (file.isEmpty()) {
        return;
    }
    field_->setText(file);
    // The file's name, at the end, is what the narrow field should show.
    field_->setCursorPosition(static_cast<int>(file.size()));
    emit Changed();
}

}  // namespace quillpost
