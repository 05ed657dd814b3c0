#include "app/address_fields.h"

#include "message/address_list.h"

namespace quillpost {
namespace {

std::optional<QString> ListRefusal(const QString& list, const char* field) {
    const AddressList parsed = ParseAddressList(list.toStdString());
    if (!parsed.Error) {
        return std::nullopt;
    }
    QString text = QString::fromStdString(parsed.Error->Text);
    if (field) {
        text += QString(" (поле «%1»)").arg(field);
    }
    return text;
}

}  // namespace

std::optional<QString> AddressRefusal(const QString& to, const QString& cc, const QString& bcc) {
    if (std::optional<QString> refusal = ListRefusal(to, nullptr)) {
        return refusal;
    }
    for (const auto& [list, field] : {std::pair{cc, "Копия"}, std::pair{bcc, "Скрытая копия"}}) {
        if (!list.trimmed().isEmpty()) {
            if (std::optional<QString> refusal = ListRefusal(list, field)) {
                return refusal;
            }
        }
    }
    return std::nullopt;
}

}  // namespace quillpost
