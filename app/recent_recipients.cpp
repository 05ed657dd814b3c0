#include "app/recent_recipients.h"

#include <algorithm>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "app/private_file.h"
#include "message/address_list.h"

namespace quillpost {
namespace {

QString EntryText(const Mailbox& mailbox) {
    const QString address = QString::fromStdString(mailbox.Address);
    return mailbox.Name.empty() ? address
                                : QString::fromStdString(mailbox.Name) + " <" + address + ">";
}

// The address of an entry as the list keeps it.
QString AddressOf(const QString& entry) {
    const AddressList parsed = ParseAddressList(entry.toStdString());
    return parsed.Entries.empty() ? entry
                                  : QString::fromStdString(parsed.Entries[0].Address).toLower();
}

}  // namespace

QString RecentRecipients::Path() {
    return UserDataFolder() + "/recent_recipients.json";
}

QStringList RecentRecipients::Load() {
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList entries;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
        if (value.isString()) {
            entries << value.toString();
        }
    }
    return entries;
}

bool RecentRecipients::Remember(const QStringList& sentLists,
                                const std::vector<std::string>& notSentTo) {
    QStringList sent;
    for (const QString& list : sentLists) {
        for (const Mailbox& mailbox : ParseAddressList(list.toStdString()).Entries) {
            if (std::find(notSentTo.begin(), notSentTo.end(), mailbox.Address) == notSentTo.end()) {
                sent << EntryText(mailbox);
            }
        }
    }
    if (sent.isEmpty()) {
        return true;
    }
    QStringList kept;
    QStringList keptAddresses;
    for (const QString& entry : sent + Load()) {
        const QString address = AddressOf(entry);
        if (!keptAddresses.contains(address) && kept.size() < kMaxEntries) {
            kept << entry;
            keptAddresses << address;
        }
    }
    return WritePrivateFile(Path(), QJsonDocument(QJsonArray::fromStringList(kept)).toJson());
}

}  // namespace quillpost
